// Enemy definitions and archetypes, and contact-damage profiles.
#include <gtest/gtest.h>

#include <functional>

#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content_builders.h"

namespace kel {
namespace {

using test::make_enemy;
using test::violation_of;

// The defaults form a valid queue that also meets the stricter leech_hound contract. All queue
// fields are written on every call, so a second call on the same enemy leaves nothing over from
// the first. Arguments are positional: to spoil the cooldown, a case must repeat the values before
// it.
void make_queued(EnemyDefinition& e, double min = 59.0, double max = 96.0, double age = 0.2,
                 double commit = 72.0, double vertical = 2.0, double cooldown = 2.2) {
    e.uses_attack_queue = true;
    e.attack_queue_min_root_distance = min;
    e.attack_queue_max_root_distance = max;
    e.attack_queue_min_age_seconds = age;
    e.attack_commit_max_root_distance = commit;
    e.attack_commit_max_vertical_distance = vertical;
    e.attack_cooldown_seconds = cooldown;
}

// The id is the only thing a default profile lacks, so the rest of its defaults pass validate().
std::shared_ptr<ContactDamageProfile> make_contact() {
    auto p = std::make_shared<ContactDamageProfile>();
    p->contact_id = "grunt_body";
    return p;
}

// Unlike the boss and difficulty checks, validate() here stops at the first broken rule and throws
// that sentence alone. Each case must therefore leave the earlier rules intact, or another
// sentence would hide the one under test.
TEST(EnemyDefinitionValidation, EachRuleFailsWithItsSentence) {
    struct Case {
        const char* rule;
        std::function<void(EnemyDefinition&)> spoil;
        const char* sentence;
    };
    // Queue cases adjust the commit distance along with the band. For example, queue_min passes
    // commit 0 with minimum 0, so the commit still lies within the band and only the
    // positive-minimum rule breaks. In queue_order the band 60 to 50 is reversed, and its order is
    // reported before the commit distance of 55 is judged.
    const Case cases[] = {
        {"id", [](auto& e) { e.enemy_id.clear(); }, "enemy_id required"},
        {"frames", [](auto& e) { e.animation_frames.pop_back(); }, "animation frame metadata mismatch"},
        {"fps", [](auto& e) { e.animation_fps.push_back(1.0f); }, "animation FPS metadata mismatch"},
        {"loops", [](auto& e) { e.animation_loops.clear(); }, "animation loop metadata mismatch"},
        {"attack", [](auto& e) { e.attack_definition = nullptr; },
         "authoritative attack_definition required"},
        {"attack_rules",
         [](auto& e) {
             // The enemy runs its attack's validation and passes the sentence on unchanged, with
             // no enemy name in front. The broken attack is a separate object, complete except for
             // the whiff flag.
             auto a = test::make_attack("grunt_swipe");
             a->whiff_confirms = true;
             a->input_kind = "enemy";
             e.attack_definition = a;
         },
         "Whiffs cannot authorize hit confirmation"},
        {"contact",
         [](auto& e) {
             // A contact profile is optional, but once attached its own rules apply and its
             // sentence comes through unchanged.
             auto p = make_contact();
             p->damage = 0;
             e.contact_damage_profile = p;
         },
         "ContactDamageProfile damage must be positive"},
        {"legacy_queue", [](auto& e) { e.attack_cooldown_seconds = 0.5; },
         "legacy enemy lifecycle cannot carry inactive queue tuning"},
        {"queue_min", [](auto& e) { make_queued(e, 0.0, 96.0, 0.2, 0.0); },
         "EnemyDefinition 'mire_grunt' attack_queue_min_root_distance must be positive"},
        {"queue_order", [](auto& e) { make_queued(e, 60.0, 50.0, 0.2, 55.0); },
         "EnemyDefinition 'mire_grunt' attack queue band must be ordered"},
        {"commit_near", [](auto& e) { make_queued(e, 59.0, 96.0, 0.2, 58.9); },
         "queued attack commit distance must remain inside its eligibility band"},
        {"commit_far", [](auto& e) { make_queued(e, 59.0, 96.0, 0.2, 96.1); },
         "queued attack commit distance must remain inside its eligibility band"},
        {"vertical", [](auto& e) { make_queued(e, 59.0, 96.0, 0.2, 72.0, 0.0); },
         "EnemyDefinition 'mire_grunt' attack_commit_max_vertical_distance must be positive"},
        {"age", [](auto& e) { make_queued(e, 59.0, 96.0, 0.0); },
         "EnemyDefinition 'mire_grunt' attack_queue_min_age_seconds must be positive"},
        {"cooldown", [](auto& e) { make_queued(e, 59.0, 96.0, 0.2, 72.0, 2.0, 0.0); },
         "EnemyDefinition 'mire_grunt' attack_cooldown_seconds must be positive"},
        {"hound_pin",
         [](auto& e) {
             // The general queue rules still hold, since commit 72 lies between 60 and 96. Only
             // the pinned minimum for this id is broken, and the same numbers would pass under
             // another id.
             e.enemy_id = "leech_hound";
             make_queued(e, 60.0);
         },
         "leech_hound attack_queue_min_root_distance must remain 59.0"},
        {"hound_cooldown",
         [](auto& e) {
             // The cooldown of 2.3 is positive, so the general rule accepts it and the hound's
             // pinned 2.2 rejects it.
             e.enemy_id = "leech_hound";
             make_queued(e, 59.0, 96.0, 0.2, 72.0, 2.0, 2.3);
         },
         "leech_hound attack_cooldown_seconds must remain 2.2"},
        {"regions", [](auto& e) { e.hurt_regions.clear(); }, "anatomical hurt_regions required"},
        {"alpha",
         [](auto& e) {
             // One positive component is not enough: the zero in the other one breaks the rule.
             e.visible_alpha_extents = {251, 0};
         },
         "visible-alpha root extents must be positive composition metadata"},
        {"region_null", [](auto& e) { e.hurt_regions.push_back(nullptr); },
         "hurt_regions cannot contain null"},
        {"region_rules", [](auto& e) { e.hurt_regions = {test::make_region("")}; },
         "HurtRegion region_id required"},
        {"health", [](auto& e) { e.health = 0; }, "EnemyDefinition 'mire_grunt' health must be positive"},
        {"speed", [](auto& e) { e.move_speed = -10.0; },
         "EnemyDefinition 'mire_grunt' move_speed must be positive"},
        {"still", [](auto& e) { e.move_speed = 0.0; },
         "EnemyDefinition 'mire_grunt' move_speed must be positive"},
        {"frame_count", [](auto& e) { e.animation_frames[1] = 0; },
         "EnemyDefinition 'mire_grunt' animation 'walk' frame count must be positive"},
        {"frame_rate", [](auto& e) { e.animation_fps[3] = -2.0f; },
         "EnemyDefinition 'mire_grunt' animation 'hurt' FPS must be positive"},
    };
    // The unspoiled enemy has to pass first, otherwise the sentences below could come from the
    // builder and not from the case.
    EXPECT_EQ(violation_of([] { make_enemy()->validate(); }), "");
    for (const Case& c : cases) {
        auto e = make_enemy();
        c.spoil(*e);
        // The rule label is printed on failure because some cases share a sentence, such as
        // commit_near with commit_far, and speed with still.
        EXPECT_EQ(violation_of([&] { e->validate(); }), c.sentence) << c.rule;
    }
}

// Rules are checked in order and the first broken one is the sentence, for an enemy and for a
// contact profile broken in two places at once.
TEST(EnemyDefinitionValidation, WithTwoRulesBrokenTheFirstSentenceWins) {
    auto e = make_enemy();
    // The later rule is broken first in the code, so passing depends on the order of the checks
    // and not on the order of these lines.
    e->health = 0;
    e->enemy_id.clear();
    EXPECT_EQ(violation_of([&] { e->validate(); }), "enemy_id required");
    auto p = make_contact();
    // A hit stop of 0.09 exceeds the 0.08 limit, but the missing id is checked earlier and wins.
    p->hit_stop_seconds = 0.09;
    p->contact_id.clear();
    EXPECT_EQ(violation_of([&] { p->validate(); }), "ContactDamageProfile contact_id required");
    // A contact profile broken inside an enemy: the enemy's earlier rule still comes first.
    auto with_contact = make_enemy();
    // The profile still has both faults from above. The enemy checks its animation metadata before
    // it validates the contact profile, so neither profile sentence appears.
    with_contact->contact_damage_profile = p;
    with_contact->animation_loops.clear();
    EXPECT_EQ(violation_of([&] { with_contact->validate(); }), "animation loop metadata mismatch");
}

TEST(EnemyDefinitionValidation, QueueBandEdgesAndTheHoundContract) {
    auto e = make_enemy();
    // A commit distance equal to the band's minimum is accepted, and the next call shows the same
    // for the maximum. With 58.9 and 96.1 failing in the table, the band includes both ends.
    make_queued(*e, 59.0, 96.0, 0.2, 59.0);
    EXPECT_EQ(violation_of([&] { e->validate(); }), "");
    make_queued(*e, 59.0, 96.0, 0.2, 96.0);
    EXPECT_EQ(violation_of([&] { e->validate(); }), "");
    make_queued(*e, 60.0, 90.0, 0.5, 70.0, 4.0, 1.0);  // other kinds tune freely
    EXPECT_EQ(violation_of([&] { e->validate(); }), "");
    // Only the id changes, and the tuning that just passed now fails. Several values differ from
    // the hound's contract, so the test asks for some violation without fixing which comes first.
    e->enemy_id = "leech_hound";
    EXPECT_NE(violation_of([&] { e->validate(); }), "");
    // The hound's pins allow a tiny difference: 2.2000001 passes as 2.2, while 2.3 fails in the
    // table.
    make_queued(*e, 59.0, 96.0, 0.2, 72.0, 2.0, 2.2000001);
    EXPECT_EQ(violation_of([&] { e->validate(); }), "");
    auto legacy_hound = make_enemy("leech_hound");  // the contract binds only a queued hound
    EXPECT_EQ(violation_of([&] { legacy_hound->validate(); }), "");
}

TEST(EnemyDefinitionValidation, ContactOnlyAttackIsValidatedByItsOwnRules) {
    auto e = make_enemy("mud_spider");
    // The enemy holds any attack through the same field, and validation follows the object's real
    // type. This attack has no active windows and still passes, because the contact-only rules
    // expect none.
    e->attack_definition = test::make_contact_only_attack();
    e->contact_damage_profile = make_contact();
    EXPECT_EQ(violation_of([&] { e->validate(); }), "");
    auto with_window = test::make_contact_only_attack();
    // Adding one window breaks the contact-only rule, and its sentence reaches the caller through
    // the enemy's validate().
    with_window->active_windows = {test::make_window(0.0, 0.5)};
    e->attack_definition = with_window;
    EXPECT_EQ(violation_of([&] { e->validate(); }), "Contact-only enemy attacks must have no active windows");
}

TEST(EnemyDefinitionGeometry, BodyRectIsRelativeToTheRoot) {
    auto e = make_enemy();
    // The root is the middle of the bottom edge. With a body 38 wide and 76 high, x starts at 100
    // - 19 = 81 and y at 704 - 76 = 628, so the rectangle ends at the root's y of 704.
    EXPECT_EQ(e->body_rect({100, 704}), Rect2(81, 628, 38, 76));
}

TEST(ContactDamageProfileRules, EachRuleFailsWithItsSentence) {
    struct Case {
        std::function<void(ContactDamageProfile&)> spoil;
        const char* sentence;
    };
    const Case cases[] = {
        {[](auto& p) { p.contact_id.clear(); }, "ContactDamageProfile contact_id required"},
        {[](auto& p) { p.damage = 0; }, "ContactDamageProfile damage must be positive"},
        {[](auto& p) { p.knockback_x = -1.0; }, "ContactDamageProfile knockback cannot be negative"},
        {[](auto& p) { p.contact_slop_px = 4.5; }, "ContactDamageProfile contact slop must stay narrow"},
        {[](auto& p) { p.contact_slop_px = -0.5; }, "ContactDamageProfile contact slop must stay narrow"},
        {[](auto& p) {
             // A slop of 4.0 is still within its limit, so the earlier rule passes. The rearm
             // clearance equals it, and the rule demands strictly more.
             p.contact_slop_px = 4.0;
             p.rearm_clearance_px = 4.0;
         },
         "ContactDamageProfile rearm clearance must exceed contact slop"},
        {[](auto& p) { p.source_cooldown_seconds = 0.09; },
         "ContactDamageProfile requires a bounded source cooldown"},
        {[](auto& p) { p.hit_stop_seconds = 0.09; },
         "ContactDamageProfile hit stop must stay within 0 to 0.08 seconds"},
    };
    EXPECT_EQ(violation_of([] { make_contact()->validate(); }), "");
    for (const Case& c : cases) {
        auto p = make_contact();
        c.spoil(*p);
        EXPECT_EQ(violation_of([&] { p->validate(); }), c.sentence);
    }
    auto p = make_contact();
    // This is the accepted neighbor of the failing case: slop stays at its upper limit of 4.0, and
    // a clearance of 4.5 is enough to exceed it.
    p->contact_slop_px = 4.0;
    p->rearm_clearance_px = 4.5;
    EXPECT_EQ(violation_of([&] { p->validate(); }), "");
}

TEST(ContactDamageProfileRules, AllowedStates) {
    auto p = make_contact();
    // Both states pass with the default allowed_states, so a caller cannot rely on the profile to
    // filter out 'defeat'.
    EXPECT_TRUE(p->is_state_allowed("tell"));
    EXPECT_TRUE(p->is_state_allowed("defeat"));  // the director, not the profile, spares defeated enemies
    // Assigning the list replaces the default completely; 'move' is refused because it is not
    // named.
    p->allowed_states = {"tell"};
    EXPECT_TRUE(p->is_state_allowed("tell"));
    EXPECT_FALSE(p->is_state_allowed("move"));
}

// The archetype is valid both in its own fields and in the definition it points to. Its enemy_id
// must equal the definition's id, and make_enemy() supplies the same 'mire_grunt' by default.
EnemyArchetype make_archetype() {
    EnemyArchetype a;
    a.enemy_id = "mire_grunt";
    a.role = "bruiser";
    a.definition = make_enemy();
    a.asset_manifest_id = "mire_grunt_art";
    a.stats = Dict{{"health", 3}, {"score_on_defeat", 150}};
    a.movement =
        Dict{{"move_speed_px_per_second", 70}, {"preferred_range_px", 58}, {"movement_animation", "walk"}};
    // This id matches the definition's attack, but validation does not compare the two: the entry
    // test below uses 'bite' and gets no sentence about a mismatch.
    a.attacks = {Dict{{"attack_id", "grunt_swipe"}}};
    a.body_references = Dict{{"body", "x"}, {"hurtbox", "y"}};
    a.animations = {Dict{{"name", "idle"},
                         {"runtime_texture", "t"},
                         {"frames", 4},
                         {"fps", 6},
                         {"loop", true},
                         {"cell", List{384, 192}},
                         {"pivot", List{128, 176}}}};
    a.provenance =
        Dict{{"source_status", "generated"}, {"rights_status", "owned"}, {"shipping_status", "ok"}};
    return a;
}

TEST(EnemyArchetypeValidation, EmptyArchetypeReportsEveryMissingField) {
    EnemyArchetype a;
    // The version is spoiled by hand so that its sentence can be checked at the head of the list,
    // before the missing fields.
    a.schema_version = 0;
    // With no definition the validator reports it as required and skips the id comparison, which
    // would need the object.
    EXPECT_EQ(
        a.get_validation_errors(),
        (ValidationErrors{"schema_version must be 1", "enemy_id is required", "definition is required",
                          "asset_manifest_id is required", "role is required", "stats missing 'health'",
                          "stats missing 'score_on_defeat'", "movement missing 'move_speed_px_per_second'",
                          "movement missing 'preferred_range_px'", "movement missing 'movement_animation'",
                          "attacks must not be empty", "body_references missing 'body'",
                          "body_references missing 'hurtbox'", "animations must not be empty",
                          "provenance missing 'source_status'", "provenance missing 'rights_status'",
                          "provenance missing 'shipping_status'"}));
    EXPECT_TRUE(make_archetype().get_validation_errors().empty());
}

TEST(EnemyArchetypeValidation, EntryRules) {
    EnemyArchetype a = make_archetype();
    // The definition is valid by itself; only its id disagrees with the archetype, and that
    // sentence comes first.
    a.definition = make_enemy("leech_hound");
    // Each repeat after the first is reported, so three 'bite' entries give two sentences. Ids are
    // compared as text, which makes the number 7 and the string "7" duplicates. The entry without
    // an id gets a missing sentence and takes no part in the duplicate check.
    a.attacks = {Dict{{"attack_id", "bite"}}, Dict{{"name", "x"}},    Dict{{"attack_id", "bite"}},
                 Dict{{"attack_id", "bite"}}, Dict{{"attack_id", 7}}, Dict{{"attack_id", "7"}}};
    // This is a copy, so erasing keys leaves the first animation whole. It keeps the name 'idle',
    // which is why it also counts as a duplicate after its two missing keys.
    Dict no_cell = a.animations[0];
    no_cell.erase("cell");
    no_cell.erase("pivot");
    Dict nameless = a.animations[0];
    nameless.erase("name");
    // The braces copy their elements before the assignment replaces the old list, so reading
    // a.animations[0] here is valid. Two nameless entries give two missing sentences and no
    // duplicate one.
    a.animations = {a.animations[0], no_cell, nameless, nameless};
    EXPECT_EQ(
        a.get_validation_errors(),
        (ValidationErrors{"definition enemy_id 'leech_hound' does not match archetype 'mire_grunt'",
                          "attack missing 'attack_id'", "duplicate attack id 'bite'",
                          "duplicate attack id 'bite'", "duplicate attack id '7'", "animation missing 'cell'",
                          "animation missing 'pivot'", "duplicate animation name 'idle'",
                          "animation missing 'name'", "animation missing 'name'"}));
}

TEST(EnemyArchetypeValidation, ValidateJoinsThenChecksTheDefinition) {
    EnemyArchetype a = make_archetype();
    a.role.clear();
    a.asset_manifest_id.clear();
    // The archetype's own errors are joined into one message. They follow the check order, asset
    // manifest before role, although role was cleared first.
    EXPECT_EQ(violation_of([&] { a.validate(); }),
              "EnemyArchetype validation failed:\n- asset_manifest_id is required\n- role is required");
    a = make_archetype();
    auto broken = make_enemy();
    // The archetype's own fields stay valid, so only the definition's rules can fail.
    broken->hurt_regions.clear();
    a.definition = broken;
    EXPECT_TRUE(a.get_validation_errors().empty());  // the catalog's list does not run definition rules
    // validate() goes one step further than the list and validates the definition too. That
    // sentence arrives alone, without the archetype heading, because the definition throws it.
    EXPECT_EQ(violation_of([&] { a.validate(); }), "anatomical hurt_regions required");
}

}  // namespace
}  // namespace kel
