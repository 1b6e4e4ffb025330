#include "engine/core/tween_runner.h"

#include <algorithm>

#include "engine/core/node.h"

namespace kel {

Tween* TweenRunner::add(std::unique_ptr<Tween> tween) {
    _tweens.push_back(std::move(tween));
    return _tweens.back().get();
}

size_t TweenRunner::running_count() const {
    return size_t(std::count_if(_tweens.begin(), _tweens.end(), [](auto& t) { return t->is_running(); }));
}

void TweenRunner::on_stage(FrameStage stage, double delta) {
    if (stage != FrameStage::AFTER_FRAME_PASS) return;
    // By index: a finished handler may start new tweens, which wait for the next frame anyway.
    const size_t n = _tweens.size();
    for (size_t i = 0; i < n; ++i) {
        Tween* t = _tweens[i].get();
        if (!t->is_running()) continue;
        auto* owner = static_cast<Node*>(Object::from_id(t->owner_id()));
        if (!owner || owner->tree() != &_tree || owner->is_freeing()) {
            t->kill();  // dies with its owner, silently
            continue;
        }
        if (t->_born_frame == _tree.frame_count()) continue;
        if (!t->runs_while_held() && !owner->can_run()) continue;
        t->_advance(delta);
    }
    std::erase_if(_tweens, [](const std::unique_ptr<Tween>& t) { return !t->is_running(); });
}

}  // namespace kel
