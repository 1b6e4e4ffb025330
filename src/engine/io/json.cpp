/*
 * Turns JSON text into nlohmann documents, converts documents to Values and back, and prints them
 * as text. Both parse overloads run parse_any, which works on the raw text first (overflowing
 * literals on request, then nesting depth), hands it to nlohmann's parser and finally checks the
 * numbers it got. The number readers take a finished document and answer an empty optional for
 * what they don't accept. Printing ends in dump_record, with to_sorted in front when an ordered
 * document needs ascending keys. No state is kept between calls; the tree walks recurse once per
 * nesting level.
 */
#include "engine/io/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/strf.h"
#include "engine/math/math_util.h"
#include "engine/resource/resource.h"

namespace kel::json {

namespace {

// nlohmann stores an overflowing literal as an infinity; such text counts as unparseable.
template <class J>
bool all_finite(const J& j) {
    if (j.is_number_float()) return std::isfinite(j.template get<double>());
    if (j.is_array() || j.is_object()) {
        // Iterating an object this way yields its values, not its keys. The recursion is bounded
        // in parse_any because the depth check has already passed.
        for (const auto& e : j)
            if (!all_finite(e)) return false;
    }
    return true;
}

// Whether arrays and objects nest deeper than MAX_NESTING, counting brackets outside strings. Text
// that is not JSON may count wrong; the parser refuses it anyway.
bool nests_too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Depth 256 passes; the 257th bracket open at once is refused. Siblings don't add up,
            // since each closing bracket takes one off.
            if (++depth > MAX_NESTING) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Whether the token is a JSON number literal: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_number_literal(std::string_view t) {
    size_t i = 0;
    auto digits = [&] {
        // Remembers the start so that an empty run of digits is told apart from a valid one: "1."
        // and "1e+" both fail here.
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-') ++i;
    // A leading zero stands alone. In "01" only the 0 is consumed, so the final length test fails
    // and the token is not a literal.
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < t.size() && t[i] == '.' && (++i, !digits())) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    // Leftover characters disqualify the token: "1-2" stops after the 1.
    return i == t.size();
}

// The text with every number literal that overflows a double replaced by null. Literals inside
// strings are left alone; anything that is not a literal is left for the parser to judge.
std::string overflowing_numbers_as_null(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            out.push_back(c);
            // Copies a backslash and the character after it as a pair, so an escaped quote can't
            // be mistaken for the end of the string.
            if (c == '\\' && i + 1 < text.size())
                out.push_back(text[++i]);
            else if (c == '"')
                in_string = false;
            continue;
        }
        // The opening quote is not a number character, so it still falls through to the plain copy
        // below.
        if (c == '"') in_string = true;
        if (c != '-' && !(c >= '0' && c <= '9')) {
            out.push_back(c);
            continue;
        }
        // Takes the longest run of characters that can occur in a number, then judges it whole.
        // "1e400" becomes null, while "1e5" and a malformed "1-2" are copied unchanged.
        size_t end = i;
        auto in_literal = [](char ch) {
            return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'e' || ch == 'E';
        };
        while (end < text.size() && in_literal(text[end])) ++end;
        // A copy is needed because strtod reads up to a terminating NUL, which a string_view
        // doesn't promise.
        const std::string token(text.substr(i, end - i));
        const bool overflows = is_number_literal(token) && std::isinf(std::strtod(token.c_str(), nullptr));
        out += overflows ? std::string("null") : token;
        // The loop's own ++i then lands on the first character after the token. The run holds at
        // least the character that started it, so the scan moves forward.
        i = end - 1;
    }
    return out;
}

// Shared by both document types. On every failure out is set to null and false is returned, so a
// caller never sees a half-built or discarded document; error is optional and is left untouched on
// success.
template <class J>
bool parse_any(std::string_view text, J& out, std::string* error, Overflow overflow = Overflow::REFUSE) {
    // Declared outside the branch because text is pointed at it below and must stay valid until
    // the parse is done.
    std::string rescued;
    if (overflow == Overflow::AS_NULL) {
        rescued = overflowing_numbers_as_null(text);
        text = rescued;
    }
    // Has to come before the parse and all_finite, which would otherwise meet the deep nesting
    // first.
    if (nests_too_deep(text)) {
        out = nullptr;
        if (error) *error = strf("JSON nested deeper than %d levels", MAX_NESTING);
        return false;
    }
    out = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions switched off, nlohmann reports a syntax error as a discarded value instead
    // of throwing.
    if (out.is_discarded()) {
        out = nullptr;
        if (error) *error = "malformed JSON text";
        return false;
    }
    if (!all_finite(out)) {
        out = nullptr;
        if (error) *error = "number out of range in JSON text";
        return false;
    }
    return true;
}

// When the checked cut gives no value, the sign picks the end of the range: 1e300 gives the int64
// maximum, -1e300 the minimum. NaN is not greater than zero and would take the minimum, so both
// callers turn it away first.
int64_t clamp_trunc(double d) {
    if (auto t = checked_trunc_to_int64(d)) return *t;
    return d > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The double nearest the float's shortest decimal text, so 0.1f prints as 0.1, not 0.10000000149.
double float_as_decimal(float f) {
    if (!std::isfinite(f)) return double(f);
    char buf[64];
    // One byte of the buffer is held back for the terminator written next, which strtod needs.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// Rebuilds the document level by level, because the key order belongs to the container type and
// can't be changed in place. Signed, unsigned and real numbers have their own cases so that none
// is converted on the way; null and kinds not listed become null.
SortedJson to_sorted(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object: {
            SortedJson o = SortedJson::object();
            for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = to_sorted(it.value());
            return o;
        }
        case Json::value_t::array: {
            SortedJson a = SortedJson::array();
            for (const auto& e : j) a.push_back(to_sorted(e));
            return a;
        }
        case Json::value_t::string:
            return j.get<std::string>();
        case Json::value_t::boolean:
            return j.get<bool>();
        case Json::value_t::number_integer:
            return j.get<int64_t>();
        case Json::value_t::number_unsigned:
            return j.get<uint64_t>();
        case Json::value_t::number_float:
            return j.get<double>();
        default:
            return nullptr;
    }
}

// The key order in the output is simply that of J, so one template serves both the sorted and the
// ordered printers.
template <class J>
std::string dump_record(const J& j) {
    std::string s = j.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::detail::error_handler_t::replace);
    s.push_back('\n');
    return s;
}

}  // namespace

bool parse(std::string_view text, Json& out, std::string* error, Overflow overflow) {
    return parse_any(text, out, error, overflow);
}
bool parse(std::string_view text, SortedJson& out, std::string* error) { return parse_any(text, out, error); }

bool is_number(const Json& j) { return j.is_number(); }  // nlohmann's booleans are not numbers

std::optional<double> to_real(const Json& j) {
    // nlohmann counts unsigned numbers as integers too. Without the second test a value above the
    // int64 maximum would be read as signed and come out negative.
    if (j.is_number_integer() && !j.is_number_unsigned()) return double(j.get<int64_t>());
    if (j.is_number_unsigned()) return double(j.get<uint64_t>());
    if (j.is_number_float()) return j.get<double>();
    return std::nullopt;
}

// Unsigned is tested first, since is_number_integer() is true for it as well. 9223372036854775808
// is clamped to 9223372036854775807, 3.0 gives 3, and 2.5, infinities and non-numbers give
// nothing.
std::optional<int64_t> to_integral(const Json& j) {
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        return u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                 : int64_t(u);
    }
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
        return clamp_trunc(d);
    }
    return std::nullopt;
}

// Differs from to_integral only for reals: -2.7 gives -2 instead of nothing, and an infinity is
// clamped to the end on its side. Everything else, non-numbers included, is left to to_integral.
std::optional<int64_t> to_truncated(const Json& j) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::isnan(d)) return std::nullopt;
        return clamp_trunc(d);
    }
    return to_integral(j);
}

const char* kind_name(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object:
            return "object";
        case Json::value_t::array:
            return "array";
        case Json::value_t::string:
            return "string";
        case Json::value_t::boolean:
            return "bool";
        // Both storage types share one name, as the difference means nothing to someone reading an
        // error message.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "real";
        case Json::value_t::null:
            return "null";
        default:
            return "invalid";
    }
}

std::string print_record(const SortedJson& j) { return dump_record(j); }
// An ordered document would print in insertion order, so it is copied into the sorted type first.
std::string print_record(const Json& j) { return dump_record(to_sorted(j)); }
std::string print_ordered(const Json& j) { return dump_record(j); }

// Recurses through containers, building each child before it is stored. JSON null and kinds
// without a case become a default Value.
Value to_value(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object: {
            Dict d;
            for (auto it = j.begin(); it != j.end(); ++it) d.set(it.key(), to_value(it.value()));
            return Value(std::move(d));
        }
        case Json::value_t::array: {
            List l;
            l.reserve(j.size());
            for (const auto& e : j) l.push_back(to_value(e));
            return Value(std::move(l));
        }
        case Json::value_t::string:
            return Value(j.get<std::string>());
        case Json::value_t::boolean:
            return Value(j.get<bool>());
        case Json::value_t::number_integer:
            return Value(j.get<int64_t>());
        // Here a large unsigned number turns into a real, keeping its rough size, whereas
        // to_integral would clamp it.
        case Json::value_t::number_unsigned: {
            const uint64_t u = j.get<uint64_t>();
            if (u <= uint64_t(std::numeric_limits<int64_t>::max())) return Value(int64_t(u));
            return Value(double(u));
        }
        case Json::value_t::number_float:
            return Value(j.get<double>());
        default:
            return Value();
    }
}

// Not a full inverse of to_value: vectors, rectangles and colours come back as lists, and a
// resource comes back as text, so the reader has to know which type it expects.
Json from_value(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::NIL:
            return nullptr;
        case Value::Kind::BOOL:
            return v.as_bool();
        case Value::Kind::INT:
            return v.as_int();
        case Value::Kind::REAL:
            return v.as_real();
        case Value::Kind::TEXT:
            return v.as_text();
        case Value::Kind::VECTOR2: {
            const Vector2 p = v.as_vector2();
            // Components go through float_as_decimal, since widening the float directly would
            // print its binary rounding error.
            return Json::array({float_as_decimal(p.x), float_as_decimal(p.y)});
        }
        case Value::Kind::VECTOR2I: {
            const Vector2i p = v.as_vector2i();
            return Json::array({p.x, p.y});
        }
        case Value::Kind::RECT2: {
            const Rect2 r = v.as_rect2();
            // The order is position, then size: x, y, width, height.
            return Json::array({float_as_decimal(r.position.x), float_as_decimal(r.position.y),
                                float_as_decimal(r.size.x), float_as_decimal(r.size.y)});
        }
        case Value::Kind::COLOR: {
            const Color c = v.as_color();
            return Json::array(
                {float_as_decimal(c.r), float_as_decimal(c.g), float_as_decimal(c.b), float_as_decimal(c.a)});
        }
        case Value::Kind::LIST: {
            Json a = Json::array();
            for (const auto& e : v.as_list()) a.push_back(from_value(e));
            return a;
        }
        case Value::Kind::DICT: {
            Json o = Json::object();
            // A new key is appended to the ordered document, so the Dict's iteration order
            // survives.
            for (const auto& [k, e] : v.as_dict()) o[k] = from_value(e);
            return o;
        }
        case Value::Kind::RESOURCE: {
            auto r = v.as_resource();
            // A null resource and one without a path both end up as null.
            if (r && !r->resource_path().empty()) return r->resource_path();
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace kel::json
