#pragma once
// Text helpers over UTF-8.
//   is_valid_utf8       well-formed UTF-8 (no overlongs, surrogates or values beyond U+10FFFF)
//   utf8_length         code points in valid UTF-8; none for invalid text
//   is_blank, trim      over the Unicode White_Space set (ASCII and U+0085, U+00A0, U+1680,
//                       U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000)
//   ascii_lower         A-Z to a-z, every other byte kept
//   is_stable_id        non-empty, equal to its lower-case form, ^[a-z][a-z0-9_]*$
//   join                texts with a separator between them
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

bool is_valid_utf8(std::string_view s);
std::optional<size_t> utf8_length(std::string_view s);
bool is_unicode_white_space(char32_t c);
// Empty, or white space only. Invalid UTF-8 is never blank.
bool is_blank(std::string_view s);
// Without leading and trailing white space; invalid sequences are kept as they are.
std::string trim(std::string_view s);
std::string ascii_lower(std::string_view s);
bool is_stable_id(std::string_view s);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// A snake_case id as PascalCase: each part between underscores capitalised ("gap_01" -> "Gap01").
std::string pascal_case(std::string_view snake);

}  // namespace kel
