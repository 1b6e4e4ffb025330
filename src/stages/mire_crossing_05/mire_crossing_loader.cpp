/*
 * Builds the mud crossing's scene from its typed definition: checked values are copied into the
 * builder's fields, then art, ground, hero and camera are made, and at the end the stage is
 * announced. A build step that answers false ends the start-up there, so later steps can rely on
 * earlier ones. Footing art is laid out from the definition's spans, and surface_at_x asks the
 * same definition.
 */
#include "stages/mire_crossing_05/mire_crossing_loader.h"

#include <cmath>

#include "content/authored_values.h"
#include "content/difficulty_profile.h"
#include "content/stage05/mire_crossing_stage_definition.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "stages/validation_step.h"

namespace kel {

namespace {

// Pixel widths that have a cut image; the width becomes a three-digit file suffix, so 40 loads the
// file ending in "_w040.png". Footing narrower than its island must match one of these exactly.
constexpr int STONE_CUTS[] = {40, 50, 60, 70, 100, 122};
constexpr int LOG_CUTS[] = {40, 50, 60, 200, 240};

// A missing file is reported here and still comes back as null, so the caller has to test the
// result.
std::shared_ptr<Texture> load_art(const std::string& file) {
    const std::string path = std::string(MireCrossingLoader::ART_FOLDER) + file;
    auto tex = Textures::load(path);
    contract_check(tex != nullptr, strf("Missing Stage 5 art: %s", path.c_str()));
    return tex;
}

// The layer owns the new sprite; the returned pointer is only borrowed.
Sprite2D* add_sprite(Node2D* layer, const std::string& name, const std::shared_ptr<Texture>& tex, bool centered,
                     Vector2 position) {
    auto s = std::make_unique<Sprite2D>(name);
    s->set_texture(tex);
    s->set_centered(centered);
    s->set_position(position);
    return layer->add_owned(std::move(s));
}

}  // namespace

MireCrossingLoader::MireCrossingLoader(std::string name) : StageLoader(std::move(name)) {}
MireCrossingLoader::~MireCrossingLoader() = default;

// Null when no definition is set or when it is of another type, so callers test it.
const MireCrossingStageDefinition* MireCrossingLoader::mire_definition() const {
    return dynamic_cast<const MireCrossingStageDefinition*>(definition_res.get());
}

std::string MireCrossingLoader::surface_at_x(double root_x) const {
    const MireCrossingStageDefinition* def = mire_definition();
    return def ? def->surface_at_x(root_x) : "safe";
}

bool MireCrossingLoader::set_prop(std::string_view name, const Value& value) {
    if (name == "definition_res") {
        // A value of the wrong type is refused before the assignment, so the definition already
        // held stays in place.
        auto def = std::dynamic_pointer_cast<const MireCrossingStageDefinition>(value.as_resource());
        if (!def) return false;
        definition_res = std::move(def);
        return true;
    }
    return StageLoader::set_prop(name, value);
}

void MireCrossingLoader::add_mire_layout() {
    add_stage_root_layout();
    auto* root = static_cast<Node2D*>(child("StageRoot"));
    auto layer = std::make_unique<Node2D>("SurfaceDecalLayer");
    // Before the camera and everything the builder adds later (the hero).
    Node* placed = root->add_child(std::move(layer));
    // The append puts the layer at index count - 1, so count - 2 moves it just before the child
    // that was last. With three children beforehand, it goes from index 3 to 2.
    root->move_child(placed, root->child_count() - 2);
}

bool MireCrossingLoader::_start_up() {
    const MireCrossingStageDefinition* def = mire_definition();
    if (!contract_check(def != nullptr, "MireCrossingLoader requires a MireCrossingStageDefinition")) return false;
    if (!validation_passes([&] { def->validate(); })) return false;
    stage_id = def->stage_id;
    stage_min_x = def->camera_textures_min_x;
    stage_max_x = def->camera_textures_max_x;
    // Must be set before the art step, because _place_footing stands its sprites on this line.
    stage_ground_y = def->ground_root_y();
    difficulty_profile = ResourceLoader::load_as<DifficultyProfile>(DIFFICULTY_PATH);

    if (!_resolve_scene_nodes()) return false;
    surface_decal_layer = dynamic_cast<Node2D*>(stage_root->child("SurfaceDecalLayer"));
    if (!contract_check(surface_decal_layer != nullptr, "StageLoader scene requires StageRoot/SurfaceDecalLayer"))
        return false;
    if (!_build_stage_art()) return false;
    if (!_build_ground() || !_build_world_boundaries() || !_build_arena_planes()) return false;
    if (!_spawn_player()) return false;
    if (!_setup_camera()) return false;
    // Sent last, so listeners are not told of a stage whose build stopped early. Without the bus
    // service the start-up still succeeds.
    if (StageBus* bus = tree()->service<StageBus>(StageBus::SERVICE_NAME)) bus->stage_ready.emit(definition_res);
    return true;
}

bool MireCrossingLoader::_load_art() {
    _backdrop = load_art("mire_backdrop_01.png");
    _stone_base = load_art("mire_root_stone_island_01.png");
    _log_base = load_art("mire_log_island_02.png");
    _shallow_decal = load_art("mud_shallow_surface.png");
    bool ok = _backdrop && _stone_base && _log_base && _shallow_decal;
    // The load stands left of && so that it runs even after an earlier failure; one start-up then
    // reports every missing file.
    for (int w : STONE_CUTS) ok = (_stone_cuts[w] = load_art(strf("mire_root_stone_island_01_w%03d.png", w))) && ok;
    for (int w : LOG_CUTS) ok = (_log_cuts[w] = load_art(strf("mire_log_island_02_w%03d.png", w))) && ok;
    return ok;
}

bool MireCrossingLoader::_build_stage_art() {
    if (!_load_art()) return false;
    for (int x : BACKDROP_ORIGINS)
        add_sprite(panel_layer, strf("MireBackdrop_%d", x), _backdrop, false, {float(x), 0.0f});
    if (!_place_footing()) return false;
    sink_feedback = add_sprite(surface_decal_layer, "SinkFeedback", _shallow_decal, true, {});
    sink_feedback->set_offset(SINK_FEEDBACK_OFFSET);
    sink_feedback->set_z_index(0);
    sink_feedback->hide();
    return true;
}

bool MireCrossingLoader::_place_footing() {
    int placed = 0;
    for (const Dict& row : mire_definition()->mud_spans) {
        double x0 = 0.0, x1 = 0.0;
        dict_pair(row, "x_range", 0.0, 0.0, x0, x1);
        if (dict_text(row, "surface") != "safe" || x1 - x0 < MIN_FOOTING_SPAN_PX) continue;
        // Counts placed footings, not spans, so skipped rows do not disturb the turns: the first
        // is stone, the second log. Adding or removing a safe span therefore swaps the island
        // type, and the set of usable widths, for all later ones.
        const bool stone = placed % 2 == 0;
        const std::shared_ptr<Texture>& base = stone ? _stone_base : _log_base;
        const auto& cuts = stone ? _stone_cuts : _log_cuts;
        // The fraction is dropped: a span of 70.9 px asks for width 70, which the stone cuts have
        // and the log cuts do not.
        const int span_width = int(std::trunc(x1 - x0));
        const int visible = std::min(span_width, base->width());
        std::shared_ptr<Texture> tex = base;
        if (visible < base->width()) {
            const auto cut = cuts.find(visible);
            if (!contract_check(cut != cuts.end(), strf("Missing authored Stage 5 footing width %d", visible)))
                return false;
            tex = cut->second;
        }
        if (!contract_check(tex->width() == visible, strf("Stage 5 footing texture must be %d px wide", visible)))
            return false;
        const float cx = float(round_half_away((x0 + x1) * 0.5));
        // The sprite is centred, so raising it by half its height puts its bottom edge on the
        // ground line.
        add_sprite(presentation_layer, strf("SafeFooting_%02d", placed), tex, true,
                   {cx, float(stage_ground_y) - float(tex->height()) * 0.5f});
        ++placed;
    }
    return true;
}

}  // namespace kel
