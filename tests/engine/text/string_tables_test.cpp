/*
 * Checks which registered string table answers a key and when a table stops answering. Tables are
 * added and removed through static calls on shared state, so the fixture clears it on both sides
 * of a test. A lookup takes the first English table that has a text for the key and otherwise
 * gives back the key itself.
 */
#include "engine/text/string_tables.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Fills the table while it can still be changed and returns it as pointer to const, so the tests
// and the register can share one object that neither alters.
std::shared_ptr<const StringTable> table(std::string locale, Dict messages) {
    auto t = std::make_shared<StringTable>();
    t->locale = std::move(locale);
    t->messages = std::move(messages);
    return t;
}

class StringTablesTest : public ::testing::Test {
protected:
    void SetUp() override { StringTables::clear(); }
    void TearDown() override { StringTables::clear(); }
};

TEST_F(StringTablesTest, LookupAnswersTheTextOrTheKey) {
    // An empty string is a real text and is returned as such, while the number 3 is treated like a
    // missing entry.
    auto a = table("en", Dict{{"story.intro", "The mire wakes."}, {"story.empty", ""}, {"story.num", 3}});
    EXPECT_EQ(StringTables::lookup("story.intro"), "story.intro");
    StringTables::add(a);
    EXPECT_EQ(StringTables::lookup("story.intro"), "The mire wakes.");
    EXPECT_EQ(StringTables::lookup("story.empty"), "");
    EXPECT_EQ(StringTables::lookup("story.num"), "story.num");  // not a text
    EXPECT_EQ(StringTables::lookup("story.none"), "story.none");
}

TEST_F(StringTablesTest, OnlyTheEnglishTablesAnswerAndTheFirstRegisteredWins) {
    auto fr = table("fr", Dict{{"k", "bonjour"}});
    auto first = table("en", Dict{{"k", "first"}});
    auto second = table("en", Dict{{"k", "second"}, {"only", "second only"}});
    // The French table goes in first, so it would win by order alone if the locale were not looked
    // at.
    StringTables::add(fr);
    StringTables::add(first);
    StringTables::add(second);
    EXPECT_EQ(StringTables::lookup("k"), "first");
    // The first table lacks this key, so the search moves on to the next one.
    EXPECT_EQ(StringTables::lookup("only"), "second only");
    StringTables::remove(first);
    // Once the first table is gone, the second one takes over the key they both hold.
    EXPECT_EQ(StringTables::lookup("k"), "second");
}

TEST_F(StringTablesTest, RegistrationsAreCountedPerTable) {
    // The old scene's presenter registered the shared table; the new scene's registers it again;
    // the old one's late removal must not drop the new registration.
    auto shared = table("en", Dict{{"k", "v"}});
    StringTables::add(shared);
    StringTables::add(shared);
    EXPECT_EQ(StringTables::registration_count(shared), 2);
    StringTables::remove(shared);
    EXPECT_TRUE(StringTables::has(shared));
    EXPECT_EQ(StringTables::lookup("k"), "v");
    StringTables::remove(shared);
    EXPECT_FALSE(StringTables::has(shared));
    EXPECT_EQ(StringTables::lookup("k"), "k");
    // Extra removals and null tables are harmless.
    StringTables::remove(shared);
    StringTables::add(nullptr);
    // The surplus removal must leave the count at 0; a count of -1 would swallow the next
    // registration.
    EXPECT_EQ(StringTables::registration_count(shared), 0);
}

}  // namespace
}  // namespace kel
