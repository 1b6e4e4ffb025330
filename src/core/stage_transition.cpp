/*
 * Drives the alpha of one black rectangle with a tween and swallows input while the overlay is
 * active. Both fades stop the running tween and then share the code that starts the next, whose
 * end settles the state and emits the signal. The active flag rises when a fade-out starts and
 * falls when a fade-in finishes or on a reset, so input stays blocked through the black stretch
 * between the two.
 */
#include "core/stage_transition.h"

#include <memory>

#include "engine/core/tween.h"
#include "engine/input/input_event.h"
#include "engine/ui/color_rect.h"

namespace kel {

StageTransition::StageTransition(std::string name) : CanvasLayer(std::move(name)) {
    set_layer(LAYER);
    set_run_mode(RunMode::KEEPS_RUNNING);
    set_frame_processing(false);
    set_tick_processing(false);
    join_group(GROUP);

    auto fade = std::make_unique<ColorRect>(FADE_NAME, Color::black().with_alpha(0.0f));
    fade->set_layout_preset(LayoutPreset::FULL_RECT);
    // While shown it takes every pointer and touch that reaches the widget stage.
    fade->set_mouse_filter(MouseFilter::STOP);
    fade->set_visible(false);
    // Ownership moves to the node here; _fade only borrows the rectangle.
    _fade = add_owned(std::move(fade));
}

bool StageTransition::is_fading() const {
    const Tween* t = _running.get();
    return t && t->is_running();
}

double StageTransition::fade_alpha() const { return _fade ? double(_fade->color().a) : 0.0; }

void StageTransition::fade_out() {
    _stop_fade();
    _is_active = true;
    _start_fade(0.0, 1.0, true);
}

void StageTransition::fade_in() {
    _stop_fade();
    _start_fade(1.0, 0.0, false);
}

void StageTransition::reset_to_safe_state() {
    _stop_fade();
    _is_active = false;
    _set_alpha(0.0);
    _fade->set_visible(false);
}

void StageTransition::on_input(InputEvent& event) {
    if (_is_active) event.consume();
}

void StageTransition::on_unhandled_input(InputEvent& event) {
    if (_is_active) event.consume();
}

void StageTransition::_stop_fade() {
    if (Tween* t = _running.get()) t->kill();
    _running = {};
}

void StageTransition::_set_alpha(double alpha) { _fade->set_color(Color::black().with_alpha(float(alpha))); }

void StageTransition::_start_fade(double from, double to, bool fading_out) {
    _set_alpha(from);
    _fade->set_visible(true);
    Tween* t = Tween::create(*this, from, to, HALF_DURATION_SECONDS, [this](double a) { _set_alpha(a); });
    if (!t) return;
    t->set_runs_while_held(true);
    t->finished.connect(this, [this, fading_out] { _on_fade_finished(fading_out); });
    _running = t;
}

void StageTransition::_on_fade_finished(bool fading_out) {
    // State is settled before either signal goes out, so a listener may start the next fade at
    // once; settling it after the emit would wipe the new fade's handle or active flag.
    _running = {};
    if (fading_out) {
        faded_out.emit();
        return;
    }
    _fade->set_visible(false);
    _is_active = false;
    faded_in.emit();
}

}  // namespace kel
