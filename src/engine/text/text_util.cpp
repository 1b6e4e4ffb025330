/*
 * Checks, measures and trims UTF-8 text and builds small ASCII identifiers. Length, blank test and
 * trim walk the string through one strict decoder, which answers the number of bytes to step over
 * or 0 for a malformed sequence; each caller decides what that 0 means. The case and identifier
 * helpers work byte by byte and change ASCII letters only, whatever the locale.
 */
#include "engine/text/text_util.h"

namespace kel {

namespace {

// Decodes the sequence at s[i]; answers its length, or 0 when it is not well-formed.
size_t decode(std::string_view s, size_t i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    size_t len;
    // min is the smallest code point that needs this many bytes. The bytes C0 80 decode to 0,
    // below 0x80, and are refused.
    char32_t cp, min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off by the end of the text is not read past it.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, which is
        // U+00E9.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

}  // namespace

bool is_valid_utf8(std::string_view s) { return utf8_length(s).has_value(); }

std::optional<size_t> utf8_length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t len = decode(s, i, cp);
        if (len == 0) return std::nullopt;
        i += len;
        ++n;
    }
    return n;
}

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool is_blank(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t len = decode(s, i, cp);
        if (len == 0 || !is_unicode_white_space(cp)) return false;
        i += len;
    }
    return true;
}

std::string trim(std::string_view s) {
    // First and end of the non-space run, found by walking forward once.
    size_t first = s.size(), end = 0;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t len = decode(s, i, cp);
        const bool space = len != 0 && is_unicode_white_space(cp);
        // Stepping a single byte keeps the loop moving and lets decoding resume at the very next
        // byte.
        if (len == 0) len = 1;  // an invalid byte counts as text
        if (!space) {
            if (first == s.size()) first = i;
            // Inner spaces survive because end moves on with each later text character: " a b "
            // gives first 1 and end 4, so "a b".
            end = i + len;
        }
        i += len;
    }
    // No text was met, or the input was empty.
    if (first == s.size()) return "";
    return std::string(s.substr(first, end - first));
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string pascal_case(std::string_view snake) {
    std::string out;
    out.reserve(snake.size());
    bool start = true;
    for (char c : snake) {
        if (c == '_') {
            start = true;
            continue;
        }
        // A digit also ends the start of a part, so "a_1b" becomes "A1b".
        out += (start && c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        start = false;
    }
    return out;
}

bool is_stable_id(std::string_view s) {
    if (s.empty() || ascii_lower(s) != s) return false;
    if (!(s[0] >= 'a' && s[0] <= 'z')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace kel
