/*
 * Keeps one process-wide object with the parsed command line, the project settings, the window's
 * safe area and the clock. Command-line parsing takes out the engine's own options and leaves the
 * rest to the game. The settings getters share one lookup that returns a pointer into the stored
 * dictionary or null, and they turn null into the caller's default.
 */
#include "engine/os/os.h"

#include "engine/os/system_clock.h"

namespace kel {

namespace {

// Built on first use; holding a pointer lets reset() swap the whole object.
std::unique_ptr<OS>& instance() {
    static std::unique_ptr<OS> os = std::make_unique<OS>();
    return os;
}

constexpr bool BUILT_FOR_DEVELOPMENT =
#ifdef KELVARO_DEVELOPMENT_BUILD
    true;
#else
    false;
#endif

constexpr bool BUILT_FOR_MOBILE =
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    true;
#else
    false;
#endif

// Matches "--name=value" (answers the value) or "--name" followed by a value argument.
bool take_valued(const std::vector<std::string>& args, size_t& i, std::string_view name,
                 std::optional<std::string>& out) {
    // The '=' must follow the name directly: "--scene=a" matches, "--scenery=a" does not, and
    // "--scene=" gives an empty value. The size check comes first so that the index stays within
    // the text.
    const std::string& a = args[i];
    if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
        out = a.substr(name.size() + 1);
        return true;
    }
    if (a == name && i + 1 < args.size()) {
        // Moves the caller's index on, so its loop does not see the value as an argument of its
        // own.
        out = args[++i];
        return true;
    }
    return false;
}

}  // namespace

OS::OS()
    : _development_build(BUILT_FOR_DEVELOPMENT),
      _mobile(BUILT_FOR_MOBILE),
      _clock(std::make_shared<SystemClock>()) {}

OS& OS::get() { return *instance(); }

// References taken from get() earlier dangle after this.
void OS::reset() { instance() = std::make_unique<OS>(); }

void OS::set_command_line(int argc, char** argv) {
    std::vector<std::string> args;
    // Skips the program name; a null entry becomes empty text, as a string cannot be built from
    // null.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    set_command_line(args);
}

void OS::set_command_line(const std::vector<std::string>& args) {
    // A second call starts clean instead of mixing with the options of the first.
    _user_args.clear();
    _data_root_arg.reset();
    _user_dir_arg.reset();
    _scene_arg.reset();
    _headless_arg = false;
    _mouse_as_touch_arg = false;

    // Looked up ahead of parsing, since an unknown argument's fate depends on a separator that may
    // come later: "--foo" alone reaches the game, but from "--foo -- bar" only "bar" does.
    bool has_separator = false;
    for (const auto& a : args)
        if (a == "--") has_separator = true;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            _user_args.assign(args.begin() + long(i) + 1, args.end());
            return;
        }
        if (take_valued(args, i, "--data-root", _data_root_arg)) continue;
        if (take_valued(args, i, "--user-dir", _user_dir_arg)) continue;
        if (take_valued(args, i, "--scene", _scene_arg)) continue;
        if (a == "--headless") {
            _headless_arg = true;
            continue;
        }
        if (a == "--mouse-as-touch") {
            _mouse_as_touch_arg = true;
            continue;
        }
        // Without a separator, everything the engine does not consume belongs to the game.
        if (!has_separator) _user_args.push_back(a);
    }
}

bool OS::has_user_argument(std::string_view arg) const {
    for (const auto& a : _user_args)
        if (a == arg) return true;
    return false;
}

Rect2 OS::safe_area() const {
    if (_safe_area) return *_safe_area;
    return Rect2(0.0f, 0.0f, float(_window_size.x), float(_window_size.y));
}

const Value* OS::find_setting(std::string_view key) const {
    // A flat entry with the full key wins over nested objects.
    if (const Value* v = _settings.find(key)) return v;
    const Dict* d = &_settings;
    const Value* v = nullptr;
    size_t start = 0;
    while (true) {
        const size_t slash = key.find('/', start);
        const std::string_view seg =
            key.substr(start, slash == std::string_view::npos ? key.npos : slash - start);
        if (!d) return nullptr;
        v = d->find(seg);
        if (!v) return nullptr;
        if (slash == std::string_view::npos) return v;
        // A value that is not an object ends the descent: for "a/b" with a number under "a", the
        // next round finds no dictionary and answers null.
        d = v->is_dict() ? &v->as_dict() : nullptr;
        start = slash + 1;
    }
}

Value OS::setting(std::string_view key, const Value& def) const {
    const Value* v = find_setting(key);
    return v ? *v : def;
}

bool OS::config_bool(std::string_view key, bool def) const {
    const Value* v = find_setting(key);
    // No conversion: a number or a text "true" gives the default.
    return v && v->is_bool() ? v->as_bool() : def;
}

void OS::set_clock(std::shared_ptr<Clock> clock) {
    // Null restores the system clock, so a clock is always set.
    _clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace kel
