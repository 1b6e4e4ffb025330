#pragma once
// InputTimeline: scripted input by physics tick, for the headless driver and end-to-end tests.
//
// Text format, one event a line ('#' starts a comment):
//   <tick> press <action> [strength]      an injected action press (strength 1 by default)
//   <tick> release <action>
//   <tick> key <name> down|up             a key event (names as key_name() gives them: "F12")
//   <tick> touch_down <index> <x> <y>     logical screen pixels
//   <tick> touch_move <index> <x> <y>
//   <tick> touch_up <index> <x> <y>
//   <tick> notice focus_lost|focus_regained|app_paused|app_resumed
// An event at tick N is fed just before the frame whose fixed tick is the N-th (ticks count from
// 0), so "0 press jump" is seen by the very first tick.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"

namespace kel {

class Input;
class SceneTree;

class InputTimeline {
public:
    struct Event {
        uint64_t tick = 0;
        std::string kind;   // press, release, key, touch_down, touch_move, touch_up, notice
        std::string name;   // action, key name or notice name
        bool down = false;  // key
        double strength = 1.0;
        int index = 0;
        Vector2 position;
        int line = 0;  // the line of the text it came from (0 when added in code)
    };

    // Parses the text; on a bad line answers false with "line N: why" in error.
    bool parse(std::string_view text, std::string* error);
    // A regular file of at most INPUT_TIMELINE_MAX_BYTES; a folder, a FIFO or a larger file is
    // refused with why.
    bool load_file(const std::string& file_path, std::string* error);
    // Whether every pressed or released action is one the input map defines; else false with
    // "line N: unknown action 'NAME'" for the first that is not. Check before running: an unknown
    // action would break the input's contract mid-run.
    bool check_actions(const Input& input, std::string* error) const;
    void add(Event e);

    // Feeds every event due at or before the given tick that was not fed yet.
    void feed_until(SceneTree& tree, uint64_t tick);
    bool done() const { return _next >= _events.size(); }
    const std::vector<Event>& events() const { return _events; }

private:
    std::vector<Event> _events;  // kept sorted by tick, stable
    size_t _next = 0;
};

}  // namespace kel
