/*
 * Loads a packaged JSON object into the process-wide OS settings and reports failure by code and
 * optional message.
 */
#include "engine/io/project_settings.h"

#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/os/os.h"

namespace kel {

Error load_project_settings(std::string_view packaged_path, std::string* message) {
    // Cleared before the read, so a failing return leaves empty settings, not those of an earlier
    // load.
    OS::get().set_settings(Dict{});
    JsonRead r = read_json(packaged_path);
    if (!r.ok()) {
        if (message) *message = r.message;
        return r.error;
    }
    if (!r.value.is_dict()) {
        if (message)
            *message = strf("%.*s: the project file holds an object", int(packaged_path.size()),
                            packaged_path.data());
        return Error::FILE_CORRUPT;
    }
    OS::get().set_settings(r.value.as_dict());
    return Error::OK;
}

}  // namespace kel
