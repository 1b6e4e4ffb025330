#pragma once
// Result codes. The first six are the game's own; the rest are what a failing platform step reports,
// kept verbatim in a store's last_io_error.
#include <string_view>

namespace kel {

enum class Error {
    OK = 0,
    BUSY,
    INVALID_PARAMETER,
    FILE_NOT_FOUND,
    UNAVAILABLE,
    FILE_CORRUPT,
    CANT_OPEN,
    CANT_READ,
    CANT_WRITE,
    CANT_CREATE,
    CANT_RENAME,
    CANT_REMOVE,
    ALREADY_EXISTS,
    FAILED,
};

std::string_view error_name(Error e);  // "OK", "BUSY", ...

}  // namespace kel
