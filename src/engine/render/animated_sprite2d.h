#pragma once
// AnimatedSprite2D: plays one animation of a shared AnimationSet at a time, advancing in the frame
// pass from the frame delta (fps x play_speed frames per second; 0 freezes).
//  - play(name): starts name from frame 0; on the running animation it runs on; on a paused one it
//    resumes; on a non-looping animation that has finished it restarts.
//  - A non-looping animation stops on its last frame and emits animation_finished once.
//  - set_frame(i) clamps into the animation's frames; an empty animation draws nothing.
// Placement is Sprite2D's: centered or top-left, offset, mirror_x mirrors the picture only.
#include <memory>
#include <string>

#include "engine/core/node2d.h"
#include "engine/core/signal.h"
#include "engine/render/animation_set.h"

namespace kel {

class AnimatedSprite2D : public Node2D {
public:
    using Node2D::Node2D;

    void set_animation_set(std::shared_ptr<AnimationSet> set);
    const std::shared_ptr<AnimationSet>& animation_set() const { return _set; }

    // Empty name: the current animation. An unknown name is a broken contract.
    void play(std::string_view name = "");
    void pause();  // keeps frame and progress
    void stop();   // back to frame 0
    bool is_playing() const { return _playing; }
    // Selects an animation at frame 0 without starting or stopping playback.
    void set_animation(std::string_view name);
    const std::string& animation() const { return _animation; }
    int frame() const { return _frame; }
    void set_frame(int index);
    // Fraction of the current frame already shown, 0..1.
    double frame_progress() const { return _progress; }
    double play_speed() const { return _play_speed; }
    void set_play_speed(double s) { _play_speed = s; }

    bool centered() const { return _centered; }
    void set_centered(bool c);
    Vector2 offset() const { return _offset; }
    void set_offset(Vector2 o);
    bool mirror_x() const { return _mirror_x; }
    void set_mirror_x(bool m);

    // The region shown now; null when there is nothing to draw.
    const AtlasRegion* current_frame() const;

    Signal<> animation_finished;

    void on_frame(double delta) override;
    void on_draw(Canvas& canvas) override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    int _count() const;
    std::shared_ptr<AnimationSet> _set;
    std::string _animation;
    int _frame = 0;
    double _progress = 0.0;
    double _play_speed = 1.0;
    bool _playing = false;
    bool _finished = false;
    bool _centered = true;
    Vector2 _offset;
    bool _mirror_x = false;
};

}  // namespace kel
