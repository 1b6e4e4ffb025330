/*
 * Checks the text helpers for UTF-8, white space, stable ids, joining and letter case against
 * small tables of inputs. The helpers are plain functions that get their input as arguments, so
 * the tests need no setup. Malformed and invisible characters are written as byte escapes, which
 * keeps them readable in the source.
 */
#include "engine/text/text_util.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(TextUtil, Utf8ValidationAndLength) {
    // An empty optional stands for invalid UTF-8, which keeps it apart from the valid length 0 of
    // an empty string.
    struct Case {
        std::string text;
        std::optional<size_t> length;
    };
    // Length counts code points and not bytes: nine symbols with eight spaces between them give
    // 17, and a four-byte sequence gives 1.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"• ▲ ▼ ● ↕ » × ♪ ⚙", 17},
        {"\xF0\x9F\x90\xB8", 1},             // U+1F438
        {"\xC3", std::nullopt},              // truncated
        {"\xC0\xAF", std::nullopt},          // overlong '/'
        {"\xED\xA0\x80", std::nullopt},      // surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
        {"a\x80", std::nullopt},             // stray continuation
        {"\xFF", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
        EXPECT_EQ(is_valid_utf8(c.text), c.length.has_value()) << c.text;
    }
}

TEST(TextUtil, BlankAndTrimUseUnicodeWhiteSpace) {
    const std::string nbsp = "\xC2\xA0", ideographic = "\xE3\x80\x80", line_sep = "\xE2\x80\xA8";
    const std::string zwsp = "\xE2\x80\x8B";  // zero-width space is not White_Space
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t\n\r\v\f"));
    EXPECT_TRUE(is_blank(nbsp + ideographic + line_sep + "\xC2\x85"));
    EXPECT_FALSE(is_blank(zwsp));
    EXPECT_FALSE(is_blank(" x "));
    // A byte that is not valid UTF-8 counts as content, so it is neither blank here nor trimmed
    // away below.
    EXPECT_FALSE(is_blank("\xFF"));

    EXPECT_EQ(trim("  hello world \n"), "hello world");
    EXPECT_EQ(trim(nbsp + "Bog" + ideographic), "Bog");
    EXPECT_EQ(trim(ideographic + nbsp), "");
    EXPECT_EQ(trim(zwsp + "x"), zwsp + "x");
    EXPECT_EQ(trim(" \xFF "), "\xFF");
}

TEST(TextUtil, StableIdsAndLowerCase) {
    // Only A to Z change; É lies outside ASCII and keeps its bytes.
    EXPECT_EQ(ascii_lower("Campaign_1 ÉA"), "campaign_1 Éa");
    for (const char* ok : {"a", "campaign_1_2", "swamp_walk_01", "x9_"}) EXPECT_TRUE(is_stable_id(ok)) << ok;
    // The last entry makes sure that a trailing line break is refused and not skipped over.
    for (const char* bad : {"", "1a", "_a", "Campaign", "a-b", "a b", "a.b", "é", "a\n"})
        EXPECT_FALSE(is_stable_id(bad)) << bad;
}

TEST(TextUtil, Join) {
    EXPECT_EQ(join({}, "\n- "), "");
    EXPECT_EQ(join({"one"}, "\n- "), "one");
    // An empty last item still gets its separator, so the result ends in "; ".
    EXPECT_EQ(join({"one", "two", ""}, "; "), "one; two; ");
}

TEST(TextUtil, PascalCaseOfSnakeIds) {
    // A part that starts with a digit has no letter to raise, so "01" is appended as it stands.
    EXPECT_EQ(pascal_case("collapsed_causeway_gap_01"), "CollapsedCausewayGap01");
    EXPECT_EQ(pascal_case("blackwater_washout_02"), "BlackwaterWashout02");
    // Doubled and trailing underscores produce empty parts, which add nothing.
    EXPECT_EQ(pascal_case("a__b_"), "AB");
    EXPECT_EQ(pascal_case(""), "");
}

}  // namespace
}  // namespace kel
