#pragma once
// Tween: one property driven from a start to an end value over a duration.
//
//   Handle<Tween> fade = Tween::create(*rect, 0.0, 1.0, 0.25, [rect](double a) { rect->set_alpha(a); });
//   fade->set_runs_while_held(true);
//   fade->finished.connect(this, &Overlay::_on_faded);
//
// - The start value is applied at creation; the first advance comes in the frame pass of the next
//   frame (a tween made during a frame never moves in that frame), at FrameStage::AFTER_FRAME_PASS.
// - The tween belongs to its owner node: it ends silently when the owner is freed or leaves the
//   tree, and it advances only while the owner can run, unless set to run while the tree is held.
// - finished is emitted once, after the end value is applied; kill() ends it silently.
// - Finished and killed tweens are destroyed by the runner; hold them by Handle, never by pointer.
#include <functional>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace kel {

class Node;

enum class Ease { LINEAR, QUAD_IN, QUAD_OUT, QUAD_IN_OUT };

// Eased progress of t in 0..1.
double ease_progress(Ease ease, double t);

class Tween : public Object {
public:
    // The setter receives the eased progress 0..1.
    using Apply = std::function<void(double progress)>;

    // Makes and registers a tween; the owner must be in a tree. Answers null (after a contract
    // check) otherwise.
    static Tween* create_progress(Node& owner, double duration, Apply apply, Ease ease = Ease::LINEAR);
    template <class T, class Setter>
    static Tween* create(Node& owner, T from, T to, double duration, Setter setter,
                         Ease ease = Ease::LINEAR) {
        return create_progress(
            owner, duration, [from, to, setter](double p) { setter(lerp_value(from, to, p)); }, ease);
    }

    Tween(Node& owner, double duration, Apply apply, Ease ease);

    void set_runs_while_held(bool on) { _runs_while_held = on; }
    bool runs_while_held() const { return _runs_while_held; }
    // Ends the tween without finished.
    void kill();
    bool is_running() const { return !_done; }
    double elapsed() const { return _elapsed; }
    double duration() const { return _duration; }
    ObjectId owner_id() const { return _owner; }

    Signal<> finished;

    // Runner side: advances by delta; answers false once the tween is over.
    bool _advance(double delta);
    uint64_t _born_frame = 0;

    static double lerp_value(double a, double b, double p) { return a + (b - a) * p; }
    static float lerp_value(float a, float b, double p) { return float(a + (b - a) * p); }
    static Vector2 lerp_value(Vector2 a, Vector2 b, double p) {
        return {lerp_value(a.x, b.x, p), lerp_value(a.y, b.y, p)};
    }
    static Color lerp_value(Color a, Color b, double p) {
        return {lerp_value(a.r, b.r, p), lerp_value(a.g, b.g, p), lerp_value(a.b, b.b, p),
                lerp_value(a.a, b.a, p)};
    }

private:
    ObjectId _owner;
    double _duration;
    double _elapsed = 0.0;
    Apply _apply;
    Ease _ease;
    bool _runs_while_held = false;
    bool _done = false;
};

}  // namespace kel
