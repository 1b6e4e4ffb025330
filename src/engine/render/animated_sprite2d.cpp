/*
 * Steps through the frames of a named animation and draws the current one. play() and the setters
 * choose the animation and frame, on_frame() turns elapsed time into frame steps, and on_draw()
 * hands the chosen region to the canvas. The set is shared and can change under the sprite, so it
 * is searched by name on each use instead of keeping a pointer into it. Changes to the picture
 * call request_redraw().
 */
#include "engine/render/animated_sprite2d.h"

#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/render/canvas.h"
#include "engine/render/sprite2d.h"

namespace kel {

int AnimatedSprite2D::_count() const { return _set ? _set->frame_count(_animation) : 0; }

void AnimatedSprite2D::set_animation_set(std::shared_ptr<AnimationSet> set) {
    _set = std::move(set);
    // If the new set also has the current name, the name and the playing state survive and
    // playback goes on from frame 0.
    if (!_set || !_set->has_animation(_animation)) {
        _animation.clear();
        _playing = false;
    }
    _frame = 0;
    _progress = 0.0;
    _finished = false;
    request_redraw();
}

void AnimatedSprite2D::play(std::string_view name) {
    // An owned copy, still valid if name is a view into _animation, which is assigned below.
    const std::string wanted = name.empty() ? _animation : std::string(name);
    if (!contract_check(_set && _set->has_animation(wanted),
                        strf("AnimatedSprite2D has no animation '%s'", wanted.c_str())))
        return;
    if (wanted == _animation) {
        // The running animation runs on; a paused one resumes; a finished one-shot starts again.
        if (_finished) {
            _frame = 0;
            _progress = 0.0;
            _finished = false;
            request_redraw();
        }
        _playing = true;
        return;
    }
    _animation = wanted;
    _frame = 0;
    _progress = 0.0;
    _finished = false;
    _playing = true;
    request_redraw();
}

void AnimatedSprite2D::pause() { _playing = false; }

void AnimatedSprite2D::stop() {
    _playing = false;
    _frame = 0;
    _progress = 0.0;
    _finished = false;
    request_redraw();
}

void AnimatedSprite2D::set_animation(std::string_view name) {
    if (!contract_check(_set && _set->has_animation(name),
                        strf("AnimatedSprite2D has no animation '%s'", std::string(name).c_str())))
        return;
    // Selecting the current animation again keeps its frame, progress and finished state.
    if (name == _animation) return;
    _animation = std::string(name);
    _frame = 0;
    _progress = 0.0;
    _finished = false;
    request_redraw();
}

void AnimatedSprite2D::set_frame(int index) {
    const int n = _count();
    const int clamped = n == 0 ? 0 : (index < 0 ? 0 : (index >= n ? n - 1 : index));
    _progress = 0.0;
    // Clearing this makes a later play() go on from the chosen frame instead of restarting at 0.
    _finished = false;
    if (clamped != _frame) {
        _frame = clamped;
        request_redraw();
    }
}

void AnimatedSprite2D::set_centered(bool c) {
    _centered = c;
    request_redraw();
}

void AnimatedSprite2D::set_offset(Vector2 o) {
    _offset = o;
    request_redraw();
}

void AnimatedSprite2D::set_mirror_x(bool m) {
    _mirror_x = m;
    request_redraw();
}

const AtlasRegion* AnimatedSprite2D::current_frame() const {
    if (!_set) return nullptr;
    return _set->frame(_animation, _frame);
}

void AnimatedSprite2D::on_frame(double delta) {
    if (!_playing || !_set) return;
    const AnimationSet::Animation* anim = _set->find(_animation);
    if (!anim) return;
    const int n = int(anim->frames.size());
    const double rate = anim->fps * _play_speed;
    // Written as negated comparisons so NaN is refused too. A negative speed holds the frame; it
    // does not play backwards.
    if (n == 0 || !(rate > 0.0) || !(delta > 0.0)) return;
    // Progress counts in frames: at 12 fps and speed 1, a delta of 0.25 s adds 3.0, so one call
    // can advance three frames.
    _progress += delta * rate;
    const int before = _frame;
    // Each frame lasts one period (relative duration 1); a period the exact sums of the frame times
    // complete is complete, so 12 frames a second at 60 game frames a second turn every 5th.
    while (amount_reached(_progress, 1.0, rate)) {
        if (_frame + 1 < n) {
            ++_frame;
            // Subtracting one period instead of zeroing carries the leftover time into the next
            // frame.
            _progress -= 1.0;
        } else if (anim->loop) {
            _frame = 0;
            _progress -= 1.0;
        } else {
            // Time beyond the end is dropped, leaving the last frame fully shown.
            _progress = 1.0;
            _playing = false;
            _finished = true;
            if (_frame != before) request_redraw();
            // Emitted after the state is settled and followed by a return, so a handler may call
            // play() without this loop overwriting its choice.
            animation_finished.emit();
            return;
        }
    }
    if (_frame != before) request_redraw();
}

void AnimatedSprite2D::on_draw(Canvas& canvas) {
    const AtlasRegion* f = current_frame();
    if (!f || !f->is_valid()) return;
    canvas.draw_texture_region(*f, Sprite2D::picture_rect(f->size(), _centered, _offset), Color::white(),
                               _mirror_x);
}

bool AnimatedSprite2D::set_prop(std::string_view name, const Value& value) {
    // The setters return void; the comma expression runs one and then answers true. A known name
    // with the wrong kind of value falls through to Node2D.
    if (name == "centered" && value.is_bool()) return set_centered(value.as_bool()), true;
    if (name == "mirror_x" && value.is_bool()) return set_mirror_x(value.as_bool()), true;
    if (name == "offset" && value.kind() == Value::Kind::VECTOR2) return set_offset(value.as_vector2()), true;
    if (name == "play_speed" && value.is_number()) return set_play_speed(value.as_real()), true;
    return Node2D::set_prop(name, value);
}

}  // namespace kel
