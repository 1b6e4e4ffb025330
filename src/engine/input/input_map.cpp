/*
 * Keeps a table from action name to dead zone and key list, and answers questions in both
 * directions: what an action holds, and which actions a key drives. Both ways of filling it, the
 * built-in bindings and the project data, go through add_action and bind_key. The lookups are
 * const and never create an entry. The table is sorted by name, while each key list keeps the
 * order of binding.
 */
#include "engine/input/input_map.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel {

InputMap InputMap::default_map() {
    InputMap m;
    const auto bind = [&m](std::string_view action, std::initializer_list<Key> keys) {
        m.add_action(action);
        for (Key k : keys) m.bind_key(action, k);
    };
    bind("move_left", {Key::LEFT, Key::A});
    bind("move_right", {Key::RIGHT, Key::D});
    bind("duck", {Key::DOWN, Key::S});
    bind("jump", {Key::SPACE, Key::K});
    bind("attack", {Key::J, Key::X});
    bind("lane_up", {Key::UP, Key::W});
    bind("lane_down", {Key::DOWN, Key::S});
    bind("runner_jump", {Key::SPACE, Key::K});
    bind("runner_shoot", {Key::L});
    bind("ui_accept", {Key::ENTER});
    bind("restart", {Key::R});
    return m;
}

void InputMap::load(const Dict& actions) {
    for (const auto& [name, binding] : actions) {
        // Without this erase, add_action would keep the old key list and the new keys would be
        // merged into it. An entry without "keys" therefore ends up defined but bound to nothing.
        erase_action(name);
        add_action(name, binding.as_dict().get("deadzone", Value(0.0)).as_real(0.0));
        for (const Value& k : binding.as_dict().get("keys", Value(List{})).as_list()) {
            const Key key = key_from_name(k.as_text());
            if (key == Key::UNKNOWN) {
                log_warning(
                    strf("Input map: unknown key \"%s\" for action %s", k.as_text().c_str(), name.c_str()));
                continue;
            }
            bind_key(name, key);
        }
    }
}

void InputMap::add_action(std::string_view action, double deadzone) {
    auto it = _actions.find(action);
    // The map's transparent comparator lets a string_view be looked up directly; a std::string is
    // built only when the action is new.
    if (it == _actions.end()) it = _actions.emplace(std::string(action), Action{}).first;
    // A value of 1.5 is stored as 1.0 and -0.2 as 0.0. Calling this for an existing action without
    // a dead zone sets it back to 0.
    it->second.deadzone = std::clamp(deadzone, 0.0, 1.0);
}

void InputMap::erase_action(std::string_view action) {
    if (auto it = _actions.find(action); it != _actions.end()) _actions.erase(it);
}

void InputMap::bind_key(std::string_view action, Key key) {
    auto it = _actions.find(action);
    if (it == _actions.end()) it = _actions.emplace(std::string(action), Action{}).first;
    auto& keys = it->second.keys;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

void InputMap::clear_keys(std::string_view action) {
    if (auto it = _actions.find(action); it != _actions.end()) it->second.keys.clear();
}

bool InputMap::defines(std::string_view action) const { return _actions.find(action) != _actions.end(); }

double InputMap::deadzone(std::string_view action) const {
    const Action* a = find(action);
    return a ? a->deadzone : 0.0;
}

const InputMap::Action* InputMap::find(std::string_view action) const {
    auto it = _actions.find(action);
    // The pointer leads into the map's own node: adding other actions leaves it valid, erasing
    // this one, or reloading it through load, does not.
    return it == _actions.end() ? nullptr : &it->second;
}

bool InputMap::is_key_bound(std::string_view action, Key key) const {
    const Action* a = find(action);
    return a && key != Key::UNKNOWN && std::find(a->keys.begin(), a->keys.end(), key) != a->keys.end();
}

std::vector<std::string> InputMap::actions_of_key(Key key) const {
    std::vector<std::string> out;
    if (key == Key::UNKNOWN) return out;
    // One key may drive several actions: with the default bindings, S gives "duck" and
    // "lane_down".
    for (const auto& [name, a] : _actions)
        if (std::find(a.keys.begin(), a.keys.end(), key) != a.keys.end()) out.push_back(name);
    return out;
}

std::vector<std::string> InputMap::action_names() const {
    std::vector<std::string> out;
    for (const auto& [name, a] : _actions) out.push_back(name);
    return out;
}

}  // namespace kel
