/*
 * Runs the same JSON text through two parsers, parse_json into a Value and json::parse into a
 * json::Json, and checks that they refuse the same malformed text. The record reader is checked
 * apart, because it turns an overflowing number into null where the others refuse the document.
 * Parsed values then go through the number and bool conversions, or back to text through the
 * sorted or the ordered printer. Only the last test touches shared state: it sets the static data
 * root before read_json and puts it back afterwards.
 */
#include "engine/io/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"

namespace kel {
namespace {

// An overflowing number fails the whole document however deep it sits. The last text is a quoted
// 0xFF byte, which is not valid UTF-8.
TEST(Json, MalformedAndOverflowingTextIsUnparseable) {
    for (const char* text : {"", "{", "{\"a\": 1,}", "[1e999]", "{\"a\": -1e999}",
                             "{\"a\": {\"b\": [1e400]}}", "nan", "\"\xff\""}) {
        Value v;
        std::string why;
        EXPECT_FALSE(parse_json(text, v, &why)) << text;
        EXPECT_FALSE(why.empty());
        json::Json j;
        EXPECT_FALSE(json::parse(text, j)) << text;
    }
    Value v;
    // The largest double is about 1.8e308, so this number fits: the refusals above depend on the
    // value, not on the exponent form.
    EXPECT_TRUE(parse_json("1e300", v));
    EXPECT_TRUE(v.is_real());
}

// A record file's number too large for a double reads as null; everything else reads as parse_json
// reads it, and text that is not JSON stays refused.
TEST(Json, RecordTextReadsAnOverflowingNumberAsNull) {
    struct Case {
        const char* text;
        const char* as;  // the value printed back, or null when refused
    };
    // Overflow in either sign or letter case gives null, while 1e-400 is too small and becomes
    // 0.0. Quoted digits stay text, even after an escaped quote. The last three are syntax errors
    // whatever the number's size: a stray x, a leading zero, a missing brace.
    const std::vector<Case> cases = {
        {R"({"a": 1e400, "b": 2})", "{\n  \"a\": null,\n  \"b\": 2\n}\n"},
        {"[-1e999, 1E+400, 1e-400, 1e300, 12]", "[\n  null,\n  null,\n  0.0,\n  1e+300,\n  12\n]\n"},
        {R"(["1e400", "a\"1e400"])", "[\n  \"1e400\",\n  \"a\\\"1e400\"\n]\n"},
        {"[1e400x]", nullptr},
        {"[01e400]", nullptr},
        {"{\"a\": 1e400", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value v;
        EXPECT_EQ(parse_record_json(c.text, v), c.as != nullptr);
        if (c.as) {
            EXPECT_EQ(print_record_json(v), c.as);
        }
    }
}

// Nesting is limited before anything recursive sees the text; brackets inside strings do not count.
TEST(Json, NestingDeeperThanTheLimitIsRefused) {
    auto nested = [](int depth, const char* open, const char* close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    struct Case {
        std::string text;
        bool parses;
    };
    // The object opener is five characters long, so depth * 5 is the offset of the middle, and
    // replacing zero characters there inserts the innermost value: depth 2 gives {"a":{"a":1}},
    // with the 1 at offset 10. In the last text an escaped quote precedes the 1000 brackets and
    // must not be taken for the string's end.
    const std::vector<Case> cases = {
        {nested(json::MAX_NESTING, "[", "]"), true},
        {nested(json::MAX_NESTING + 1, "[", "]"), false},
        {nested(json::MAX_NESTING, "{\"a\":", "}").replace(json::MAX_NESTING * 5, 0, "1"), true},
        {nested(json::MAX_NESTING + 1, "{\"a\":", "}").replace((json::MAX_NESTING + 1) * 5, 0, "1"), false},
        {nested(50000, "[", "]"), false},
        {"[\"\\\"" + std::string(1000, '[') + "\"]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        json::Json j;
        std::string why;
        EXPECT_EQ(json::parse(c.text, j, &why), c.parses) << why;
        Value v;
        EXPECT_EQ(parse_json(c.text, v), c.parses);
        if (!c.parses) {
            // Ties the refusal to depth and not to syntax. The limit is written out, so changing
            // MAX_NESTING means changing this text too.
            EXPECT_EQ(why, "JSON nested deeper than 256 levels");
        }
    }
}

TEST(Json, KindsStayApart) {
    Value v;
    // The u value is 2^64 - 1, beyond int64_t, so it is kept as a real; 3.0 stays a real although
    // it has no fraction.
    ASSERT_TRUE(parse_json(R"({"z": true, "i": 3, "r": 3.0, "u": 18446744073709551615, "s": "3", "n": null,
                               "l": [1, [2]], "d": {"b": 1, "a": 2}})",
                           v));
    const Dict& d = v.as_dict();
    // Key order is the file's.
    std::vector<std::string> keys;
    for (const auto& [k, _] : d) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "i", "r", "u", "s", "n", "l", "d"}));
    EXPECT_TRUE(d.find("z")->is_bool());
    EXPECT_TRUE(d.find("i")->is_int());
    EXPECT_TRUE(d.find("r")->is_real());
    EXPECT_TRUE(d.find("u")->is_real());
    EXPECT_TRUE(d.find("n")->is_nil());
    EXPECT_EQ(d.find("d")->as_dict().entries().front().first, "b");

    // A bool is never a number, a text never a number.
    EXPECT_FALSE(json_number(*d.find("z")));
    EXPECT_FALSE(json_number(*d.find("s")));
    EXPECT_EQ(json_number(*d.find("i")), 3.0);
    EXPECT_EQ(json_whole_number(*d.find("r")), 3);
    EXPECT_EQ(json_bool(*d.find("z")), true);
    EXPECT_FALSE(json_bool(*d.find("i")));

    json::Json j;
    ASSERT_TRUE(json::parse("[true, 2, 2.5, 4.0]", j));
    EXPECT_FALSE(json::is_number(j[0]));
    EXPECT_FALSE(json::to_real(j[0]));
    EXPECT_EQ(json::to_integral(j[1]), 2);
    // to_integral refuses 2.5 but takes 4.0 as 4; to_truncated drops the fraction instead.
    EXPECT_FALSE(json::to_integral(j[2]));
    EXPECT_EQ(json::to_truncated(j[2]), 2);
    EXPECT_EQ(json::to_integral(j[3]), 4);
}

TEST(Json, ConversionsToWholeNumbersAreClamped) {
    struct Case {
        double in;
        int64_t out64;
        int out32;
    };
    const int64_t MAX64 = std::numeric_limits<int64_t>::max(), MIN64 = std::numeric_limits<int64_t>::min();
    // 3e9 fits in 64 bits but is above the 32-bit maximum 2147483647, so the two results differ.
    // Infinity clamps like a huge number, whereas NaN has no nearest whole number and gives the
    // fallback, -7.
    const Case cases[] = {
        {12.9, 12, 12},
        {-12.9, -12, -12},
        {1e300, MAX64, std::numeric_limits<int>::max()},
        {-1e300, MIN64, std::numeric_limits<int>::min()},
        {std::numeric_limits<double>::infinity(), MAX64, std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::quiet_NaN(), -7, -7},
        {3e9, 3'000'000'000, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamp_to_int64(c.in, -7), c.out64) << c.in;
        EXPECT_EQ(clamp_to_int(c.in, -7), c.out32) << c.in;
    }
    Value v;
    ASSERT_TRUE(parse_json("[1e300, 1.5e19]", v));
    EXPECT_EQ(json_whole_number(v.as_list()[0]), MAX64);
    json::Json j;
    ASSERT_TRUE(json::parse("[1e300, 18446744073709551615]", j));
    EXPECT_EQ(json::to_integral(j[0]), MAX64);
    // 2^64 - 1 has to clamp to the maximum; reinterpreted as signed it would be -1.
    EXPECT_EQ(json::to_integral(j[1]), MAX64);
}

TEST(Json, RecordPrintingIsSortedIndentedAndKeepsIntegersIntegral) {
    Dict record{{"schema_version", 1},
                {"record", Dict{{"best_time", 12.5}, {"best_score", int64_t(1700000000000)}, {"coins", 0.0}}},
                {"submitted_completion_ids", List{"campaign_1_2", "campaign_1_1"}},
                {"é", "ü"},
                {"empty", Dict{}},
                {"flag", false},
                {"none", Value()}};
    // Keys are sorted at each level, so best_score precedes best_time although it was added later,
    // and the accented key comes last because its UTF-8 bytes are above ASCII. The list keeps its
    // order, and 0.0 keeps its decimal point.
    const std::string expected =
        "{\n"
        "  \"empty\": {},\n"
        "  \"flag\": false,\n"
        "  \"none\": null,\n"
        "  \"record\": {\n"
        "    \"best_score\": 1700000000000,\n"
        "    \"best_time\": 12.5,\n"
        "    \"coins\": 0.0\n"
        "  },\n"
        "  \"schema_version\": 1,\n"
        "  \"submitted_completion_ids\": [\n"
        "    \"campaign_1_2\",\n"
        "    \"campaign_1_1\"\n"
        "  ],\n"
        "  \"é\": \"ü\"\n"
        "}\n";
    EXPECT_EQ(print_record_json(Value(record)), expected);

    // Round trip: parsing the printed text and printing again gives the same bytes.
    Value back;
    ASSERT_TRUE(parse_json(expected, back));
    EXPECT_EQ(print_record_json(back), expected);
    EXPECT_TRUE(back.as_dict().find("schema_version")->is_int());
}

TEST(Json, OrderedPrintingKeepsKeyOrderAndPointsBecomeArrays) {
    Dict d{{"b", Vector2(0.1f, 2.0f)}, {"a", Vector2i(3, -4)}, {"r", Rect2(1, 2, 3, 4)}};
    // Float components are printed in short form; 0.1f widened to double would otherwise show as
    // 0.10000000149011612. A Rect2 gives its position, then its size.
    EXPECT_EQ(
        print_ordered_json(Value(d)),
        "{\n  \"b\": [\n    0.1,\n    2.0\n  ],\n  \"a\": [\n    3,\n    -4\n  ],\n  \"r\": [\n    1.0,\n"
        "    2.0,\n    3.0,\n    4.0\n  ]\n}\n");
}

TEST(Json, PrintingNeverThrowsOnInvalidUtf8) {
    EXPECT_NO_THROW(print_record_json(Value(Dict{{"k", std::string("bad \xff")}})));
}

TEST(Json, ReadJsonReportsMissingCorruptAndRefused) {
    PackagedData::set_data_root(std::string(KELVARO_TEST_FIXTURES) + "/io");
    EXPECT_EQ(read_json("content/sample.json").error, Error::OK);
    EXPECT_EQ(read_json("content/sample.json").value.as_dict().find("a")->as_list().size(), 3u);
    EXPECT_EQ(read_json("content/overflow.json").error, Error::FILE_CORRUPT);
    EXPECT_EQ(read_json("content/empty.txt").error, Error::FILE_CORRUPT);
    EXPECT_EQ(read_json("content/none.json").error, Error::FILE_NOT_FOUND);
    EXPECT_EQ(read_json("/abs.json").error, Error::INVALID_PARAMETER);
    PackagedData::reset_data_root();
}

}  // namespace
}  // namespace kel
