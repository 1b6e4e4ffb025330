#pragma once
// UserDataFolder: the absolute folder of the player's record files.
// set_path() (tests), else --user-dir, else $XDG_DATA_HOME/kelvaro (when absolute), else
// ~/.local/share/kelvaro. Empty when none of these is known.
#include <string>
#include <string_view>

namespace kel {

class UserDataFolder {
public:
    static std::string path();
    static void set_path(std::string dir);
    static void reset_path();
    // The absolute path of a file in the folder ("<folder>/campaign_records.v1.json"); empty when
    // the folder is unknown.
    static std::string file_path(std::string_view file_name);
};

}  // namespace kel
