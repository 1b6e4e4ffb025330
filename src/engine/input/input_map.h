#pragma once
// InputMap: the named actions of the project with their key bindings and dead zone.
//
// A pressed action event whose strength is below the action's dead zone counts as a release; the
// default dead zone is 0, so injected analog presses (a stick at 0.05) stay presses and the reader
// shapes the strength itself.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/input/key.h"

namespace kel {

class InputMap {
public:
    struct Action {
        double deadzone = 0.0;
        std::vector<Key> keys;
    };

    // The game's bindings: arrows and WASD move (Left/A, Right/D) and duck (Down/S), Up/W and
    // Down/S change lanes, Space/K jump and runner_jump, J/X attack, Enter ui_accept, R restart,
    // L runner_shoot. F12 is bound to nothing: it is read as a key.
    static InputMap default_map();

    // Actions from the project file: {"jump": {"deadzone": 0.0, "keys": ["Space", "K"]}, ...}. Each
    // listed action replaces the binding of that name; unknown key names are skipped with a warning.
    void load(const Dict& actions);

    // Adds an action (no-op when it exists, but the dead zone is updated).
    void add_action(std::string_view action, double deadzone = 0.0);
    void erase_action(std::string_view action);
    void bind_key(std::string_view action, Key key);  // adds the action when missing
    void clear_keys(std::string_view action);

    bool defines(std::string_view action) const;
    double deadzone(std::string_view action) const;  // 0 for an unknown action
    bool is_key_bound(std::string_view action, Key key) const;
    // The actions a key is bound to, in name order.
    std::vector<std::string> actions_of_key(Key key) const;
    std::vector<std::string> action_names() const;
    const Action* find(std::string_view action) const;

private:
    std::map<std::string, Action, std::less<>> _actions;
};

}  // namespace kel
