#pragma once
// DevSettings: the global service (named "DevSettings") holding the developer toggles for the look
// and feel of combat. In memory only; every launch starts at the defaults. Readers look at the
// public fields when they need them; the setters emit only on a real change.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace kel {

class DevSettings : public Node {
public:
    static constexpr const char* SERVICE_NAME = "DevSettings";

    static constexpr std::string_view CAMERA_MODE_CLOSE = "close";
    static constexpr std::string_view CAMERA_MODE_MODERATE = "moderate";
    static constexpr std::string_view CAMERA_MODE_WIDE = "wide";

    struct CameraZoom {
        std::string_view mode;
        double zoom_multiplier;
    };
    // In cycling order (close -> moderate -> wide -> close).
    static constexpr std::array<CameraZoom, 3> CAMERA_ZOOM_MULTIPLIERS = {{
        {CAMERA_MODE_CLOSE, 1.0},
        {CAMERA_MODE_MODERATE, 0.8},
        {CAMERA_MODE_WIDE, 0.625},
    }};

    // The camera kick on a hit: horizontal size (signed by the hit direction) and duration.
    static constexpr double CAMERA_IMPULSE_PIXELS = 6.0;
    static constexpr double CAMERA_IMPULSE_DECAY_SECONDS = 0.22;

    static constexpr bool DEFAULT_COLLISION_OVERLAY_ENABLED = false;
    static constexpr bool DEFAULT_HIT_STOP_ENABLED = true;
    static constexpr bool DEFAULT_DAMAGE_FLASH_ENABLED = true;
    static constexpr bool DEFAULT_CAMERA_IMPULSE_ENABLED = true;

    explicit DevSettings(std::string name = SERVICE_NAME);

    // 1 / the mode's zoom multiplier; an id that is not a camera mode counts as "close" (1.0).
    static double camera_coverage_factor(std::string_view mode);
    static bool is_valid_camera_mode(std::string_view mode);

    // An invalid id logs "DevSettings: invalid camera mode <id>" and changes nothing.
    void set_camera_mode(std::string_view mode);
    void cycle_camera_mode();
    void set_collision_overlay(bool enabled);
    void toggle_collision_overlay();
    void set_hit_stop(bool enabled);
    void set_damage_flash(bool enabled);
    void set_camera_impulse(bool enabled);
    void toggle_hit_stop();
    void toggle_damage_flash();
    void toggle_camera_impulse();
    // All five back to their defaults, then one signal per changed value, in field order.
    void reset_to_defaults();

    std::string camera_mode{CAMERA_MODE_CLOSE};
    bool collision_overlay_enabled = DEFAULT_COLLISION_OVERLAY_ENABLED;
    bool hit_stop_enabled = DEFAULT_HIT_STOP_ENABLED;
    bool damage_flash_enabled = DEFAULT_DAMAGE_FLASH_ENABLED;
    bool camera_impulse_enabled = DEFAULT_CAMERA_IMPULSE_ENABLED;

    Signal<const std::string&> camera_mode_changed;     // mode
    Signal<bool> collision_overlay_changed;             // enabled
    Signal<const std::string&, bool> hit_feel_changed;  // field ("hit_stop", ...), enabled

private:
    void _set_hit_feel(bool& field, const char* field_name, bool enabled);
};

}  // namespace kel
