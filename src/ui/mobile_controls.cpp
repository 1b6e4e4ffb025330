/*
 * Turns touches on the stick and the buttons into named actions injected into the platform's
 * input, and drives the row of settings. on_enter finds the widgets, wires their signals and
 * applies the starting presets; on_ready then measures the stick. Afterwards touches arrive from a
 * widget's own input signal or from on_input, and reach _inject through the pointer fields. A
 * pointer field holds the index of the touch that owns a control, or -1 when the control is free.
 * Both release routes clear it, so whichever sees a lift first does the work and the other finds
 * no owner.
 */
#include "ui/mobile_controls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/os/os.h"
#include "engine/render/canvas.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "ui/stage_hud.h"
#include "ui/touch_stick.h"

namespace kel {

// Handles to the scene's widgets, filled in on_enter. Each use tests its handle first, so a widget
// that is absent or gone costs only its own control.
struct MobileControls::Parts {
    Handle<TouchStick> stick;
    Handle<Control> knob;
    Handle<Button> left, right, jump, attack, mute, settings;
    Handle<Control> panel;
    Handle<Button> move_mode, opacity, scale, volume, camera, collision, hit_stop, impulse;

    // Skips empty handles, so callers can use the pointers without a null test. Stick, knob and
    // panel are not buttons; _apply_opacity tints the first two itself.
    std::vector<Button*> buttons() const {
        std::vector<Button*> out;
        for (const Handle<Button>* h : {&left, &right, &jump, &attack, &mute, &settings, &move_mode, &opacity, &scale,
                                        &volume, &camera, &collision, &hit_stop, &impulse})
            if (Button* b = h->get()) out.push_back(b);
        return out;
    }
};

namespace {

constexpr const char* BOTTOM = "SafeArea/BottomBar/";

const char* on_off(bool on) { return on ? "ON" : "OFF"; }

std::string upper(std::string s) {
    // toupper is undefined for negative values, and a plain char may be negative, hence the cast
    // to unsigned char first.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Replaces only the alpha and keeps the widget's colour channels. Null is accepted, so the result
// of a handle's get() can be passed straight in.
void set_alpha(Control* c, double alpha) {
    if (!c) return;
    Color t = c->self_tint();
    t.a = float(alpha);
    c->set_self_tint(t);
}

}  // namespace

// Parts is created with the object, so methods may dereference _parts even before on_enter has
// filled the handles.
MobileControls::MobileControls(std::string name) : CanvasLayer(std::move(name)), _parts(std::make_unique<Parts>()) {
    set_layer(LAYER);
}

// Defined here because unique_ptr needs the complete Parts type to destroy it, and the header only
// declares it.
MobileControls::~MobileControls() = default;

// Null while the layer stands outside a tree, so the result is tested at each use and never
// stored.
StageBus* MobileControls::_bus() const { return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr; }

DevSettings* MobileControls::_dev() const {
    return tree() ? tree()->service<DevSettings>(DevSettings::SERVICE_NAME) : nullptr;
}

// The panel's own visibility is the only record of the open state, so there is no second flag to
// keep in step. Without a panel the answer is false.
bool MobileControls::is_settings_open() const { return _parts->panel && _parts->panel->is_visible(); }

// --- start ---

void MobileControls::on_enter() {
    Parts& p = *_parts;
    p.stick = node_at_as<TouchStick>(std::string(BOTTOM) + "LeftArea/MoveStick");
    p.knob = node_at_as<Control>(std::string(BOTTOM) + "LeftArea/MoveStick/Knob");
    p.left = node_at_as<Button>(std::string(BOTTOM) + "LeftArea/BtnLeft");
    p.right = node_at_as<Button>(std::string(BOTTOM) + "LeftArea/BtnRight");
    p.jump = node_at_as<Button>(std::string(BOTTOM) + "RightArea/BtnJump");
    p.attack = node_at_as<Button>(std::string(BOTTOM) + "RightArea/BtnAttack");
    p.mute = node_at_as<Button>("SafeArea/TopRight/BtnMute");
    p.settings = node_at_as<Button>("SafeArea/TopLeft/BtnSettings");
    p.panel = node_at_as<Control>("SafeArea/TopLeft/SettingsPanel");
    const std::string panel = "SafeArea/TopLeft/SettingsPanel/";
    p.move_mode = node_at_as<Button>(panel + "BtnMoveMode");
    p.opacity = node_at_as<Button>(panel + "BtnOpacity");
    p.scale = node_at_as<Button>(panel + "BtnScale");
    p.volume = node_at_as<Button>(panel + "BtnVolume");
    p.camera = node_at_as<Button>(panel + "BtnCamera");
    p.collision = node_at_as<Button>(panel + "BtnCollision");
    p.hit_stop = node_at_as<Button>(panel + "BtnHitStop");
    p.impulse = node_at_as<Button>(panel + "BtnImpulse");

    const OS& os = OS::get();
    // Either source is enough. The switch is read once per on_enter, so a later change of the
    // setting does not show or hide the four buttons; hidden ones are still wired and labelled.
    const bool developer = os.config_bool(StageHUD::SETTING_SHOW_DEBUG_HUD, false) ||
                           os.has_user_argument(StageHUD::DEBUG_ARGUMENT);
    for (Button* b : {p.camera.get(), p.collision.get(), p.hit_stop.get(), p.impulse.get()})
        if (b) b->set_visible(developer);
    for (Button* b : p.buttons()) {
        b->set_focus_mode(FocusMode::NONE);
        b->set_action_mode(Button::ActionMode::PRESS);
    }
    // Matches the field defaults: panel closed and stick mode on. The side buttons appear when
    // set_discrete_fallback_enabled(true) is called.
    if (p.panel) p.panel->hide();
    if (p.left) p.left->hide();
    if (p.right) p.right->hide();

    if (TouchStick* stick = p.stick.get()) {
        stick->widget_input.connect(this, [this](InputEvent& e) { _on_stick_input(e); });
        stick->set_draw_hook([this](Canvas& c) { _draw_stick_base(c); });
    }
    // The pointer field is passed by reference, which lets one handler serve jump, attack, left
    // and right while each keeps its own owner.
    if (Button* b = p.jump.get()) b->widget_input.connect(this, [this](InputEvent& e) {
        _on_action_button_input(e, _jump_pointer, ACTION_JUMP);
    });
    if (Button* b = p.attack.get()) b->widget_input.connect(this, [this](InputEvent& e) {
        _on_action_button_input(e, _jab_pointer, ACTION_ATTACK);
    });
    if (Button* b = p.left.get()) {
        // The move buttons have two routes to the same action: touches through widget_input, and
        // the button's own down and up signals. Jump and attack are wired for touches alone.
        b->widget_input.connect(this, [this](InputEvent& e) { _on_action_button_input(e, _left_pointer, ACTION_LEFT); });
        b->button_down.connect(this, [this] { _inject(ACTION_LEFT, true); });
        b->button_up.connect(this, [this] { _inject(ACTION_LEFT, false); });
    }
    if (Button* b = p.right.get()) {
        b->widget_input.connect(this, [this](InputEvent& e) { _on_action_button_input(e, _right_pointer, ACTION_RIGHT); });
        b->button_down.connect(this, [this] { _inject(ACTION_RIGHT, true); });
        b->button_up.connect(this, [this] { _inject(ACTION_RIGHT, false); });
    }
    if (Button* b = p.mute.get()) b->button_down.connect(this, [this] { _toggle_mute(); });
    if (Button* b = p.settings.get()) b->pressed.connect(this, [this] { _set_settings_panel_open(!is_settings_open()); });
    // Runs the effect, then rewrites the labels, so a DevSettings toggle shows its new value at
    // once. The effect is captured by copy because the connection outlives this call of on_enter.
    auto panel_button = [this](Button* b, auto&& effect) {
        if (b) b->pressed.connect(this, [this, effect] {
            effect();
            _refresh_settings_labels();
        });
    };
    panel_button(p.move_mode.get(), [this] { set_discrete_fallback_enabled(!_discrete_fallback_enabled); });
    // Steps through the three presets and wraps: 1, 2, 0, 1.
    panel_button(p.opacity.get(), [this] { set_opacity_preset((_opacity_preset_idx + 1) % 3); });
    panel_button(p.scale.get(), [this] { set_scale_preset((_scale_preset_idx + 1) % 3); });
    panel_button(p.volume.get(), [this] { _cycle_music_volume(); });
    panel_button(p.camera.get(), [this] {
        if (DevSettings* d = _dev()) d->cycle_camera_mode();
    });
    panel_button(p.collision.get(), [this] {
        if (DevSettings* d = _dev()) d->toggle_collision_overlay();
    });
    panel_button(p.hit_stop.get(), [this] {
        if (DevSettings* d = _dev()) d->toggle_hit_stop();
    });
    panel_button(p.impulse.get(), [this] {
        if (DevSettings* d = _dev()) d->toggle_camera_impulse();
    });

    if (tree()) tree()->ext<Gui>().screen_resized.connect(this, [this] {
        _measure_stick();
        // While a finger holds the stick the knob stays where it is, and the next drag places it
        // from the new measurements.
        if (!_stick_active) _center_knob();
    });

    // Both indices start at 1, which gives an alpha of 0.65 and a scale of 1.0.
    _apply_opacity(OPACITY_PRESETS[size_t(_opacity_preset_idx)]);
    _apply_scale(SCALE_PRESETS[size_t(_scale_preset_idx)]);
    _refresh_settings_labels();
    if (StageBus* bus = _bus()) {
        bus->music_is_muted_changed.connect(this, [this](bool muted) {
            // The one place the flag changes, so the label follows what the music service reports
            // and not what was asked for.
            _music_is_muted = muted;
            _relabel_mute();
        });
        bus->release_inputs_requested.connect(this, [this] { _release_all_actions(); });
    }
}

void MobileControls::on_ready() {
    // The widgets have their sizes once the whole layer is in: measure then.
    _measure_stick();
    // Has to follow the measurement, because the knob is placed relative to _stick_origin.
    _center_knob();
}

// --- injection ---

void MobileControls::_inject(const char* action, bool pressed, double strength) {
    // A release carries strength 0 whatever the caller passed. Outside a tree nothing is sent.
    if (tree()) tree()->ext<Input>().inject(action, pressed, pressed ? strength : 0.0);
}

// --- stick ---

void MobileControls::_measure_stick() {
    TouchStick* stick = _parts->stick.get();
    if (!stick) return;
    const Vector2 size = stick->size();
    _stick_origin = size * 0.5f;
    // The shorter side sets the radius, with a floor of 40. A 200 by 160 stick gets origin (100,
    // 80) and radius 80; a 60 by 60 one would get 30 and is raised to 40.
    _stick_radius = std::max(MIN_STICK_RADIUS, std::min(size.x, size.y) * 0.5f);
    stick->request_redraw();
}

void MobileControls::_place_knob(Vector2 offset) {
    Control* knob = _parts->knob.get();
    if (!knob) return;
    // The position is the knob's top-left corner, so half its size is taken off to put its centre
    // on the spot. With origin x 100, no offset and a 40 wide knob, x becomes 80.
    knob->set_position(_stick_origin + offset - knob->size() * 0.5f);
}

void MobileControls::_center_knob() { _place_knob({0, 0}); }

void MobileControls::_on_stick_input(InputEvent& event) {
    if (event.is_touch() && event.is_pressed()) {
        if (_stick_pointer != -1) return;  // a second finger: ignored, left unconsumed
        _stick_pointer = event.index();
        _stick_active = true;
        // Measured again on touch-down, so the deflection is computed from the stick's present
        // size.
        _measure_stick();
        _update_stick(event.local_position());
        event.consume();
    } else if (event.is_drag() && _stick_active && event.index() == _stick_pointer) {
        _update_stick(event.local_position());
        event.consume();
    } else if (event.is_touch() && !event.is_pressed() && event.index() == _stick_pointer) {
        // The lift is not consumed. If on_input sees it too, _stick_pointer is already -1 and
        // nothing is released twice.
        _reset_stick();
    }
}

// Each axis is divided by the radius and clamped on its own, while the knob is held to the circle.
// With radius 80 and offset (40, -100), h is 0.5 and v is -1; the length is about 107.7, so the
// knob is drawn at about (29.7, -74.3).
void MobileControls::_update_stick(Vector2 local) {
    const Vector2 offset = local - _stick_origin;
    const double divisor = std::max(1.0, double(_stick_radius));
    const double h = std::clamp(double(offset.x) / divisor, -1.0, 1.0);
    const double v = std::clamp(double(offset.y) / divisor, -1.0, 1.0);
    // In the fallback mode the side buttons own left and right, so the stick reports 0 and injects
    // no move. Its vertical axis still drives duck.
    analog_strength = _discrete_fallback_enabled ? 0.0 : h;
    analog_vertical_strength = v;
    if (!_discrete_fallback_enabled) _inject_analog_move(h);
    _update_stick_duck(v);
    const float length = offset.length();
    _place_knob(length > _stick_radius ? offset * (_stick_radius / length) : offset);
}

// Lets go of the opposite direction before pressing, so the stick never holds both. A value of
// -0.5 releases right and presses left at 0.5; 0.04 is inside the dead zone and releases both.
void MobileControls::_inject_analog_move(double value) {
    const double magnitude = std::abs(value);
    if (magnitude < MOVE_DEAD_ZONE) {
        _inject(ACTION_LEFT, false);
        _inject(ACTION_RIGHT, false);
    } else if (value < 0) {
        _inject(ACTION_RIGHT, false);
        _inject(ACTION_LEFT, true, magnitude);
    } else {
        _inject(ACTION_LEFT, false);
        _inject(ACTION_RIGHT, true, value);
    }
}

void MobileControls::_update_stick_duck(double vertical) {
    // Two thresholds keep duck from flickering near one limit. It starts at 0.55, stays held when
    // the stick eases back to 0.4, and ends below 0.35. The tiny tolerance makes a value equal to
    // the threshold count as held.
    const double threshold = _stick_duck_held ? STICK_DUCK_RELEASE_THRESHOLD : STICK_DUCK_PRESS_THRESHOLD;
    const bool hold = vertical > threshold || std::abs(vertical - threshold) < 0.00001;
    // Only changes are injected, so a long drag does not send the press again with every event.
    if (hold == _stick_duck_held) return;
    _stick_duck_held = hold;
    _inject(ACTION_DUCK, hold);
}

void MobileControls::_reset_stick() {
    _stick_pointer = -1;
    _stick_active = false;
    analog_strength = 0.0;
    analog_vertical_strength = 0.0;
    // In the fallback mode left and right may be held by the side buttons, so resetting the stick
    // must not release them.
    if (!_discrete_fallback_enabled) {
        _inject(ACTION_LEFT, false);
        _inject(ACTION_RIGHT, false);
    }
    // Duck is let go only if the stick pressed it, which leaves a duck held from elsewhere alone.
    if (_stick_duck_held) {
        _stick_duck_held = false;
        _inject(ACTION_DUCK, false);
    }
    _center_knob();
}

void MobileControls::_draw_stick_base(Canvas& canvas) const {
    const Color ring(0.85f, 0.88f, 0.82f, 0.35f);
    const Color cross(0.85f, 0.88f, 0.82f, 0.2f);
    // Uses the measured origin and radius, so the ring marks the farthest point the knob's centre
    // can reach. _measure_stick requests the redraw that keeps the two together.
    canvas.draw_circle_outline(_stick_origin, _stick_radius, 48, ring, 2.0f);
    const float half = _stick_radius * 0.5f;
    canvas.draw_line(_stick_origin - Vector2(half, 0), _stick_origin + Vector2(half, 0), cross, 1.0f);
    canvas.draw_line(_stick_origin - Vector2(0, half), _stick_origin + Vector2(0, half), cross, 1.0f);
}

// --- buttons ---

void MobileControls::_on_action_button_input(InputEvent& event, int& pointer, const char* action) {
    if (!event.is_touch_like()) return;  // pointer clicks do nothing here
    // Drags and extra fingers are consumed as well, even though only a touch-down or a lift can
    // change the action.
    event.consume();
    if (!event.is_touch()) return;
    if (event.is_pressed()) {
        if (pointer != -1) return;  // a second finger on a held button
        pointer = event.index();
        _inject(action, true);
    } else if (event.index() == pointer) {
        // Goes through the common release, which clears the pointer before it injects.
        _release_touch(event.index());
    }
}

// A finger lifted anywhere lets go of whatever it held.
void MobileControls::_release_touch(int index) {
    // Free controls hold -1, so a negative index would match every one of them.
    if (index < 0) return;
    // The tests are separate and not an else chain, so the index is checked against every control.
    if (index == _stick_pointer) _reset_stick();
    if (index == _jump_pointer) {
        _jump_pointer = -1;
        _inject(ACTION_JUMP, false);
    }
    if (index == _jab_pointer) {
        _jab_pointer = -1;
        _inject(ACTION_ATTACK, false);
    }
    if (index == _left_pointer) {
        _left_pointer = -1;
        _inject(ACTION_LEFT, false);
    }
    if (index == _right_pointer) {
        _right_pointer = -1;
        _inject(ACTION_RIGHT, false);
    }
}

void MobileControls::on_input(InputEvent& event) {
    // Covers a finger that slid off its control before lifting, which would otherwise leave the
    // action pressed.
    if (event.is_touch() && !event.is_pressed()) _release_touch(event.index());
}

void MobileControls::_toggle_mute() {
    // Only a request. The label set below still shows the last reported state unless the answer
    // has already come in during the emit.
    if (StageBus* bus = _bus()) bus->music_mute_requested.emit();
    _relabel_mute();
}

void MobileControls::_relabel_mute() {
    if (Button* mute = _parts->mute.get()) mute->set_text(_music_is_muted ? MUTED_LABEL : UNMUTED_LABEL);
}

// --- move mode and settings ---

void MobileControls::set_discrete_fallback_enabled(bool enabled) {
    _reset_stick();  // in the old mode, so leaving stick mode lets go of both moves
    // _reset_stick skips the moves when the old mode was the fallback, so they are released here
    // for both directions of the switch.
    _inject(ACTION_LEFT, false);
    _inject(ACTION_RIGHT, false);
    _left_pointer = _right_pointer = -1;
    _discrete_fallback_enabled = enabled;
    Parts& p = *_parts;
    // The stick is shown in both modes, because it is still the way to duck when the side buttons
    // do the moving.
    if (p.stick) p.stick->show();
    if (p.left) p.left->set_visible(enabled);
    if (p.right) p.right->set_visible(enabled);
    _refresh_settings_labels();
}

void MobileControls::_set_settings_panel_open(bool open) {
    Parts& p = *_parts;
    if (p.panel) p.panel->set_visible(open);
    if (p.settings) p.settings->set_text(open ? SETTINGS_OPEN_LABEL : SETTINGS_CLOSED_LABEL);
    if (StageBus* bus = _bus()) bus->settings_visibility_changed.emit(open);
}

void MobileControls::set_opacity_preset(int preset_idx) {
    // An index outside 0..2 falls back to the middle preset: both -1 and 3 give 1.
    _opacity_preset_idx = preset_idx >= 0 && preset_idx < 3 ? preset_idx : 1;
    _apply_opacity(OPACITY_PRESETS[size_t(_opacity_preset_idx)]);
    _refresh_settings_labels();
}

void MobileControls::set_scale_preset(int preset_idx) {
    _scale_preset_idx = preset_idx >= 0 && preset_idx < 3 ? preset_idx : 1;
    _apply_scale(SCALE_PRESETS[size_t(_scale_preset_idx)]);
    _refresh_settings_labels();
}

void MobileControls::_cycle_music_volume() {
    // The index starts at 2, so the first tap asks for -4.0 and the second wraps round to -20.0.
    // No volume is requested before a tap.
    _volume_preset_idx = (_volume_preset_idx + 1) % 4;
    if (StageBus* bus = _bus()) bus->music_volume_requested.emit(MUSIC_VOLUME_PRESETS[size_t(_volume_preset_idx)]);
}

void MobileControls::_refresh_settings_labels() {
    Parts& p = *_parts;
    if (p.move_mode) p.move_mode->set_text(_discrete_fallback_enabled ? "MOVE\nBUTTONS" : "MOVE\nSTICK");
    // Labels count from one, so preset index 1 reads 2.
    if (p.opacity) p.opacity->set_text(strf("ALPHA\n%d", _opacity_preset_idx + 1));
    if (p.scale) p.scale->set_text(strf("SIZE\n%d", _scale_preset_idx + 1));
    if (p.volume) p.volume->set_text(strf("VOL\n%d", _volume_preset_idx + 1));
    const DevSettings* d = _dev();
    // Without the service the four developer labels keep the text they had.
    if (!d) return;
    if (p.camera) p.camera->set_text("CAM\n" + upper(d->camera_mode));
    if (p.collision) p.collision->set_text(strf("COLL\n%s", on_off(d->collision_overlay_enabled)));
    if (p.hit_stop) p.hit_stop->set_text(strf("STOP\n%s", on_off(d->hit_stop_enabled)));
    if (p.impulse) p.impulse->set_text(strf("SHAKE\n%s", on_off(d->camera_impulse_enabled)));
}

void MobileControls::_apply_opacity(double value) {
    // The presets lie inside the limits and pass unchanged; the clamp holds any other value to
    // 0.2..1.
    const double alpha = std::clamp(value, MIN_OPACITY, MAX_OPACITY);
    Parts& p = *_parts;
    set_alpha(p.stick.get(), alpha);
    set_alpha(p.knob.get(), alpha);
    for (Button* b : p.buttons()) set_alpha(b, alpha);
}

void MobileControls::_apply_scale(double value) {
    const float s = float(std::clamp(value, MIN_SCALE, MAX_SCALE));
    Parts& p = *_parts;
    for (Button* b : {p.left.get(), p.right.get(), p.jump.get(), p.attack.get()}) {
        if (!b) continue;
        // Scaling about the centre keeps each button over its spot: at 1.15 a 100 pixel button
        // grows 7.5 pixels on every side. Mute, settings and panel buttons keep their size.
        b->set_pivot_offset(b->size() * 0.5f);
        b->set_scale({s, s});
    }
}

std::array<Rect2, 2> MobileControls::get_right_touch_control_rects() const {
    auto rect = [](const Button* b) { return b ? b->global_rect() : Rect2(); };
    return {rect(_parts->jump.get()), rect(_parts->attack.get())};
}

// --- letting go ---

void MobileControls::_release_all_actions() {
    // Releases left, right, jump and attack whether or not a finger holds them. With all pointers
    // cleared, a finger still down matches nothing and must lift and press again to act.
    _reset_stick();
    _inject(ACTION_LEFT, false);
    _inject(ACTION_RIGHT, false);
    _inject(ACTION_JUMP, false);
    _inject(ACTION_ATTACK, false);
    _left_pointer = _right_pointer = _jump_pointer = _jab_pointer = -1;
}

void MobileControls::on_notice(Notice notice) {
    switch (notice) {
        case Notice::TREE_HELD:
        case Notice::FOCUS_LOST:
        case Notice::APP_PAUSED:
            _release_all_actions();
            break;
        case Notice::TREE_UNHELD:
        case Notice::APP_RESUMED:
            _release_all_actions();
            // The touches are dropped at once, but the measuring waits, so it reads the stick's
            // size after the notice has been handled.
            defer([this] {
                _measure_stick();
                _center_knob();
            });
            break;
        default:
            break;
    }
}

}  // namespace kel
