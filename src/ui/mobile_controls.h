#pragma once
// MobileControls: the on-screen touch layer of the side-scrolling stages: a move stick (or, in the
// fallback move mode, a left and a right button), jump and attack buttons in the bottom band, a
// music mute button in the HUD's top-right reserve, and a settings button in the settings slot that
// opens a row of setting buttons.
//
// The controls never talk to the hero: every gameplay control presses and releases a named input
// action through the platform's input, exactly as a key would. The settings panel changes the
// controls' own look, asks the music service for volume and mute over the bus, and, behind the
// developer switch ("debug/phase02/show_hud" or --show-debug-hud), flips DevSettings' toggles.
// A touch owns the control it went down on until it lifts anywhere or everything is let go
// (release_inputs_requested, pause, focus loss, application pause or resume). Nothing is stored.
//
// Scene: ui/mobile_controls.scene.json, with the parts at the paths below.
#include <array>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/math/rect2.h"
#include "engine/math/vector2.h"
#include "engine/render/canvas_layer.h"

namespace kel {

class Button;
class Canvas;
class Control;
class DevSettings;
class InputEvent;
class StageBus;
class TouchStick;

class MobileControls : public CanvasLayer {
public:
    static constexpr int LAYER = 20;  // above the HUD, under the banners and the fade
    static constexpr const char* SCENE_PATH = "ui/mobile_controls.scene.json";

    static constexpr const char* ACTION_LEFT = "move_left";
    static constexpr const char* ACTION_RIGHT = "move_right";
    static constexpr const char* ACTION_JUMP = "jump";
    static constexpr const char* ACTION_ATTACK = "attack";
    static constexpr const char* ACTION_DUCK = "duck";
    static constexpr std::array<double, 3> OPACITY_PRESETS = {0.45, 0.65, 0.85};  // OPACITY_LOW..HIGH
    static constexpr double OPACITY_LOW = 0.45, OPACITY_MEDIUM = 0.65, OPACITY_HIGH = 0.85;
    static constexpr std::array<double, 3> SCALE_PRESETS = {0.85, 1.0, 1.15};
    static constexpr double SCALE_SMALL = 0.85, SCALE_MEDIUM = 1.0, SCALE_LARGE = 1.15;
    static constexpr double STICK_DUCK_PRESS_THRESHOLD = 0.55;
    static constexpr double STICK_DUCK_RELEASE_THRESHOLD = 0.35;
    static constexpr std::array<double, 4> MUSIC_VOLUME_PRESETS = {-20.0, -12.0, -8.0, -4.0};
    static constexpr double MOVE_DEAD_ZONE = 0.05;
    static constexpr double MIN_OPACITY = 0.2, MAX_OPACITY = 1.0;
    static constexpr double MIN_SCALE = 0.75, MAX_SCALE = 1.25;
    static constexpr float MIN_STICK_RADIUS = 40;
    static constexpr const char* MUTED_LABEL = "\xE2\x99\xAA\xC3\x97";  // ♪×
    static constexpr const char* UNMUTED_LABEL = "\xE2\x99\xAA";        // ♪
    static constexpr const char* SETTINGS_OPEN_LABEL = "\xC3\x97";      // ×
    static constexpr const char* SETTINGS_CLOSED_LABEL = "\xE2\x9A\x99";  // ⚙

    explicit MobileControls(std::string name = "MobileControls");
    ~MobileControls() override;

    // Last deflections of the stick, -1..1: horizontal (negative left; 0 in the fallback mode) and
    // vertical (positive down).
    double analog_strength = 0.0;
    double analog_vertical_strength = 0.0;

    void cancel_all_touch_inputs() { _release_all_actions(); }
    void set_opacity_preset(int preset_idx);
    void set_scale_preset(int preset_idx);
    void set_discrete_fallback_enabled(bool enabled);
    bool is_discrete_fallback_enabled() const { return _discrete_fallback_enabled; }
    // Screen rectangles of the jump and the attack button (unscaled size); empty for one that is gone.
    std::array<Rect2, 2> get_right_touch_control_rects() const;

    // --- state read by tests and tools ---
    bool is_settings_open() const;
    bool is_stick_active() const { return _stick_active; }
    bool is_duck_held() const { return _stick_duck_held; }
    float stick_radius() const { return _stick_radius; }
    Vector2 stick_origin() const { return _stick_origin; }
    int opacity_preset() const { return _opacity_preset_idx; }
    int scale_preset() const { return _scale_preset_idx; }
    int volume_preset() const { return _volume_preset_idx; }
    bool music_is_muted() const { return _music_is_muted; }

    void on_enter() override;
    void on_ready() override;
    void on_input(InputEvent& event) override;
    void on_notice(Notice notice) override;

private:
    struct Parts;
    StageBus* _bus() const;
    DevSettings* _dev() const;
    void _inject(const char* action, bool pressed, double strength = 1.0);
    void _measure_stick();
    void _center_knob();
    void _place_knob(Vector2 offset);
    void _on_stick_input(InputEvent& event);
    void _update_stick(Vector2 local);
    void _inject_analog_move(double value);
    void _update_stick_duck(double vertical);
    void _reset_stick();
    void _on_action_button_input(InputEvent& event, int& pointer, const char* action);
    void _release_touch(int index);
    void _toggle_mute();
    void _relabel_mute();
    void _set_settings_panel_open(bool open);
    void _cycle_music_volume();
    void _refresh_settings_labels();
    void _apply_opacity(double value);
    void _apply_scale(double value);
    void _release_all_actions();
    void _draw_stick_base(Canvas& canvas) const;

    std::unique_ptr<Parts> _parts;
    int _stick_pointer = -1;
    bool _stick_active = false;
    bool _stick_duck_held = false;
    int _left_pointer = -1, _right_pointer = -1, _jump_pointer = -1, _jab_pointer = -1;
    int _opacity_preset_idx = 1;
    int _scale_preset_idx = 1;
    int _volume_preset_idx = 2;
    bool _discrete_fallback_enabled = false;
    bool _music_is_muted = false;
    Vector2 _stick_origin;
    float _stick_radius = 60;
};

}  // namespace kel
