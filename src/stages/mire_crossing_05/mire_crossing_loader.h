#pragma once
// MireCrossingLoader: the root of the mud crossing's stage scene. The stage builder with its
// start-up replaced: the definition is the scene's own (a MireCrossingStageDefinition), the
// difficulty is the packaged normal profile, and the art is the loader's own: three backdrop panels,
// one footing sprite per safe span at least 40 px wide (stone and log islands in turn, cut to the
// span when it is narrower than the island), and the mud decal "SinkFeedback" that the director
// moves under the hero. The ground, walls, hero and camera come from the builder's own steps.
//
// Layout: the builder's, plus StageRoot/SurfaceDecalLayer (before the hero, so the decal lies under
// its feet). Footing is art only: the ground body is flat and whole, and "mud" or "safe" matters only
// through surface_at_x.
#include <map>
#include <memory>
#include <string>

#include "stages/stage_loader.h"

namespace kel {

class MireCrossingStageDefinition;
class Sprite2D;
class Texture;

class MireCrossingLoader : public StageLoader {
public:
    static constexpr const char* ART_FOLDER = "assets/stage05/mire_crossing_05/";
    static constexpr const char* DIFFICULTY_PATH = "content/difficulties/normal.res.json";
    // Backdrop panels stand at these x, top-left anchored at y 0.
    static constexpr int BACKDROP_ORIGINS[] = {0, 1672, 3344};
    // A safe span narrower than this gets no footing.
    static constexpr double MIN_FOOTING_SPAN_PX = 40.0;
    static constexpr Vector2 SINK_FEEDBACK_OFFSET{0.0f, 3.0f};

    explicit MireCrossingLoader(std::string name = "MireCrossingLoader");
    ~MireCrossingLoader() override;

    Node2D* surface_decal_layer = nullptr;
    Sprite2D* sink_feedback = nullptr;  // "SinkFeedback", hidden until the director shows it

    // The surface of the span holding root_x: "mud" or "safe" ("safe" outside every span).
    std::string surface_at_x(double root_x) const;
    const MireCrossingStageDefinition* mire_definition() const;

    // The builder's layout plus SurfaceDecalLayer, for stages put together in code.
    void add_mire_layout();

    // "definition_res" (a MireCrossingStageDefinition), then the builder's props.
    bool set_prop(std::string_view name, const Value& value) override;

protected:
    bool _start_up() override;
    bool _build_stage_art() override;

private:
    bool _load_art();
    bool _place_footing();

    std::shared_ptr<Texture> _backdrop, _stone_base, _log_base, _shallow_decal;
    std::map<int, std::shared_ptr<Texture>> _stone_cuts, _log_cuts;
};

}  // namespace kel
