#pragma once
// AnimationSet: named animations, each with a rate in frames per second, a loop flag and ordered
// frames (atlas regions, each shown for one frame period). Held by shared_ptr and shared by many
// sprites. A fresh set is empty (no default animation).
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/atlas_region.h"

namespace kel {

class AnimationSet {
public:
    struct Animation {
        std::string name;
        double fps = 5.0;
        bool loop = true;
        std::vector<AtlasRegion> frames;
    };

    // Adds an empty animation; answers false (changing nothing) when the name is taken.
    bool add_animation(std::string_view name, double fps = 5.0, bool loop = true);
    bool has_animation(std::string_view name) const { return find(name) != nullptr; }
    bool remove_animation(std::string_view name);
    void clear() { _animations.clear(); }
    // Appends a frame; false when the animation is absent.
    bool add_frame(std::string_view name, AtlasRegion frame);
    // Appends count frames of cell_size laid left to right from x 0, y 0 (one-row strips).
    bool add_strip_frames(std::string_view name, const std::shared_ptr<Texture>& strip, Vector2 cell_size,
                          int count);

    int frame_count(std::string_view name) const;                      // 0 when absent
    const AtlasRegion* frame(std::string_view name, int index) const;  // null when out of range
    double fps(std::string_view name) const;                           // 0 when absent
    bool loops(std::string_view name) const;                           // false when absent
    void set_fps(std::string_view name, double fps);
    void set_loop(std::string_view name, bool loop);

    const Animation* find(std::string_view name) const;
    std::vector<std::string> animation_names() const;  // in the order added
    size_t animation_count() const { return _animations.size(); }

private:
    Animation* _find(std::string_view name);
    std::vector<Animation> _animations;
};

}  // namespace kel
