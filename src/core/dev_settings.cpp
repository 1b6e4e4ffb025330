/*
 * Holds the developer switches in memory and announces each real change through a signal. The
 * setters compare first, store next and emit last, so a repeated value stays silent and a listener
 * reads the new state. The cycle and toggle methods work out the next value and pass it to a
 * setter. The three hit-feel switches share one helper and one signal, while the reset writes the
 * fields itself to keep its signals until the end.
 */
#include "core/dev_settings.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel {

DevSettings::DevSettings(std::string name) : Node(std::move(name)) {}

double DevSettings::camera_coverage_factor(std::string_view mode) {
    for (const CameraZoom& z : CAMERA_ZOOM_MULTIPLIERS)
        if (z.mode == mode) return 1.0 / z.zoom_multiplier;
    return 1.0;
}

bool DevSettings::is_valid_camera_mode(std::string_view mode) {
    for (const CameraZoom& z : CAMERA_ZOOM_MULTIPLIERS)
        if (z.mode == mode) return true;
    return false;
}

void DevSettings::set_camera_mode(std::string_view mode) {
    if (!is_valid_camera_mode(mode)) {
        log_error(strf("DevSettings: invalid camera mode %s", std::string(mode).c_str()));
        return;
    }
    if (camera_mode == mode) return;
    camera_mode = std::string(mode);
    camera_mode_changed.emit(camera_mode);
}

void DevSettings::cycle_camera_mode() {
    const size_t n = CAMERA_ZOOM_MULTIPLIERS.size();
    size_t next = 0;  // an unknown current mode cycles back to the first
    // From "wide", at index 2 of 3, next is (2 + 1) % 3 = 0, which is "close" again.
    for (size_t i = 0; i < n; ++i)
        if (CAMERA_ZOOM_MULTIPLIERS[i].mode == camera_mode) next = (i + 1) % n;
    set_camera_mode(CAMERA_ZOOM_MULTIPLIERS[next].mode);
}

void DevSettings::set_collision_overlay(bool enabled) {
    if (collision_overlay_enabled == enabled) return;
    collision_overlay_enabled = enabled;
    collision_overlay_changed.emit(enabled);
}

void DevSettings::toggle_collision_overlay() { set_collision_overlay(!collision_overlay_enabled); }

// field refers to the member itself, so the write lands in the object. The name goes out with the
// signal because the three switches share it.
void DevSettings::_set_hit_feel(bool& field, const char* field_name, bool enabled) {
    if (field == enabled) return;
    field = enabled;
    hit_feel_changed.emit(std::string(field_name), enabled);
}

void DevSettings::set_hit_stop(bool enabled) { _set_hit_feel(hit_stop_enabled, "hit_stop", enabled); }
void DevSettings::set_damage_flash(bool enabled) {
    _set_hit_feel(damage_flash_enabled, "damage_flash", enabled);
}
void DevSettings::set_camera_impulse(bool enabled) {
    _set_hit_feel(camera_impulse_enabled, "camera_impulse", enabled);
}
void DevSettings::toggle_hit_stop() { set_hit_stop(!hit_stop_enabled); }
void DevSettings::toggle_damage_flash() { set_damage_flash(!damage_flash_enabled); }
void DevSettings::toggle_camera_impulse() { set_camera_impulse(!camera_impulse_enabled); }

// The five comparisons must come before the assignments; afterwards each field would equal its
// default and no signal would go out.
void DevSettings::reset_to_defaults() {
    // Every field is set before any signal goes out, so a listener reads the whole default state.
    const bool mode_changed = camera_mode != CAMERA_MODE_CLOSE;
    const bool overlay_changed = collision_overlay_enabled != DEFAULT_COLLISION_OVERLAY_ENABLED;
    const bool stop_changed = hit_stop_enabled != DEFAULT_HIT_STOP_ENABLED;
    const bool flash_changed = damage_flash_enabled != DEFAULT_DAMAGE_FLASH_ENABLED;
    const bool impulse_changed = camera_impulse_enabled != DEFAULT_CAMERA_IMPULSE_ENABLED;
    camera_mode = std::string(CAMERA_MODE_CLOSE);
    collision_overlay_enabled = DEFAULT_COLLISION_OVERLAY_ENABLED;
    hit_stop_enabled = DEFAULT_HIT_STOP_ENABLED;
    damage_flash_enabled = DEFAULT_DAMAGE_FLASH_ENABLED;
    camera_impulse_enabled = DEFAULT_CAMERA_IMPULSE_ENABLED;
    if (mode_changed) camera_mode_changed.emit(camera_mode);
    if (overlay_changed) collision_overlay_changed.emit(collision_overlay_enabled);
    if (stop_changed) hit_feel_changed.emit("hit_stop", hit_stop_enabled);
    if (flash_changed) hit_feel_changed.emit("damage_flash", damage_flash_enabled);
    if (impulse_changed) hit_feel_changed.emit("camera_impulse", camera_impulse_enabled);
}

}  // namespace kel
