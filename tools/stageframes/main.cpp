// kelvaro-stageframes: headless review frames of the stage runtime's drawn-in-code pieces.
//
//   kelvaro-stageframes [OUT_DIR]   (default docs/stages)
//
// pit_hazard_cue.png: a strip of ground with a 64-px stage-01 pit (mud accent) and the 80-px
// stage-02 causeway (blackwater accent), each with its marker, at scale 1 and, below, at scale 3.
#include <cstdio>
#include <filesystem>
#include <string>

#include "../assetgen/swamp_palette.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "stages/pit_hazard_cue.h"

namespace {

using namespace kel;
namespace swamp = kel::assetgen::swamp;

// Ground either side of a gap of `gap` px centred on the origin, its top on y 0, with a lit edge.
class GapGround : public Node2D {
public:
    GapGround(std::string name, float gap, float reach) : Node2D(std::move(name)), _gap(gap), _reach(reach) {}
    void on_draw(Canvas& canvas) override {
        const float half = _gap * 0.5f;
        for (float side : {-1.0f, 1.0f}) {
            const float x0 = side < 0 ? -_reach : half;
            canvas.draw_rect(Rect2(x0, 0, _reach - half, 40), swamp::MUD);
            canvas.draw_rect(Rect2(x0, 0, _reach - half, 2), swamp::MOSS_LIGHT);
        }
        canvas.draw_rect(Rect2(-half, 36, _gap, 4), swamp::MUD_DARK);
    }

private:
    float _gap, _reach;
};

void add_pit(Node* parent, Vector2 at, float scale, const char* hazard_id, float gap, double phase) {
    auto* ground = parent->add_owned(
        std::make_unique<GapGround>(std::string(hazard_id) + (scale > 1.0f ? "Zoomed" : ""), gap, scale > 1.0f ? gap * 0.5f + 22.0f : 100.0f));
    ground->set_position(at);
    ground->set_scale({scale, scale});
    auto* cue = ground->add<PitHazardCue>();
    cue->configure(hazard_id, gap);
    cue->set_phase(phase);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/stages";
    std::filesystem::create_directories(out_dir);
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    r.set_clear_color(swamp::MURK);
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("PitMarkers"));
    auto* cam = scene->add<Camera2D>("Camera");
    cam->set_position({320, 180});
    cam->make_current();
    add_pit(scene, {170, 80}, 1.0f, "sinkhole_gap_01", 64.0f, 0.0);
    add_pit(scene, {470, 80}, 1.0f, "collapsed_causeway_gap_01", 80.0f, 0.5);
    add_pit(scene, {160, 230}, 3.0f, "sinkhole_gap_01", 64.0f, 0.0);
    add_pit(scene, {480, 230}, 3.0f, "collapsed_causeway_gap_01", 80.0f, 0.5);
    tree.step_frame(0.0);
    const std::string file = out_dir + "/pit_hazard_cue.png";
    if (!r.save_png(file)) {
        std::fprintf(stderr, "kelvaro-stageframes: could not write %s\n", file.c_str());
        return 1;
    }
    std::printf("%s\n", file.c_str());
    return 0;
}
