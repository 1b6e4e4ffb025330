/*
 * Computes eased progress and carries a tween from creation to its end. create_progress applies
 * progress 0, then hands ownership to the tree's TweenRunner, which advances the tween on later
 * frames and erases it once _done is set.
 */
#include "engine/core/tween.h"

#include <algorithm>

#include "engine/core/contract.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tick_time.h"
#include "engine/core/tween_runner.h"

namespace kel {

// The two halves of QUAD_IN_OUT meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
double ease_progress(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::LINEAR:
            return t;
        case Ease::QUAD_IN:
            return t * t;
        case Ease::QUAD_OUT:
            return t * (2.0 - t);
        case Ease::QUAD_IN_OUT:
            return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    }
    return t;
}

Tween::Tween(Node& owner, double duration, Apply apply, Ease ease)
    : _owner(owner.object_id()), _duration(std::max(0.0, duration)), _apply(std::move(apply)), _ease(ease) {}

Tween* Tween::create_progress(Node& owner, double duration, Apply apply, Ease ease) {
    if (!contract_check(owner.in_tree(), "A tween needs an owner in the scene tree")) return nullptr;
    auto tween = std::make_unique<Tween>(owner, duration, std::move(apply), ease);
    // The runner skips the tween while frame_count() still equals this mark.
    tween->_born_frame = owner.tree()->frame_count();
    tween->_apply(0.0);  // the start value holds from now on
    return owner.tree()->ext<TweenRunner>().add(std::move(tween));
}

void Tween::kill() { _done = true; }

bool Tween::_advance(double delta) {
    if (_done) return false;
    _elapsed += delta;
    const bool end = time_reached(_elapsed, _duration);
    _apply(end ? 1.0 : ease_progress(_ease, _elapsed / _duration));
    // The setter may have called kill(), so _done is tested again. It is set before the emit, so
    // handlers already see is_running() as false.
    if (end && !_done) {
        _done = true;
        finished.emit();
    }
    return !_done;
}

}  // namespace kel
