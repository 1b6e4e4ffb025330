#pragma once
// Keyboard key codes of the engine. The SDL translator maps SDL keycodes onto these, so game code
// and tests never see SDL.
#include <string_view>

namespace kel {

// clang-format off
enum class Key {
    UNKNOWN = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    NUM_0, NUM_1, NUM_2, NUM_3, NUM_4, NUM_5, NUM_6, NUM_7, NUM_8, NUM_9,
    LEFT, RIGHT, UP, DOWN,
    SPACE, ENTER, ESCAPE, TAB, BACKSPACE,
    SHIFT, CTRL, ALT,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

// "A", "Left", "Space", "F12"...; "Unknown" for UNKNOWN.
std::string_view key_name(Key key);
// The key of a name given by key_name(); UNKNOWN when there is none.
Key key_from_name(std::string_view name);

}  // namespace kel
