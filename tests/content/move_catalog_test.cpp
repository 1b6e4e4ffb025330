// The hero's move catalog: contextual selection and the catalog's error list.
#include <gtest/gtest.h>

#include "content/move_catalog.h"
#include "content_builders.h"

namespace kel {
namespace {

using test::make_catalog;
using test::violation_of;

// Runs contextual attack selection and catalog validation against catalogs built by make_catalog,
// comparing chosen attack ids and exact error sentences. Selection is driven from a table of
// stick, speed, grace and posture, while validation starts from a good or bare catalog and breaks
// it on purpose. Each test makes its own catalog before changing it, so no test depends on
// another.
struct SelectionCase {
    double stick;
    double speed;
    double grace;
    const char* posture;
    const char* expected;
};

// The rows sit on either side of each limit. Speed 72 with stick 0.25 is already outside the
// neutral band: grace 0.05 turns that row from jab to tackle, while at stick 0.2 and speed 0 the
// same grace changes nothing. Duck posture outranks all of this, even at stick 1.0 and speed 300.
TEST(MoveSelection, PicksByPostureThenNeutralBandThenRunningIntent) {
    const SelectionCase cases[] = {
        {0.0, 0.0, 0.0, "duck", "player_duck_jab"},
        {1.0, 300.0, 0.5, "duck", "player_duck_jab"},
        {-0.9, -200.0, 0.0, "duck", "player_duck_jab"},
        {0.0, 0.0, 0.0, "standing", "player_jab"},
        {0.25, 71.9, 0.0, "standing", "player_jab"},      // neutral band, both edges
        {0.25, 72.0, 0.0, "standing", "player_jab"},      // between the bands without grace
        {0.25, 72.0, 0.05, "standing", "player_tackle"},  // between the bands with grace
        {0.2, 0.0, 0.05, "standing", "player_jab"},       // neutral wins over the grace
        {0.3, 0.0, 0.05, "standing", "player_tackle"},
        {0.3, 0.0, 0.0, "standing", "player_jab"},
        {0.65, 0.0, 0.0, "standing", "player_tackle"},  // running stick threshold, included
        {0.649, 119.9, 0.0, "standing", "player_jab"},
        {-0.7, 0.0, 0.0, "standing", "player_tackle"},   // magnitudes only
        {0.0, 120.0, 0.0, "standing", "player_tackle"},  // running speed threshold, included
        {0.0, -130.0, 0.0, "standing", "player_tackle"},
        {0.1, -80.0, 0.0, "standing", "player_jab"},
    };
    auto catalog = make_catalog();
    for (const SelectionCase& c : cases) {
        auto move = catalog->select_ground_attack(c.stick, c.speed, c.grace, c.posture);
        // Stops the test on a null move, because the next check dereferences it.
        ASSERT_TRUE(move) << c.stick << " " << c.speed;
        EXPECT_EQ(move->attack_id, c.expected) << "stick " << c.stick << " speed " << c.speed << " grace "
                                               << c.grace << " posture " << c.posture;
    }
    EXPECT_EQ(catalog->select_ground_attack(0.0, 0.0, 0.0)->attack_id, "player_jab");  // standing by default
    EXPECT_EQ(catalog->select_air_attack()->attack_id, "player_jab");
}

TEST(MoveSelection, MissingMoveAnswersNone) {
    auto catalog = make_catalog();
    // The leading null makes the lookup step over an empty entry before it finds the jab.
    catalog->moves = {nullptr, test::make_attack("player_jab")};
    // Full stick asks for the tackle, which is absent. The answer is null, not a fallback to the
    // jab that is present.
    EXPECT_EQ(catalog->select_ground_attack(1.0, 0.0, 0.0), nullptr);
    EXPECT_EQ(catalog->select_ground_attack(0.0, 0.0, 0.0, "duck"), nullptr);
    EXPECT_EQ(catalog->get_move("player_jab"), catalog->moves[1]);
    EXPECT_EQ(catalog->get_move("player_kick"), nullptr);
}

TEST(MoveCatalogValidation, ReportsEveryBrokenRuleInOrder) {
    MoveCatalog bare;
    // Only actor_id and input_action need clearing, since catalog_id is already empty in a default
    // catalog.
    bare.actor_id.clear();
    bare.input_action.clear();
    bare.schema_version = 2;
    // The whole list is compared, so adding, removing or reordering a rule changes this
    // expectation.
    EXPECT_EQ(
        bare.get_validation_errors(),
        (ValidationErrors{"schema_version must be 1", "catalog_id is required", "actor_id is required",
                          "input_action is required", "selection missing 'one_button_contextual'",
                          "selection missing 'running_intent'", "selection missing 'neutral_intent'",
                          "selection missing 'duck_intent'", "selection missing 'input_buffer_seconds'",
                          "required move 'player_jab' is missing", "required move 'player_tackle' is missing",
                          "required move 'player_duck_jab' is missing"}));
    EXPECT_TRUE(make_catalog()->get_validation_errors().empty());
}

TEST(MoveCatalogValidation, MoveEntriesNullEmptyAndDuplicate) {
    auto catalog = make_catalog();
    // Entry numbers in the sentences count from 0. The two empty ids are each reported as missing,
    // not as duplicates of each other.
    catalog->moves = {test::make_attack("player_jab"), test::make_attack("player_jab"), nullptr,
                      test::make_attack(""), test::make_attack("")};
    EXPECT_EQ(catalog->get_validation_errors(),
              (ValidationErrors{"duplicate move id 'player_jab'", "move entry 2 is null",
                                "move entry 3 has no attack_id", "move entry 4 has no attack_id",
                                "required move 'player_tackle' is missing",
                                "required move 'player_duck_jab' is missing"}));
}

TEST(MoveCatalogValidation, ValidateJoinsSentencesThenValidatesMoves) {
    auto catalog = make_catalog();
    catalog->catalog_id.clear();
    catalog->selection = Dict{};
    // Selection keys are checked for presence only: a list, a string, a number and even a null
    // value all count as present, which leaves input_buffer_seconds as the one missing key.
    catalog->selection.set("one_button_contextual", List{});
    catalog->selection.set("running_intent", "x");
    catalog->selection.set("neutral_intent", 3);
    catalog->selection.set("duck_intent", Value());
    EXPECT_EQ(violation_of([&] { catalog->validate(); }),
              "MoveCatalog validation failed:\n- catalog_id is required\n- selection missing "
              "'input_buffer_seconds'");
    catalog = make_catalog();
    auto broken = test::make_attack("player_tackle");
    broken->whiff_confirms = true;
    // The replacement keeps the id player_tackle, so the catalog's own list stays empty and
    // validation goes on to the moves. The sentence is then the move's own, without the
    // MoveCatalog heading.
    catalog->moves[1] = broken;
    EXPECT_EQ(violation_of([&] { catalog->validate(); }), "Whiffs cannot authorize hit confirmation");
}

}  // namespace
}  // namespace kel
