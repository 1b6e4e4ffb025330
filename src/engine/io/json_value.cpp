/*
 * Wraps the nlohmann helpers so that callers handle only Value and plain types. Text is parsed to
 * a document and converted at once, and printing takes the reverse route. The json_ readers then
 * pick a typed value out of a Value, or answer an empty optional when the kind doesn't fit.
 */
#include "engine/io/json_value.h"

#include <cmath>
#include <limits>

#include "engine/core/strf.h"
#include "engine/io/json.h"
#include "engine/io/packaged_data.h"
#include "engine/math/math_util.h"

namespace kel {

namespace {

// Resets out on failure, so a value from an earlier call can't be taken for this one's result.
bool parse_as_value(std::string_view text, Value& out, std::string* message, json::Overflow overflow) {
    json::Json j;
    if (!json::parse(text, j, message, overflow)) {
        out = Value();
        return false;
    }
    out = json::to_value(j);
    return true;
}

}  // namespace

bool parse_json(std::string_view text, Value& out, std::string* message) {
    return parse_as_value(text, out, message, json::Overflow::REFUSE);
}

bool parse_record_json(std::string_view text, Value& out, std::string* message) {
    return parse_as_value(text, out, message, json::Overflow::AS_NULL);
}

// Read errors pass through unchanged. read_text reports an oversized file as CANT_READ, so
// FILE_CORRUPT here means the text didn't parse.
JsonRead read_json(std::string_view packaged_path) {
    JsonRead out;
    TextRead t = PackagedData::read_text(packaged_path);
    if (!t.ok()) {
        out.error = t.error;
        out.message = std::move(t.message);
        return out;
    }
    std::string why;
    if (!parse_json(t.text, out.value, &why)) {
        out.error = Error::FILE_CORRUPT;
        // The precision argument bounds the path, as a string_view need not end in NUL.
        out.message = strf("%.*s: %s", int(packaged_path.size()), packaged_path.data(), why.c_str());
    }
    return out;
}

std::string print_record_json(const Value& v) { return json::print_record(json::from_value(v)); }
std::string print_ordered_json(const Value& v) { return json::print_ordered(json::from_value(v)); }

std::optional<double> json_number(const Value& v) {
    if (v.is_int()) return double(v.as_int());
    if (v.is_real()) return v.as_real();
    return std::nullopt;
}

// 4.0 gives 4; 4.5, NaN and infinities give nothing.
std::optional<int64_t> json_whole_number(const Value& v) {
    if (v.is_int()) return v.as_int();
    if (v.is_real()) {
        const double d = v.as_real();
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
        return clamp_to_int64(d);
    }
    return std::nullopt;
}

std::optional<bool> json_bool(const Value& v) {
    if (v.is_bool()) return v.as_bool();
    return std::nullopt;
}

std::optional<std::string> json_text(const Value& v) {
    if (v.is_text()) return v.as_text();
    return std::nullopt;
}

int64_t clamp_to_int64(double x, int64_t fallback) {
    if (std::isnan(x)) return fallback;
    if (auto t = checked_trunc_to_int64(x)) return *t;
    return x > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Clamps twice: 1e300 first becomes the int64 maximum, then the int maximum.
int clamp_to_int(double x, int fallback) {
    if (std::isnan(x)) return fallback;
    const int64_t t = clamp_to_int64(x, fallback);
    return int(clamp<int64_t>(t, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace kel
