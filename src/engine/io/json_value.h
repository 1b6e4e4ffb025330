#pragma once
// JSON for game code, through Value: story contracts, manifests, cue contracts and record files.
// Objects become Dict (key order kept), arrays List; integers stay INT and reals REAL. Parsing never
// throws; an overflowing literal (1e999) makes the text unparseable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/value.h"

namespace kel {

struct JsonRead {
    Error error = Error::OK;  // OK, INVALID_PARAMETER, FILE_NOT_FOUND, CANT_OPEN, CANT_READ, FILE_CORRUPT
    Value value;
    std::string message;
    bool ok() const { return error == Error::OK; }
};

// False (with a message) for text that is not JSON.
bool parse_json(std::string_view text, Value& out, std::string* message = nullptr);
// The same for a player's record file, except that a number literal too large for a double
// ("best_time": 1e400) reads as null instead of refusing the whole file: that field falls back as
// a missing one would and every other record is kept.
bool parse_record_json(std::string_view text, Value& out, std::string* message = nullptr);
// Reads and parses a packaged JSON file; unparseable text is FILE_CORRUPT.
JsonRead read_json(std::string_view packaged_path);

// Record files: keys ascending at every level, two-space indent, final newline; whole numbers as
// JSON integers, reals as JSON reals.
std::string print_record_json(const Value& v);
// The same layout with the dictionaries' own key order.
std::string print_ordered_json(const Value& v);

// Strict reads: a bool is never a number, a number never a text.
std::optional<double> json_number(const Value& v);         // INT or REAL
std::optional<int64_t> json_whole_number(const Value& v);  // INT, or a whole REAL; clamped into range
std::optional<bool> json_bool(const Value& v);
std::optional<std::string> json_text(const Value& v);

// Cuts toward zero; NaN gives the fallback, values beyond the range give its nearest end (so 1e300
// never reaches an undefined cast).
int64_t clamp_to_int64(double x, int64_t fallback = 0);
int clamp_to_int(double x, int fallback = 0);

}  // namespace kel
