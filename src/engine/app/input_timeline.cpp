/*
 * Turns a text script into input events and plays them into a running tree by tick number. Parsing
 * checks each line and hands its event to add(), which keeps the pending ones in tick order.
 * Action names are checked separately against an Input, since parsing has none at hand. Feeding
 * then moves a cursor, _next, forward through the list, so an event is delivered once.
 */
#include "engine/app/input_timeline.h"

#include <algorithm>
#include <sstream>

#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input.h"
#include "engine/input/key.h"
#include "engine/io/bounded_read.h"

namespace kel {

bool InputTimeline::parse(std::string_view text, std::string* error) {
    std::istringstream in{std::string(text)};
    std::string line;
    int line_no = 0;
    // Writes the reason only when the caller passed a string, and returns false so that a failing
    // branch can return it directly. Events from earlier lines stay in the list.
    auto fail = [&](const char* why) {
        if (error) *error = strf("line %d: %s", line_no, why);
        return false;
    };
    while (std::getline(in, line)) {
        ++line_no;
        // Cut before parsing, so a line holding only a remark counts as blank; line_no has already
        // advanced, which keeps reported numbers true to the text.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        Event e;
        long long tick = -1;
        if (!(ls >> tick)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            return fail("expected a tick number");
        }
        if (tick < 0) return fail("tick must not be negative");
        e.tick = uint64_t(tick);
        if (!(ls >> e.kind)) return fail("expected an event kind");
        if (e.kind == "press" || e.kind == "release") {
            if (!(ls >> e.name)) return fail("expected an action name");
            e.down = e.kind == "press";
            // The strength is optional: "12 press jump 0.4" gives 0.4 and "12 press jump" gives
            // 1.0. A failed read may leave 0 behind, hence the explicit value.
            if (e.down && !(ls >> e.strength)) e.strength = 1.0;
            if (!e.down) e.strength = 0.0;
        } else if (e.kind == "key") {
            std::string state;
            if (!(ls >> e.name >> state) || (state != "down" && state != "up"))
                return fail("expected: key NAME down|up");
            if (key_from_name(e.name) == Key::UNKNOWN) return fail("unknown key name");
            e.down = state == "down";
        } else if (e.kind == "touch_down" || e.kind == "touch_move" || e.kind == "touch_up") {
            if (!(ls >> e.index >> e.position.x >> e.position.y)) return fail("expected: INDEX X Y");
        } else if (e.kind == "notice") {
            if (!(ls >> e.name)) return fail("expected a notice name");
            if (e.name != "focus_lost" && e.name != "focus_regained" && e.name != "app_paused" &&
                e.name != "app_resumed")
                return fail("unknown notice");
        } else {
            return fail("unknown event kind");
        }
        e.line = line_no;
        add(std::move(e));
    }
    return true;
}

bool InputTimeline::check_actions(const Input& input, std::string* error) const {
    for (const Event& e : _events) {
        if ((e.kind == "press" || e.kind == "release") && !input.defines(e.name)) {
            if (error) *error = strf("line %d: unknown action '%s'", e.line, e.name.c_str());
            return false;
        }
    }
    return true;
}

bool InputTimeline::load_file(const std::string& file_path, std::string* error) {
    std::string text, problem;
    if (read_file_bounded(file_path, INPUT_TIMELINE_MAX_BYTES, text, &problem) != Error::OK) {
        // The bare word "missing" says nothing about which file, so it is replaced by a message
        // with the path; other problems pass through unchanged.
        if (error) *error = problem == "missing" ? "cannot open " + file_path : problem;
        return false;
    }
    return parse(text, error);
}

void InputTimeline::add(Event e) {
    // The search starts at _next, so an event for a tick already played lands at the front of the
    // pending ones and goes out on the next feed. upper_bound keeps equal ticks in the order
    // added: with 5, 9, 9 pending, a new 9 goes last.
    auto at = std::upper_bound(_events.begin() + std::ptrdiff_t(_next), _events.end(), e.tick,
                               [](uint64_t t, const Event& x) { return t < x.tick; });
    _events.insert(at, std::move(e));
}

void InputTimeline::feed_until(SceneTree& tree, uint64_t tick) {
    Input& input = tree.ext<Input>();
    // Takes everything due, not just this tick's events, so skipped ticks lose nothing: with 3, 10
    // and 12 pending, tick 10 delivers two and leaves the cursor on 12.
    while (_next < _events.size() && _events[_next].tick <= tick) {
        const Event& e = _events[_next++];
        if (e.kind == "press" || e.kind == "release") {
            input.inject(e.name, e.down, e.strength);
        } else if (e.kind == "key") {
            input.push_event(InputEvent::key(key_from_name(e.name), e.down));
        } else if (e.kind == "touch_down" || e.kind == "touch_up") {
            input.push_event(InputEvent::touch(e.index, e.kind == "touch_down", e.position));
        } else if (e.kind == "touch_move") {
            input.push_event(InputEvent::drag(e.index, e.position));
        } else if (e.kind == "notice") {
            // parse() lets only four notice names through, so the last branch needs no test of its
            // own.
            Notice n = e.name == "focus_lost"       ? Notice::FOCUS_LOST
                       : e.name == "focus_regained" ? Notice::FOCUS_REGAINED
                       : e.name == "app_paused"     ? Notice::APP_PAUSED
                                                    : Notice::APP_RESUMED;
            tree.send_notice(n);
        }
    }
}

}  // namespace kel
