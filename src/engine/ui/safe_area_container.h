#pragma once
// SafeAreaContainer: a full-screen box whose offsets follow the display's safe insets, so that the
// widgets placed inside it by hand keep clear of notches and rounded corners. Off mobile devices
// the insets are zero. It never takes pointer input itself.
#include <array>

#include "engine/ui/control.h"

namespace kel {

class SafeAreaContainer : public Control {
public:
    explicit SafeAreaContainer(std::string name = "");

    // Left, top, right, bottom insets in logical pixels for a logical screen of this size: the OS's
    // safe area seen from the window, scaled per axis; all zero off mobile or for an empty size.
    static std::array<float, 4> logical_insets(Vector2 logical_size);

    // Re-reads the insets (also on entering the tree and on every screen resize).
    void refresh();
    const std::array<float, 4>& insets() const { return _insets; }
    std::string_view theme_kind() const override { return "SafeAreaContainer"; }
    void _on_enter_tree() override;

private:
    void _on_screen_resized() { refresh(); }
    std::array<float, 4> _insets{0, 0, 0, 0};
};

}  // namespace kel
