#pragma once
// The packaged project file: one JSON object whose entries become the OS's project settings, read
// by key ("debug/phase02/show_hud" as a flat key or through nested objects) with OS::setting() and
// OS::config_bool(); the input map reads its actions from the "input" entry.
#include <string>
#include <string_view>

#include "engine/core/error.h"

namespace kel {

constexpr const char* PROJECT_FILE = "project.json";

// Replaces the settings with the file's object. A missing file (FILE_NOT_FOUND) leaves the settings
// empty; text that is not a JSON object is FILE_CORRUPT; a refused path is INVALID_PARAMETER.
Error load_project_settings(std::string_view packaged_path = PROJECT_FILE, std::string* message = nullptr);

}  // namespace kel
