/*
 * Checks how JSON becomes typed resource records, from single field values up to files that refer
 * to one another. Tests either load fixture files by packaged path through load and load_as, or
 * hand a JSON string to parse_text. The data root and the loader's cache are reached through
 * static calls, so the fixture sets the root and empties the cache before a test and undoes both
 * afterwards. Good loads are compared by value and by object address; failures by error code and
 * by a fragment of the message.
 */
#include "engine/resource/resource_loader.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/io/packaged_data.h"
#include "engine/text/string_table.h"
#include "resource_test_types.h"

namespace kel {
namespace {

using namespace kel::test;

class ResourceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A "type" name in the JSON is looked up among registered classes, and an unknown name
        // fails the load, so this has to run before the first load of a test.
        register_test_types();
        PackagedData::set_data_root(std::string(KELVARO_TEST_FIXTURES) + "/resource");
        // Cached records answer by path, and a path means something only relative to the data
        // root. Emptying the cache keeps a record loaded by an earlier test from answering here.
        ResourceLoader::clear_cache();
    }
    void TearDown() override {
        ResourceLoader::clear_cache();
        PackagedData::reset_data_root();
    }
};

TEST_F(ResourceLoaderTest, LoadsFieldsOfEveryKind) {
    std::string msg;
    auto jab = ResourceLoader::load_as<TestAttack>("content/attacks/jab.res.json", &msg);
    ASSERT_TRUE(jab) << msg;
    EXPECT_EQ(jab->resource_path(), "content/attacks/jab.res.json");
    EXPECT_EQ(jab->resource_type(), "TestAttack");
    EXPECT_EQ(jab->attack_id, "jab");
    EXPECT_EQ(jab->total_seconds, 0.5);
    EXPECT_EQ(jab->damage, 2);  // 2.0 is a whole number
    EXPECT_EQ(jab->cell, Vector2i(48, 48));
    // The comparison is exact, so each JSON number must narrow to the same float as the literal
    // beside it.
    EXPECT_EQ(jab->curve, (std::vector<float>{0.1f, 1.0f, 2.5f}));
    EXPECT_EQ(jab->tint, Color(1.18f, 1.12f, 0.72f, 1.0f));
    EXPECT_TRUE(jab->enabled);  // absent: class default

    // Free dictionaries keep key order and kinds; points stay lists of numbers.
    std::vector<std::string> keys;
    // The keys are gathered in iteration order and compared with the unsorted z, a, f, b, n, so a
    // container that sorted its keys would fail here.
    for (const auto& [k, _] : jab->tuning) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "f", "b", "n"}));
    // A free dictionary has no declared field type to convert to, so the kind of each value has to
    // come from the JSON itself: whole numbers and reals stay apart.
    EXPECT_TRUE(jab->tuning.find("z")->is_int());
    EXPECT_TRUE(jab->tuning.find("f")->is_real());
    EXPECT_TRUE(jab->tuning.find("b")->is_bool());
    EXPECT_TRUE(jab->tuning.find("a")->is_list());
    EXPECT_TRUE(jab->tuning.find("n")->is_nil());
}

TEST_F(ResourceLoaderTest, NullEntriesAndInlineRecordsOfTheDeclaredClass) {
    auto jab = ResourceLoader::load_as<TestAttack>("content/attacks/jab.res.json");
    ASSERT_TRUE(jab);
    // ASSERT ends the test on a wrong size, since the indexing below would otherwise run past the
    // end of the list. A null in the file keeps its slot, so indexes here match positions in the
    // JSON list.
    ASSERT_EQ(jab->shapes.size(), 3u);
    EXPECT_NE(jab->shapes[0], nullptr);
    EXPECT_EQ(jab->shapes[1], nullptr);
    ASSERT_NE(jab->shapes[2], nullptr);
    EXPECT_EQ(jab->shapes[2]->shape_id, "inline");
    EXPECT_EQ(jab->shapes[2]->resource_type(), "TestShape");
    // The inline record has no file of its own, so its path is empty, while its type is that of
    // the class the list declares.
    EXPECT_EQ(jab->shapes[2]->resource_path(), "");
    EXPECT_EQ(jab->shapes[2]->rect, Rect2(1, 2, 3, 4));
}

TEST_F(ResourceLoaderTest, ASubResourceReferencedTwiceIsOneObject) {
    auto jab = ResourceLoader::load_as<TestAttack>("content/attacks/jab.res.json");
    ASSERT_TRUE(jab);
    // Addresses are compared, not contents: two equal copies of the box would fail this.
    EXPECT_EQ(jab->shapes[0].get(), jab->main_shape.get());
    EXPECT_EQ(jab->main_shape.get(), ResourceLoader::load("content/shapes/box.res.json").resource.get());
    EXPECT_EQ(jab->main_shape->resource_path(), "content/shapes/box.res.json");
    // The cache answers the same object until cleared.
    EXPECT_EQ(ResourceLoader::load("content/attacks/jab.res.json").resource.get(), jab.get());
    ResourceLoader::clear_cache();
    // The variable jab still owns the old record, so its memory cannot be reused by the second
    // load. A different address therefore proves that a new object was built.
    EXPECT_NE(ResourceLoader::load("content/attacks/jab.res.json").resource.get(), jab.get());
}

TEST_F(ResourceLoaderTest, PolymorphicRecordsAndSharingWithinAFile) {
    std::string msg;
    auto cat = ResourceLoader::load_as<TestCatalog>("content/catalog.res.json", &msg);
    ASSERT_TRUE(cat) << msg;
    ASSERT_EQ(cat->attacks.size(), 4u);
    // The list is declared with the base class, so only a cast can show that the entry was built
    // as the derived class with its extra field.
    auto* bite = dynamic_cast<const TestContactAttack*>(cat->attacks[1].get());
    ASSERT_NE(bite, nullptr);
    EXPECT_EQ(bite->contact_radius, 4.0);
    EXPECT_EQ(bite->damage, 3);  // inherited field
    EXPECT_EQ(bite->resource_type(), "TestContactAttack");
    EXPECT_EQ(cat->attacks[2], nullptr);
    // "$ref": "#local" before the record it names: one object for both.
    ASSERT_NE(cat->default_attack, nullptr);
    EXPECT_EQ(cat->default_attack.get(), cat->attacks[3].get());
    EXPECT_NE(dynamic_cast<const TestContactAttack*>(cat->default_attack.get()), nullptr);
    // A reference to a file from inside the catalog and a direct load of that file meet at one
    // shared object.
    EXPECT_EQ(cat->attacks[0].get(), ResourceLoader::load("content/attacks/jab.res.json").resource.get());

    // load_as with the wrong class answers null and says so.
    EXPECT_FALSE(ResourceLoader::load_as<TestShape>("content/catalog.res.json", &msg));
    // The message must name the class that was found in the file, TestCatalog, and not just the
    // one asked for.
    EXPECT_NE(msg.find("TestCatalog"), std::string::npos);
}

TEST_F(ResourceLoaderTest, FileFailuresCarryTheirCodes) {
    struct Case {
        const char* path;
        Error code;
        const char* in_message;
    };
    // The code depends on where the trouble lies. A path given by the caller that climbs out of
    // the root is INVALID_PARAMETER, even though "../resource" would lead back into the same
    // folder. A climbing path written inside a file makes that file FILE_CORRUPT instead.
    const Case cases[] = {
        {"content/none.res.json", Error::FILE_NOT_FOUND, "content/none.res.json"},
        {"../resource/content/catalog.res.json", Error::INVALID_PARAMETER, "../resource"},
        {"content/bad/escape.res.json", Error::FILE_CORRUPT, "../outside.res.json"},
        {"content/bad/cycle_a.res.json", Error::FILE_CORRUPT, "cycle"},
        {"content/bad/overflow.res.json", Error::FILE_CORRUPT, "content/bad/overflow.res.json"},
        {"content/bad/type_error.res.json", Error::FILE_CORRUPT,
         "content/bad/type_error.res.json: field 'shapes[1].rect'"},
    };
    for (const Case& c : cases) {
        ResourceLoadResult r = ResourceLoader::load(c.path);
        EXPECT_FALSE(r.resource) << c.path;
        EXPECT_EQ(r.error, c.code) << c.path;
        EXPECT_NE(r.message.find(c.in_message), std::string::npos) << c.path << " -> " << r.message;
        // A failed load must leave no entry behind, or a later load of the path could find a
        // broken one.
        EXPECT_FALSE(ResourceLoader::is_cached(c.path));
    }
    // The escaping reference names the field it sits in.
    EXPECT_NE(ResourceLoader::load("content/bad/escape.res.json").message.find("field 'default_attack'"),
              std::string::npos);
}

TEST_F(ResourceLoaderTest, TypeErrorsNameTheField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Each text breaks one rule. Kinds are not converted: true is no number, 1 is no bool and "2"
    // is no integer. Lists for vectors and colours need a fitting length, and a "$ref" takes no
    // further keys beside it. Nested trouble is named by its path, such as curve[1] or
    // main_shape.radius. In the case with "#a" and "#b" the first reference resolves to the record
    // under default_attack, so the error has to point at attacks[1].
    const Case cases[] = {
        {R"({"type": "TestAttack", "total_seconds": true})",
         "field 'total_seconds': expected a number, got a bool"},
        {R"({"type": "TestAttack", "damage": 2.5})", "field 'damage': expected a whole number"},
        {R"({"type": "TestAttack", "damage": "2"})", "field 'damage'"},
        {R"({"type": "TestAttack", "enabled": 1})", "field 'enabled': expected a bool"},
        {R"({"type": "TestAttack", "attack_id": 7})", "field 'attack_id': expected a text"},
        {R"({"type": "TestAttack", "cell": [1.5, 2]})", "field 'cell'"},
        {R"({"type": "TestAttack", "offset": [1, 2, 3]})", "field 'offset'"},
        {R"({"type": "TestAttack", "tint": [1, 1]})", "field 'tint'"},
        {R"({"type": "TestAttack", "curve": [1, false]})", "field 'curve[1]'"},
        {R"({"type": "TestAttack", "tags": "a"})", "field 'tags': expected a list"},
        {R"({"type": "TestAttack", "tuning": []})", "field 'tuning': expected a dictionary"},
        {R"({"type": "TestAttack", "extra": {}})", "field 'extra': expected a list"},
        {R"({"type": "TestAttack", "speed": 1})", "field 'speed': unknown field of TestAttack"},
        {R"({"type": "TestAttack", "main_shape": 3})", "field 'main_shape'"},
        {R"({"type": "TestAttack", "main_shape": {"$ref": "content/shapes/box.res.json", "x": 1}})",
         "main_shape"},
        {R"({"type": "TestAttack", "main_shape": {"shape_id": "s", "radius": 2}})",
         "field 'main_shape.radius'"},
        {R"({"type": "TestAttack", "main_shape": {"type": "TestAttack"}})",
         "a TestAttack is not a TestShape"},
        {R"({"type": "TestCatalog", "default_attack": {"$ref": "content/shapes/box.res.json"}})",
         "is a TestShape, not a TestAttack"},
        {R"({"type": "TestCatalog", "default_attack": {"type": "Nope"}})", "unknown record type 'Nope'"},
        {R"({"type": "TestCatalog", "default_attack": {"$ref": "#missing"}})",
         "no record with $id 'missing'"},
        {R"({"type": "TestCatalog", "attacks": [{"$id": "a", "attack_id": "x"}, {"$id": "a"}]})",
         "two records"},
        {R"({"type": "TestCatalog", "default_attack": {"$id": "a", "attack_id": "x", "tags": []}, "attacks": [{"$ref": "#a"}, {"$ref": "#b"}]})",
         "field 'attacks[1]'"},
        {R"({"type": "Unregistered"})", "unknown record type"},
        {R"([1])", "object with a \"type\""},
        {R"({"attack_id": "x"})", "object with a \"type\""},
    };
    for (const Case& c : cases) {
        // The second argument stands in for a file path, and the message has to carry it just as
        // it would for a file on disk.
        ResourceLoadResult r = ResourceLoader::parse_text(c.json, "inline.res.json");
        EXPECT_FALSE(r.resource) << c.json;
        EXPECT_EQ(r.error, Error::FILE_CORRUPT);
        EXPECT_NE(r.message.find("inline.res.json"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.field), std::string::npos) << c.json << " -> " << r.message;
    }
}

TEST_F(ResourceLoaderTest, NumbersAreClampedIntoTheirFields) {
    ResourceLoadResult r = ResourceLoader::parse_text(
        R"({"type": "TestAttack", "damage": 1e300, "big": -1e300, "total_seconds": 1e300, "cell": [5e9, -5e9],
            "offset": [1e300, -1e300]})");
    // Numbers too large for their field are no error, unlike the fractions refused in the table
    // above: the record loads and each value stops at the nearest limit.
    ASSERT_TRUE(r.resource) << r.message;
    auto* a = dynamic_cast<const TestAttack*>(r.resource.get());
    EXPECT_EQ(a->damage, std::numeric_limits<int>::max());
    EXPECT_EQ(a->big, std::numeric_limits<int64_t>::min());
    // A double can hold 1e300, so this field keeps the value that the int field damage had to cut
    // down.
    EXPECT_EQ(a->total_seconds, 1e300);
    // Each component is clamped by itself: 5e9 is above 2147483647 and -5e9 is below -2147483648.
    EXPECT_EQ(a->cell, Vector2i(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()));
    // The result is the largest finite float, not infinity, which a plain narrowing could give.
    EXPECT_EQ(a->offset.x, std::numeric_limits<float>::max());
    // The lowest float is written as minus max(), because min() for a floating type is the
    // smallest positive normal value, unlike min() for the integers above.
    EXPECT_EQ(a->offset.y, -std::numeric_limits<float>::max());
}

TEST_F(ResourceLoaderTest, ASelfReferenceFailsInsteadOfRecursing) {
    // The reference names the catalog that contains it, so resolving it would need a record that
    // is still being built. The load has to notice this and stop with a message.
    ResourceLoadResult r = ResourceLoader::parse_text(
        R"({"type": "TestCatalog", "$id": "me", "attacks": [{"$ref": "#me"}]})", "self.res.json");
    EXPECT_FALSE(r.resource);
    EXPECT_NE(r.message.find("refers to itself"), std::string::npos) << r.message;
}

TEST_F(ResourceLoaderTest, StringTablesAreAnEngineRecord) {
    // register_test_types does not name StringTable, so this load works only if the engine has
    // registered the class by itself.
    auto t = ResourceLoader::load_as<StringTable>("content/strings.en.res.json");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->locale, "en");
    // find answers a pointer, null for a key that is not there, so the test makes sure of it
    // before reading through it.
    ASSERT_NE(t->find("story.intro"), nullptr);
    EXPECT_EQ(*t->find("story.intro"), "The mire wakes.");
    EXPECT_EQ(t->find("absent"), nullptr);
}

}  // namespace
}  // namespace kel
