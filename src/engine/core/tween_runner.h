#pragma once
// TweenRunner: the tree extension that owns the running tweens and advances them after the frame
// pass (FrameStage::AFTER_FRAME_PASS).
#include <memory>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"

namespace kel {

class TweenRunner : public TreeExtension {
public:
    explicit TweenRunner(SceneTree& tree) : _tree(tree) {}

    Tween* add(std::unique_ptr<Tween> tween);
    size_t running_count() const;
    void on_stage(FrameStage stage, double delta) override;

private:
    SceneTree& _tree;
    std::vector<std::unique_ptr<Tween>> _tweens;
};

}  // namespace kel
