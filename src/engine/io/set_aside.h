#pragma once
// set_aside_file: moves a record file that could not be read or understood out of the way before a
// save replaces it, under the first name not taken: "<file>.corrupt", "<file>.corrupt.1", ... So no
// file set aside earlier is ever replaced, and a folder squatting on one of the names is passed over
// instead of making every later save fail.
#include <string>

#include "engine/core/error.h"
#include "engine/io/file_system.h"

namespace kel {

// OK with the name used in aside; else the rename's code (CANT_RENAME when every name up to
// "<file>.corrupt.<MAX_SET_ASIDE_FILES - 1>" is taken).
inline constexpr int MAX_SET_ASIDE_FILES = 1000;
Error set_aside_file(FileSystem& fs, const std::string& path, std::string& aside);

}  // namespace kel
