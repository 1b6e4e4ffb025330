#pragma once
// JSON helpers over nlohmann-json, for the engine's loaders (resources, scenes, project file).
// Game code reads and writes JSON through json_value.h instead, which keeps nlohmann out of it.
//
//   Json        nlohmann::ordered_json: key order kept (resources, scenes, ordered telemetry)
//   SortedJson  nlohmann::json: keys ascending by byte at every level (record files)
//
// Parsing never throws: malformed text, a number literal that overflows a double (1e999), and
// arrays and objects nested deeper than MAX_NESTING make the text unparseable. The depth is checked
// here, before anything recursive sees the document, so every loader gets the limit. Numbers are read strictly: a bool is never a number, and every
// conversion to a whole number is range-clamped before it is made.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/value.h"

namespace kel::json {

using Json = nlohmann::ordered_json;
using SortedJson = nlohmann::json;

inline constexpr int MAX_NESTING = 256;

// What a number literal too large for a double (1e400) does: makes the text unparseable, or reads
// as null, so a record file keeps every value it can and that one falls back as a missing one would.
enum class Overflow { REFUSE, AS_NULL };

bool parse(std::string_view text, Json& out, std::string* error = nullptr,
           Overflow overflow = Overflow::REFUSE);
bool parse(std::string_view text, SortedJson& out, std::string* error = nullptr);

// Integer, unsigned or real; never a bool.
bool is_number(const Json& j);
std::optional<double> to_real(const Json& j);
// An integer, or a real with no fractional part; clamped into int64 range.
std::optional<int64_t> to_integral(const Json& j);
// Any number cut toward zero, clamped into int64 range (NaN cannot occur in parsed JSON).
std::optional<int64_t> to_truncated(const Json& j);
// "object", "array", "string", "bool", "integer", "real", "null": for error messages.
const char* kind_name(const Json& j);

// Two-space indent, UTF-8 as is (invalid bytes replaced, never thrown), final newline.
std::string print_record(const SortedJson& j);  // keys ascending
std::string print_record(const Json& j);        // keys re-sorted ascending
std::string print_ordered(const Json& j);       // key order kept

// JSON to Value: objects become Dict (order kept), arrays List, integers INT (unsigned beyond
// int64 become REAL), reals REAL. Value to JSON: points, rectangles and colours become arrays of
// numbers; a resource becomes its path (null for an inline record).
Value to_value(const Json& j);
Json from_value(const Value& v);

}  // namespace kel::json
