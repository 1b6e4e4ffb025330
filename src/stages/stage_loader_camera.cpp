// StageLoader's follow camera: the rig is set up on the hero once it is spawned and steps in the
// builder's physics tick, which runs before its descendants. See StageCameraRig.
#include "actors/player/player_controller.h"
#include "content/stage_definition.h"
#include "core/dev_settings.h"
#include "engine/core/scene_tree.h"
#include "stages/stage_loader.h"

namespace kel {

// Hands the rig its definition, camera and settings, plus a callback for the subject to follow.
// Needs definition_res and camera, so it must come after _resolve_scene_nodes.
bool StageLoader::_setup_camera() {
    auto* dev = tree()->service<DevSettings>(DevSettings::SERVICE_NAME);
    _camera_rig.setup(
        definition_res, camera, dev,
        [this]() -> std::optional<StageCameraRig::Subject> {
            // The hero is looked up on each call instead of being captured, so the rig holds no
            // hero pointer of its own; an empty result tells it that there is nobody to follow.
            const PlayerController* hero = get_player();
            if (!hero) return std::nullopt;
            return StageCameraRig::Subject{hero->global_position().x, hero->get_facing_right()};
        },
        this);
    // The rig's own state decides whether the start-up goes on.
    return _camera_rig.is_initialized();
}

// Reached only after a complete start-up, since on_tick checks _started first.
void StageLoader::_tick_camera(double delta) { _camera_rig.tick(delta); }

// These commands and the queries after them pass straight through. Lock, target override and
// impulse are kept in _camera_rig alone, so there is no second copy here to hold in step.
void StageLoader::set_camera_lock(double min_x, double max_x) { _camera_rig.set_camera_lock(min_x, max_x); }
void StageLoader::clear_camera_lock() { _camera_rig.clear_camera_lock(); }
void StageLoader::set_camera_target_x_for_runtime(double target_x) {
    _camera_rig.set_camera_target_x_for_runtime(target_x);
}
void StageLoader::clear_camera_target_x_for_runtime() { _camera_rig.clear_camera_target_x_for_runtime(); }
void StageLoader::apply_camera_impulse(double direction_x) { _camera_rig.apply_camera_impulse(direction_x); }
bool StageLoader::is_camera_lock_active() const { return _camera_rig.is_camera_lock_active(); }
double StageLoader::get_camera_lock_min_x() const { return _camera_rig.get_camera_lock_min_x(); }
double StageLoader::get_camera_lock_max_x() const { return _camera_rig.get_camera_lock_max_x(); }
bool StageLoader::is_camera_target_x_overridden() const { return _camera_rig.is_camera_target_x_overridden(); }
double StageLoader::get_camera_target_x_override() const { return _camera_rig.get_camera_target_x_override(); }
double StageLoader::get_camera_coverage_factor() const { return _camera_rig.get_camera_coverage_factor(); }
double StageLoader::get_camera_world_half_width() const { return _camera_rig.get_camera_world_half_width(); }
double StageLoader::get_camera_lock_clamp_half_width() const {
    return _camera_rig.get_camera_lock_clamp_half_width();
}
double StageLoader::get_camera_center_y_for_mode() const { return _camera_rig.get_camera_center_y_for_mode(); }

}  // namespace kel
