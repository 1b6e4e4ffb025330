/*
 * Translates between key codes and their text names through one table, which both directions scan
 * from the top. The first match wins, so the order of entries decides which name a code gets. A
 * miss in either direction gives the unknown value instead of an error.
 */
#include "engine/input/key.h"

#include <utility>

namespace kel {

namespace {

// A key added to the enum needs an entry here too, or key_name answers "Unknown" for it and no
// name leads to it.
constexpr std::pair<Key, std::string_view> NAMES[] = {
    {Key::UNKNOWN, "Unknown"},
    {Key::A, "A"},
    {Key::B, "B"},
    {Key::C, "C"},
    {Key::D, "D"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::G, "G"},
    {Key::H, "H"},
    {Key::I, "I"},
    {Key::J, "J"},
    {Key::K, "K"},
    {Key::L, "L"},
    {Key::M, "M"},
    {Key::N, "N"},
    {Key::O, "O"},
    {Key::P, "P"},
    {Key::Q, "Q"},
    {Key::R, "R"},
    {Key::S, "S"},
    {Key::T, "T"},
    {Key::U, "U"},
    {Key::V, "V"},
    {Key::W, "W"},
    {Key::X, "X"},
    {Key::Y, "Y"},
    {Key::Z, "Z"},
    {Key::NUM_0, "0"},
    {Key::NUM_1, "1"},
    {Key::NUM_2, "2"},
    {Key::NUM_3, "3"},
    {Key::NUM_4, "4"},
    {Key::NUM_5, "5"},
    {Key::NUM_6, "6"},
    {Key::NUM_7, "7"},
    {Key::NUM_8, "8"},
    {Key::NUM_9, "9"},
    {Key::LEFT, "Left"},
    {Key::RIGHT, "Right"},
    {Key::UP, "Up"},
    {Key::DOWN, "Down"},
    {Key::SPACE, "Space"},
    {Key::ENTER, "Enter"},
    {Key::ESCAPE, "Escape"},
    {Key::TAB, "Tab"},
    {Key::BACKSPACE, "Backspace"},
    {Key::SHIFT, "Shift"},
    {Key::CTRL, "Ctrl"},
    {Key::ALT, "Alt"},
    {Key::F1, "F1"},
    {Key::F2, "F2"},
    {Key::F3, "F3"},
    {Key::F4, "F4"},
    {Key::F5, "F5"},
    {Key::F6, "F6"},
    {Key::F7, "F7"},
    {Key::F8, "F8"},
    {Key::F9, "F9"},
    {Key::F10, "F10"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
    // Aliases accepted by key_from_name only (key_name finds the first entry of a key).
    {Key::ENTER, "Return"},
    {Key::ESCAPE, "Esc"},
    {Key::CTRL, "Control"},
};

}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view key_name(Key key) {
    for (const auto& [k, n] : NAMES)
        if (k == key) return n;
    return "Unknown";
}

// The comparison is exact, including case: "Esc" and "Escape" both give ESCAPE, but "esc" gives
// UNKNOWN. The name "Unknown" gives UNKNOWN as well, so a caller cannot tell it from a miss.
Key key_from_name(std::string_view name) {
    for (const auto& [k, n] : NAMES)
        if (n == name) return k;
    return Key::UNKNOWN;
}

}  // namespace kel
