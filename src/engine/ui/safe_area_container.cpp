/*
 * Turns the system's safe area into four logical insets and applies them as offsets from the
 * parent's edges. refresh() does the whole update; it runs on entering the tree and then whenever
 * Gui emits screen_resized.
 */
#include "engine/ui/safe_area_container.h"

#include <algorithm>

#include "engine/os/os.h"
#include "engine/ui/gui.h"

namespace kel {

SafeAreaContainer::SafeAreaContainer(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::IGNORE);
    set_anchors(0, 0, 1, 1);
}

std::array<float, 4> SafeAreaContainer::logical_insets(Vector2 logical) {
    const OS& os = OS::get();
    if (!os.is_mobile() || logical.x <= 0 || logical.y <= 0) return {0, 0, 0, 0};
    const Vector2 win = os.window_size().to_float();
    if (win.x <= 0 || win.y <= 0) return {0, 0, 0, 0};
    const Rect2 area = os.safe_area();
    const Vector2 at = os.window_position().to_float();
    // The subtraction moves the safe area into window coordinates, and the clamp keeps each edge
    // within the window.
    const float left = std::clamp(area.left() - at.x, 0.0f, win.x);
    const float top = std::clamp(area.top() - at.y, 0.0f, win.y);
    const float right = std::clamp(area.right() - at.x, 0.0f, win.x);
    const float bottom = std::clamp(area.bottom() - at.y, 0.0f, win.y);
    // Window pixels per logical pixel: a window 1200 wide for a logical 600 gives 2, so a safe
    // left edge at 80 becomes an inset of 40.
    const float sx = win.x / logical.x, sy = win.y / logical.y;
    return {left / sx, top / sy, std::max(0.0f, (win.x - right) / sx), std::max(0.0f, (win.y - bottom) / sy)};
}

void SafeAreaContainer::refresh() {
    _insets = logical_insets(parent_area_size());
    set_anchors(0, 0, 1, 1);
    // Right and bottom are negated because those offsets start at the far edges and must point
    // inward.
    set_offsets(_insets[SIDE_LEFT], _insets[SIDE_TOP], -_insets[SIDE_RIGHT], -_insets[SIDE_BOTTOM]);
}

void SafeAreaContainer::_on_enter_tree() {
    Control::_on_enter_tree();
    Gui& gui = tree()->ext<Gui>();
    // Entering the tree again must not add a second connection.
    if (!gui.screen_resized.is_connected(this, &SafeAreaContainer::_on_screen_resized))
        gui.screen_resized.connect(this, &SafeAreaContainer::_on_screen_resized);
    refresh();
}

}  // namespace kel
