/*
 * Moves one Camera2D along a side-scrolling stage, reading the hero's place and facing through a
 * callback each tick. setup comes first: it seats the follow point and the lookahead that tick
 * then advances. The lock, override and kick commands just store state, which takes effect when
 * the next tick reads it. Zoom and visible half width both derive from one coverage factor, so the
 * clamp widens and narrows with the camera mode. The kick goes into the view offset and not the
 * position, so it never feeds back into the follow or transition steps.
 */
#include "stages/stage_camera_rig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/stage_definition.h"
#include "core/dev_settings.h"
#include "engine/core/contract.h"
#include "engine/core/tick_time.h"
#include "engine/render/camera2d.h"

namespace kel {

namespace {

// Whole pixels, halves away from zero.
double whole(double v) { return std::round(v); }

// Zero has its own result: a kick without direction moves nothing, and a lookahead that lands
// exactly on its target counts as arrived.
double sign(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }

}  // namespace

void StageCameraRig::setup(std::shared_ptr<const StageDefinition> definition, Camera2D* camera, DevSettings* dev,
                           SubjectSource subject, Object* owner) {
    // Returns before a member is written, so a failed first set-up leaves _initialized false and
    // tick does nothing.
    if (!contract_check(definition != nullptr && camera != nullptr, "Stage camera set-up needs a definition and a camera"))
        return;
    _definition = std::move(definition);
    _camera = camera;
    _dev = dev;
    _subject = std::move(subject);
    const StageDefinition& d = *_definition;

    camera->make_current();
    camera->set_position({0.0f, float(d.camera_center_y)});
    camera->set_offset({});
    camera->set_limits(float(d.camera_textures_min_x), float(d.camera_safe_view_min_y), float(d.camera_textures_max_x),
                       float(d.camera_safe_view_max_y));
    camera->set_enabled(true);  // Camera2D has no smoothing of its own: only the rig moves it
    // Needs _dev and _camera, stored above; it gives the coverage that the clamp widths use.
    _apply_camera_mode();

    const std::optional<Subject> hero = _subject ? _subject() : std::nullopt;
    _follow_x = hero ? whole(hero->root_x) : 0.0;
    const bool facing_right = hero ? hero->facing_right : true;
    _lookahead_x = facing_right ? d.camera_lookahead() : -d.camera_lookahead();
    _lookahead_velocity_x = 0.0;
    _override_active = false;
    _override_x = 0.0;
    _initialized = true;
    _impulse_pending = {};
    _impulse_remaining = 0.0;
    _offset = {};

    // The lambda holds a bare this, so the rig must stay alive as long as the owner's connection
    // can fire.
    if (dev) dev->camera_mode_changed.connect(owner, [this](const std::string&) { _on_camera_mode_changed(); });
}

void StageCameraRig::_apply_camera_mode() {
    DevSettings* dev = _dev.get();
    _coverage = DevSettings::camera_coverage_factor(dev ? std::string_view(dev->camera_mode) : "close");
    // A coverage of 1.25 gives zoom 0.8, so a 640 px wide screen shows 800 world px.
    const float zoom = float(1.0 / _coverage);
    if (Camera2D* camera = _camera.get()) camera->set_zoom({zoom, zoom});
}

// Drops the lag the dead zone had built up; without a subject the old follow point stays.
void StageCameraRig::_on_camera_mode_changed() {
    _apply_camera_mode();
    // The lookahead keeps its value and no transition starts: the camera takes its place next tick.
    if (const std::optional<Subject> hero = _subject ? _subject() : std::nullopt) _follow_x = whole(hero->root_x);
}

double StageCameraRig::get_camera_world_half_width() const {
    const Camera2D* camera = _camera.get();
    const double screen_width = camera ? double(camera->screen_size().x) : 640.0;
    return screen_width * 0.5 * _coverage;
}

// Takes the narrower of the real view and the authored window. On an 800 px screen with a logical
// width of 640 and coverage 1 it gives 320, not 400, so a wide window does not shrink the camera's
// travel inside a lock.
double StageCameraRig::get_camera_lock_clamp_half_width() const {
    const double logical = _definition ? double(_definition->logical_width) : 640.0;
    return std::min(get_camera_world_half_width(), logical * 0.5 * _coverage);
}

double StageCameraRig::get_camera_center_y_for_mode() const {
    if (!_definition) return 0.0;
    const Camera2D* camera = _camera.get();
    // The floor keeps the division below finite. With a baseline of 140 and zoom 0.8 the centre
    // sits 140 / 0.8 = 175 world px above the ground, which is still 140 on screen.
    const double z = std::max(0.001, camera ? double(camera->zoom().y) : 1.0 / _coverage);
    const double ground = _definition->ground_root_y();
    const double baseline = ground - double(_definition->camera_center_y);
    return whole(ground - baseline / z);
}

void StageCameraRig::set_camera_lock(double min_x, double max_x) {
    _lock_active = true;
    _lock_min_x = min_x;
    _lock_max_x = max_x;
    _transition_active = true;
}

void StageCameraRig::clear_camera_lock() {
    // Clearing when nothing is locked must not start a capped move, or an ordinary follow would be
    // slowed for no reason.
    if (!_lock_active) return;
    _lock_active = false;
    _transition_active = true;
}

// Starts no transition, so the camera jumps to the override unless a lock move is still running;
// the clamp applies to it as well.
void StageCameraRig::set_camera_target_x_for_runtime(double target_x) {
    _override_active = true;
    _override_x = whole(target_x);
}

void StageCameraRig::clear_camera_target_x_for_runtime() { _override_active = false; }

void StageCameraRig::apply_camera_impulse(double direction_x) {
    const DevSettings* dev = _dev.get();
    if (!dev || !dev->camera_impulse_enabled) return;
    // Stores the peak of the kick. A new kick replaces one in progress, and the size of
    // direction_x is ignored: -3 kicks like -1.
    _impulse_pending = {float(sign(direction_x) * DevSettings::CAMERA_IMPULSE_PIXELS), 0.0f};
    _impulse_remaining = DevSettings::CAMERA_IMPULSE_DECAY_SECONDS;
}

void StageCameraRig::_advance_camera_lookahead(double target, double delta) {
    const double distance = target - _lookahead_x;
    if (std::abs(distance) <= 0.001) {
        _lookahead_x = target;
        _lookahead_velocity_x = 0.0;
        return;
    }
    // Example: with a = 400 and 50 px left the braking speed is sqrt(2 × 400 × 50) = 200 px/s; at
    // 12.5 px left it is 100.
    const double a = _definition->camera_lookahead_acceleration_px_per_second_squared;
    const double v_max = _definition->camera_lookahead_max_speed_px_per_second;
    // The speed from which braking at a ends exactly on the target.
    const double stopping = std::sqrt(2.0 * a * std::abs(distance));
    const double desired = sign(distance) * std::min(v_max, stopping);
    const double step = a * delta;
    // Limiting the change of speed makes a turn slow down through zero first instead of flipping
    // at once.
    _lookahead_velocity_x += std::clamp(desired - _lookahead_velocity_x, -step, step);
    const double next = _lookahead_x + _lookahead_velocity_x * delta;
    if (sign(target - next) != sign(distance)) {  // reached or passed it
        _lookahead_x = target;
        _lookahead_velocity_x = 0.0;
    } else {
        _lookahead_x = next;
    }
}

Vector2 StageCameraRig::_advance_impulse(double delta) {
    if (count_down(_impulse_remaining, delta)) {
        _impulse_pending = {};
        return {};
    }
    // Progress from 0 to 1: with half the time left t is 0.5 and the sine gives the full peak.
    const double t = std::clamp(1.0 - _impulse_remaining / DevSettings::CAMERA_IMPULSE_DECAY_SECONDS, 0.0, 1.0);
    return _impulse_pending * float(std::sin(std::numbers::pi * t));
}

void StageCameraRig::tick(double delta) {
    Camera2D* camera = _camera.get();
    if (!_initialized || !camera || !_subject) return;
    const std::optional<Subject> hero = _subject();
    if (!hero) return;
    const StageDefinition& d = *_definition;

    const double player_x = whole(hero->root_x);
    const double dead_half = d.camera_dead_zone_half();
    // The follow point moves just enough to put the hero back on the zone's edge: follow 100, half
    // 24 and hero 130 give 106.
    if (std::abs(player_x - _follow_x) > dead_half)
        _follow_x = player_x > _follow_x ? player_x - dead_half : player_x + dead_half;
    _follow_x = whole(_follow_x);

    // Advances during an override too, so the view is already up to date when the override ends.
    _advance_camera_lookahead(hero->facing_right ? d.camera_lookahead() : -d.camera_lookahead(), delta);
    double target = _override_active ? _override_x : _follow_x + _lookahead_x;

    double clamp_half = get_camera_world_half_width();
    double range_min = d.camera_textures_min_x, range_max = d.camera_textures_max_x;
    if (_lock_active) {
        clamp_half = get_camera_lock_clamp_half_width();
        range_min = _lock_min_x;
        range_max = _lock_max_x;
    }
    double lowest = range_min + clamp_half, highest = range_max - clamp_half;
    // Also keeps std::clamp valid, which needs low <= high. A range of 100..500 with half width
    // 320 gives 420 and 180, so both become 300.
    if (lowest > highest) lowest = highest = (range_min + range_max) * 0.5;
    target = whole(std::clamp(target, lowest, highest));

    double x = target;
    if (_transition_active) {
        const double at = camera->global_position().x;
        // From 100 to a target of 130 the camera takes 108, 116, 124, then 130, and the transition
        // ends. Both sides of the comparison are whole numbers, so exact equality is reliable.
        x = whole(at + std::clamp(target - at, -CAMERA_LOCK_MAX_FRAME_DELTA, CAMERA_LOCK_MAX_FRAME_DELTA));
        if (x == target) _transition_active = false;
    }
    camera->set_global_position({float(x), float(get_camera_center_y_for_mode())});

    _offset = _advance_impulse(delta);
    camera->set_offset(_offset);
}

}  // namespace kel
