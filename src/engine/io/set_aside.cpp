/*
 * Probes numbered names in order and renames the file to the first free one.
 */
#include "engine/io/set_aside.h"

#include "engine/core/strf.h"

namespace kel {

Error set_aside_file(FileSystem& fs, const std::string& path, std::string& aside) {
    for (int n = 0; n < MAX_SET_ASIDE_FILES; ++n) {
        const std::string name =
            n == 0 ? strf("%s.corrupt", path.c_str()) : strf("%s.corrupt.%d", path.c_str(), n);
        if (fs.exists(name)) continue;
        aside = name;
        return fs.rename(path, name);
    }
    // All 1000 names are taken: nothing is renamed.
    aside.clear();
    return Error::CANT_RENAME;
}

}  // namespace kel
