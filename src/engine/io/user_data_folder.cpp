/*
 * Works out the folder afresh on each call, from the first source that applies. Only the override
 * is stored, so a new command line or environment shows at the next call. Nothing here creates the
 * folder.
 */
#include "engine/io/user_data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/os/os.h"

namespace kel {

namespace {

std::optional<std::string>& override_path() {
    static std::optional<std::string> p;
    return p;
}

// Trailing slashes go because file_path() adds its own: "/tmp/a/" becomes "/tmp/a", while "/"
// stays. If the path cannot be made absolute, the text is used as given.
std::string absolute_of(const std::string& dir) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(dir, ec);
    std::string out = ec ? dir : abs.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

std::string UserDataFolder::path() {
    if (override_path()) return *override_path();
    if (const auto& arg = OS::get().user_dir_argument(); arg && !arg->empty()) return absolute_of(*arg);
    // A relative value is passed over and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return absolute_of(std::string(xdg) + "/kelvaro");
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return absolute_of(std::string(home) + "/.local/share/kelvaro");
    return "";
}

void UserDataFolder::set_path(std::string dir) { override_path() = absolute_of(dir); }

void UserDataFolder::reset_path() { override_path().reset(); }

std::string UserDataFolder::file_path(std::string_view file_name) {
    std::string dir = path();
    // Without a folder there is no safe place: an empty path makes every save fail cleanly rather
    // than write into the working directory.
    if (dir.empty()) return "";
    return dir + "/" + std::string(file_name);
}

}  // namespace kel
