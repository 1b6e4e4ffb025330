#pragma once
// StageCameraRig: the follow camera of the side-scrolling stages, owned and stepped by the stage
// builder (StageLoader) in its physics tick, before the hero, the enemies and the director.
//
// Each tick, on the hero's root x as the previous tick left it (whole pixels, halves away from zero):
//   follow x   trails the hero through a dead zone of ±dead half;
//   lookahead  eases toward ±lookahead on the facing side (accelerating and braking so that it ends
//              on the target without overshoot, never faster than its top speed);
//   target     follow x + lookahead, or a director's override x;
//   clamp      to the stage art (0..5396) or, while a director locks it, to the lock range with the
//              authored 640-px window; a range narrower than the view pins the view at its midpoint;
//   lock       entering or leaving a lock moves the camera at most 8 px per tick until it meets the
//              target; otherwise the camera jumps to the target;
//   y          keeps the ground line 140 screen px below the centre in every zoom;
//   kick       a short sideways offset of 6 × sin(π t) over 0.22 s, unrounded, set as the view offset.
// The zoom is 1 / the developer camera mode's coverage (1, 1.25, 1.6).
//
// Camera limits (engine decision): the camera's own limits are the art's x extent and the safe view
// rows 384..744. On an axis where the view is larger than the limits' range (the moderate and wide
// views, 450 and 576 px tall) the limits leave that axis alone; elsewhere they clamp the view (the
// close view exactly fills 384..744). The kick's offset is added after the clamp (Camera2D).
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace kel {

class Camera2D;
class DevSettings;
class StageDefinition;

class StageCameraRig {
public:
    static constexpr double CAMERA_LOCK_MAX_FRAME_DELTA = 8.0;

    // What the camera follows: the hero's root x and facing. Absent when there is no hero.
    struct Subject {
        double root_x = 0.0;
        bool facing_right = true;
    };
    using SubjectSource = std::function<std::optional<Subject>()>;

    // The set-up: makes the camera current at (0, centre y) with the stage's limits, applies the
    // camera mode, seats the follow point on the subject with the lookahead fully out on its facing
    // side, and, with developer settings, follows their camera mode changes for as long as `owner`
    // lives. dev may be null (close view, no kicks). Asserts on a missing camera or definition.
    void setup(std::shared_ptr<const StageDefinition> definition, Camera2D* camera, DevSettings* dev,
               SubjectSource subject, Object* owner);
    // One physics tick; nothing before the set-up, or without a subject or camera.
    void tick(double delta);

    // --- director commands ---
    void set_camera_lock(double min_x, double max_x);
    void clear_camera_lock();
    void set_camera_target_x_for_runtime(double target_x);
    void clear_camera_target_x_for_runtime();
    void apply_camera_impulse(double direction_x);

    // --- queries ---
    bool is_camera_lock_active() const { return _lock_active; }
    double get_camera_lock_min_x() const { return _lock_min_x; }
    double get_camera_lock_max_x() const { return _lock_max_x; }
    bool is_camera_target_x_overridden() const { return _override_active; }
    double get_camera_target_x_override() const { return _override_x; }
    double get_camera_coverage_factor() const { return _coverage; }
    double get_camera_world_half_width() const;
    double get_camera_lock_clamp_half_width() const;
    double get_camera_center_y_for_mode() const;

    bool is_initialized() const { return _initialized; }
    double follow_x() const { return _follow_x; }
    double lookahead_x() const { return _lookahead_x; }
    double lookahead_velocity_x() const { return _lookahead_velocity_x; }
    bool is_transition_active() const { return _transition_active; }
    // The kick's offset as last set on the camera.
    Vector2 impulse_offset() const { return _offset; }

private:
    void _apply_camera_mode();
    void _on_camera_mode_changed();
    void _advance_camera_lookahead(double target, double delta);
    Vector2 _advance_impulse(double delta);

    std::shared_ptr<const StageDefinition> _definition;
    Handle<Camera2D> _camera;
    Handle<DevSettings> _dev;
    SubjectSource _subject;

    double _follow_x = 0.0;
    double _lookahead_x = 0.0;
    double _lookahead_velocity_x = 0.0;
    bool _initialized = false;
    bool _lock_active = false;
    double _lock_min_x = 0.0;
    double _lock_max_x = 0.0;
    bool _override_active = false;
    double _override_x = 0.0;
    bool _transition_active = false;
    double _coverage = 1.0;
    Vector2 _impulse_pending;
    double _impulse_remaining = 0.0;
    Vector2 _offset;
};

}  // namespace kel
