#pragma once
// StageTransition: the black fade drawn over everything while CampaignFlow changes scenes.
//
// A canvas layer at LAYER (above the HUD and the completion banner) holding one full-screen black
// rectangle "Fade". It keeps running while the game is held, and its fades do too.
//   fade_out()  alpha 0 -> 1 over HALF_DURATION_SECONDS; faded_out when the screen is black
//   fade_in()   alpha 1 -> 0 over HALF_DURATION_SECONDS; then hidden, inactive, faded_in
//   reset_to_safe_state()  stops any fade and clears the overlay at once (no signal)
// A new fade kills the running one silently, so only the last fade started ever signals.
//
// Input: while active the overlay consumes every event in the general stage and in the unhandled
// stage. It sits under CampaignFlow, before the current scene in tree order, and the general stage
// visits nodes in reverse pre-order, so the scene's touch layers still see each event first (a touch
// lift releases their buttons) while widgets and unhandled handlers never get it.
#include <string>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/render/canvas_layer.h"

namespace kel {

class ColorRect;
class Tween;

class StageTransition : public CanvasLayer {
public:
    static constexpr double HALF_DURATION_SECONDS = 0.25;
    static constexpr int LAYER = 1000;
    static constexpr const char* GROUP = "stage_transition_overlay";
    static constexpr const char* FADE_NAME = "Fade";

    explicit StageTransition(std::string name = "StageTransition");

    void fade_out();
    void fade_in();
    void reset_to_safe_state();

    // True from the start of a fade-out to the end of the following fade-in.
    bool is_active() const { return _is_active; }
    // A fade is animating now.
    bool is_fading() const;
    ColorRect* fade_rect() const { return _fade; }
    double fade_alpha() const;

    Signal<> faded_out;  // the screen is black
    Signal<> faded_in;   // the screen is clear again

    void on_input(InputEvent& event) override;
    void on_unhandled_input(InputEvent& event) override;

private:
    void _stop_fade();
    void _set_alpha(double alpha);
    void _start_fade(double from, double to, bool fading_out);
    void _on_fade_finished(bool fading_out);

    ColorRect* _fade = nullptr;
    Handle<Tween> _running;
    bool _is_active = false;
};

}  // namespace kel
