/*
 * Stores named animations in a vector and finds them by linear search. The name-based methods go
 * through find() or its mutable twin _find(), and an absent name gives false, 0, null or no change
 * instead of an error. Pointers handed out lead into the vectors, so adding or removing animations
 * or frames can invalidate them.
 */
#include "engine/render/animation_set.h"

namespace kel {

const AnimationSet::Animation* AnimationSet::find(std::string_view name) const {
    for (auto& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

AnimationSet::Animation* AnimationSet::_find(std::string_view name) {
    // Shares the const search; the cast is legal because this overload runs on a non-const set.
    return const_cast<Animation*>(static_cast<const AnimationSet*>(this)->find(name));
}

bool AnimationSet::add_animation(std::string_view name, double fps, bool loop) {
    // Refusing duplicates keeps names unique, so the first match in find() is the sole one.
    if (has_animation(name)) return false;
    _animations.push_back(Animation{std::string(name), fps, loop, {}});
    return true;
}

bool AnimationSet::remove_animation(std::string_view name) {
    // erase_if returns how many were removed, so an absent name gives false.
    return std::erase_if(_animations, [&](const Animation& a) { return a.name == name; }) > 0;
}

bool AnimationSet::add_frame(std::string_view name, AtlasRegion frame) {
    Animation* a = _find(name);
    if (!a) return false;
    a->frames.push_back(std::move(frame));
    return true;
}

bool AnimationSet::add_strip_frames(std::string_view name, const std::shared_ptr<Texture>& strip,
                                    Vector2 cell_size, int count) {
    Animation* a = _find(name);
    if (!a) return false;
    // With 32 px wide cells and count 3 the regions start at x 0, 32 and 64, all sharing the strip
    // texture. A count of 0 or less adds nothing and still answers true.
    for (int i = 0; i < count; ++i)
        a->frames.emplace_back(strip, Rect2(cell_size.x * float(i), 0.0f, cell_size.x, cell_size.y));
    return true;
}

int AnimationSet::frame_count(std::string_view name) const {
    const Animation* a = find(name);
    return a ? int(a->frames.size()) : 0;
}

const AtlasRegion* AnimationSet::frame(std::string_view name, int index) const {
    const Animation* a = find(name);
    if (!a || index < 0 || index >= int(a->frames.size())) return nullptr;
    return &a->frames[size_t(index)];
}

double AnimationSet::fps(std::string_view name) const {
    const Animation* a = find(name);
    return a ? a->fps : 0.0;
}

bool AnimationSet::loops(std::string_view name) const {
    const Animation* a = find(name);
    return a && a->loop;
}

void AnimationSet::set_fps(std::string_view name, double fps) {
    if (Animation* a = _find(name)) a->fps = fps;
}

void AnimationSet::set_loop(std::string_view name, bool loop) {
    if (Animation* a = _find(name)) a->loop = loop;
}

std::vector<std::string> AnimationSet::animation_names() const {
    std::vector<std::string> out;
    for (auto& a : _animations) out.push_back(a.name);
    return out;
}

}  // namespace kel
