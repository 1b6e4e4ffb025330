#pragma once
// OS: process facts the game reads, each settable by tests and the headless driver.
//
//   OS::get()                    the process's facts; OS::reset() restores the defaults (tests)
//   set_command_line(args)       argv without the program name; splits engine from user arguments
//   user_arguments()             those after "--", or else every argument the engine does not consume
//   is_development_build()       from the build (KELVARO_DEVELOPMENT_BUILD), overridable
//   is_mobile()                  from the platform, overridable
//   window_size(), safe_area()   screen pixels; the safe area is the whole window unless set
//   setting(key), config_bool()  project settings ("debug/phase02/show_hud")
//   clock()                      the injectable clock (a SystemClock by default)
//
// Engine arguments: --data-root=<dir>, --user-dir=<dir>, --scene=<path> (also as two arguments,
// "--scene <path>"), --headless, --mouse-as-touch.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/rect2.h"
#include "engine/math/vector2.h"
#include "engine/os/clock.h"

namespace kel {

class OS {
public:
    OS();

    static OS& get();
    // Replaces the process's facts with fresh defaults (each test starts from these).
    static void reset();

    // --- command line ---
    void set_command_line(const std::vector<std::string>& args);
    void set_command_line(int argc, char** argv);  // skips argv[0]
    const std::vector<std::string>& user_arguments() const { return _user_args; }
    // Exact comparison ("--show-debug-hud").
    bool has_user_argument(std::string_view arg) const;
    void set_user_arguments(std::vector<std::string> args) { _user_args = std::move(args); }
    const std::optional<std::string>& data_root_argument() const { return _data_root_arg; }
    const std::optional<std::string>& user_dir_argument() const { return _user_dir_arg; }
    const std::optional<std::string>& scene_argument() const { return _scene_arg; }
    bool headless_argument() const { return _headless_arg; }
    bool mouse_as_touch_argument() const { return _mouse_as_touch_arg; }

    // --- build and device flags ---
    bool is_development_build() const { return _development_build; }
    void set_development_build(bool on) { _development_build = on; }
    bool is_mobile() const { return _mobile; }
    void set_mobile(bool on) { _mobile = on; }

    // --- window ---
    Vector2i window_size() const { return _window_size; }
    void set_window_size(Vector2i size) { _window_size = size; }
    Vector2i window_position() const { return _window_position; }
    void set_window_position(Vector2i pos) { _window_position = pos; }
    // The display's safe area in screen pixels: the whole window unless a device hook or test set it.
    Rect2 safe_area() const;
    void set_safe_area(Rect2 area) { _safe_area = area; }
    void clear_safe_area() { _safe_area.reset(); }

    // --- project settings ---
    // A key is looked up as given first, then as a '/'-separated path through nested dictionaries,
    // so both {"debug/phase02/show_hud": true} and {"debug": {"phase02": {"show_hud": true}}} answer.
    void set_settings(Dict settings) { _settings = std::move(settings); }
    void set_setting(std::string key, Value value) { _settings.set(std::move(key), std::move(value)); }
    const Dict& settings() const { return _settings; }
    const Value* find_setting(std::string_view key) const;
    Value setting(std::string_view key, const Value& def = Value()) const;
    // The bool at key, or def when absent or not a bool.
    bool config_bool(std::string_view key, bool def) const;

    // --- clocks ---
    Clock& clock() const { return *_clock; }
    void set_clock(std::shared_ptr<Clock> clock);
    int64_t ticks_msec() const { return _clock->ticks_msec(); }
    int64_t ticks_usec() const { return _clock->ticks_usec(); }
    int64_t unix_time_msec() const { return _clock->unix_time_msec(); }

    static constexpr Vector2i DEFAULT_WINDOW_SIZE{1280, 720};

private:
    std::vector<std::string> _user_args;
    std::optional<std::string> _data_root_arg;
    std::optional<std::string> _user_dir_arg;
    std::optional<std::string> _scene_arg;
    bool _headless_arg = false;
    bool _mouse_as_touch_arg = false;
    bool _development_build;
    bool _mobile;
    Vector2i _window_size = DEFAULT_WINDOW_SIZE;
    Vector2i _window_position{0, 0};
    std::optional<Rect2> _safe_area;
    Dict _settings;
    std::shared_ptr<Clock> _clock;
};

}  // namespace kel
