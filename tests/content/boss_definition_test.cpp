// The boss definition's review contract: every pinned group, the attack ids, names and pages.
#include <gtest/gtest.h>

#include <functional>

#include "content/boss_definition.h"
#include "content_builders.h"

namespace kel {
namespace {

// A default BossDefinition already holds every pinned scalar, as the defaults test below shows, so
// only the attacks, animation names and art pages need filling. The boss comes back by value, so a
// test can spoil its own copy freely.
BossDefinition make_boss() {
    BossDefinition b;
    b.attacks = {Dict{{"attack_id", "root_sweep"}}, Dict{{"attack_id", "mire_drop"}}};
    // The names are copied from the class's own list, so the builder stays complete when that list
    // changes. Exact spelling and positions are pinned separately in the defaults test.
    b.required_animation_names.assign(std::begin(BossDefinition::REVIEWED_ANIMATION_NAMES),
                                      std::end(BossDefinition::REVIEWED_ANIMATION_NAMES));
    b.art_page_paths = {"a.png", "b.png", "c.png", "d.png"};
    return b;
}

// The expected list is built in check order: the attacks sentence, one sentence per reviewed name,
// then the pages. No scalar group appears, which proves that the defaults satisfy all of them.
TEST(BossValidation, DefaultsMissOnlyTheLists) {
    ValidationErrors expected{"Bogroot attacks must remain root_sweep then mire_drop"};
    for (const char* name : BossDefinition::REVIEWED_ANIMATION_NAMES)
        expected.push_back(std::string("missing reviewed boss animation '") + name + "'");
    expected.push_back("Bogroot must reference four reviewed raster pages");
    EXPECT_EQ(BossDefinition().get_validation_errors(), expected);
    // The loop above would accept any spelling, because it reads the same array as the validator.
    // These two literals tie it down: index 0 is the attacks sentence, so index 1 is the first
    // name and index 10 the tenth.
    EXPECT_EQ(expected[1], "missing reviewed boss animation 'idle'");
    EXPECT_EQ(expected[10], "missing reviewed boss animation 'defeat'");
    EXPECT_TRUE(make_boss().get_validation_errors().empty());
    EXPECT_EQ(make_boss().max_stage02_award(), 1700);
}

// The table first covers each group with one sample, then goes through further pinned values one
// at a time. Many changes are a single unit or a hundredth, so a check loosened to accept near
// values would fail here.
TEST(BossValidation, EachPinnedGroupDriftsOnce) {
    struct Case {
        std::function<void(BossDefinition&)> spoil;
        const char* sentence;
    };
    const Case cases[] = {
        {[](auto& b) { b.boss_id = "bogroot"; }, "boss authority identity drifted"},
        {[](auto& b) { b.phase2_health_threshold = 3; }, "Bogroot health/phase threshold must remain 8/4"},
        {[](auto& b) {
             b.checkpoint_root = {5040, 700};
         },
         "Bogroot arena roots drifted"},
        {[](auto& b) { b.phase1_exposure_seconds = 1.81; }, "Bogroot exposure contract drifted"},
        {[](auto& b) { b.stage_completion_bonus = 250; }, "Bogroot damage or score authority drifted"},
        {[](auto& b) { b.intro_lock_seconds = 1.0; }, "Bogroot presentation timing drifted"},
        {[](auto& b) {
             // Two values of the same group are spoiled together, yet one sentence is expected. A
             // group reports once however many of its fields drift.
             b.preferred_separation_px = {200, 420};
             b.lumber_speed_px_per_second = 80.0;
         },
         "Bogroot locomotion contract drifted"},
        {[](auto& b) { b.phase2_mire_tell_seconds = 0.9; }, "Bogroot attack timing contract drifted"},
        {[](auto& b) {
             b.mire_half_extents = {44, 14};
         },
         "Bogroot damage-instance geometry or speed drifted"},
        {[](auto& b) {
             b.exposed_core_center_right = {-42, -98};
         },
         "Bogroot contact regions drifted"},
        {[](auto& b) { b.art_page_paths.pop_back(); }, "Bogroot must reference four reviewed raster pages"},
        {[](auto& b) { b.contact_damage_profile = std::make_shared<ContactDamageProfile>(); },
         "Bogroot passive body contact must remain disabled; authored attacks own damage"},
        // Every other pinned value of each group, one at a time.
        {[](auto& b) { b.schema_version = 2; }, "boss authority identity drifted"},
        {[](auto& b) { b.max_health = 9; }, "Bogroot health/phase threshold must remain 8/4"},
        {[](auto& b) {
             // Only x moves away from the pinned root. Both coordinates belong to the check, so
             // one wrong component is enough for the arena sentence.
             b.root = {5661, 704};
         },
         "Bogroot arena roots drifted"},
        {[](auto& b) {
             b.arena_planes_x = {5000, 6081};
         },
         "Bogroot arena roots drifted"},
        {[](auto& b) { b.max_damage_per_exposure = 3; }, "Bogroot exposure contract drifted"},
        {[](auto& b) { b.phase2_exposure_seconds = 1.56; }, "Bogroot exposure contract drifted"},
        {[](auto& b) { b.damage_per_player_hit = 2; }, "Bogroot damage or score authority drifted"},
        {[](auto& b) { b.score_on_defeat = 999; }, "Bogroot damage or score authority drifted"},
        {[](auto& b) { b.encounter_clear_bonus = 501; }, "Bogroot damage or score authority drifted"},
        {[](auto& b) { b.defeat_presentation_seconds = 1.9; }, "Bogroot presentation timing drifted"},
        {[](auto& b) { b.lumber_speed_px_per_second = 61.0; }, "Bogroot locomotion contract drifted"},
        {[](auto& b) {
             b.preferred_separation_px = {260, 421};
         },
         "Bogroot locomotion contract drifted"},
        {[](auto& b) { b.attack_arm_separation_max_px = 521; }, "Bogroot locomotion contract drifted"},
        {[](auto& b) {
             b.boss_root_range_x = {5141, 5940};
         },
         "Bogroot locomotion contract drifted"},
        {[](auto& b) { b.cycle_read_seconds = 0.76; }, "Bogroot attack timing contract drifted"},
        {[](auto& b) { b.root_slam_seconds = 0.19; }, "Bogroot attack timing contract drifted"},
        {[](auto& b) { b.phase1_root_tell_seconds = 0.81; }, "Bogroot attack timing contract drifted"},
        {[](auto& b) { b.phase2_root_tell_seconds = 0.66; }, "Bogroot attack timing contract drifted"},
        {[](auto& b) { b.root_wave_speed_px_per_second = 321.0; },
         "Bogroot damage-instance geometry or speed drifted"},
        {[](auto& b) { b.root_wave_launch_offset_px = 85; },
         "Bogroot damage-instance geometry or speed drifted"},
        {[](auto& b) {
             b.root_wave_half_extents = {28, 15};
         },
         "Bogroot damage-instance geometry or speed drifted"},
        {[](auto& b) {
             // A clamp range is pinned at both ends. Changing just its upper end must still be
             // reported, under the damage-instance group and not as an arena root.
             b.mire_target_clamp_x = {5064, 6017};
         },
         "Bogroot damage-instance geometry or speed drifted"},
        {[](auto& b) {
             b.movement_body_center = {1, -72};
         },
         "Bogroot contact regions drifted"},
        {[](auto& b) {
             b.movement_body_half_extents = {56, 73};
         },
         "Bogroot contact regions drifted"},
        {[](auto& b) {
             b.exposed_core_half_extents = {26, 25};
         },
         "Bogroot contact regions drifted"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid boss. Reusing one would pile up drift from earlier
        // cases and add their sentences to the result.
        BossDefinition b = make_boss();
        c.spoil(b);
        // The whole list is compared, not searched, so a case also fails when its change sets off
        // a second group or repeats its own sentence.
        EXPECT_EQ(b.get_validation_errors(), ValidationErrors{c.sentence});
    }
}

// Groups are checked in order: two drifted groups give both sentences, the first group's first.
TEST(BossValidation, TwoDriftedGroupsReportInGroupOrder) {
    // The fields are spoiled in the reverse of the check order. The score bonus is changed first
    // but reported second, so the output follows the validator's sequence and not the order of
    // assignment.
    BossDefinition b = make_boss();
    b.stage_completion_bonus = 250;
    b.boss_id = "bogroot";
    EXPECT_EQ(b.get_validation_errors(), (ValidationErrors{"boss authority identity drifted",
                                                           "Bogroot damage or score authority drifted"}));
}

TEST(BossValidation, ToleranceAndFreeFields) {
    BossDefinition b = make_boss();
    // A difference of a millionth is accepted, while 1.81 counts as drift in the table above. The
    // check therefore compares with a small tolerance, and exact equality would make this test
    // fail.
    b.phase1_exposure_seconds = 1.800001;
    // This field and the next two belong to no pinned group, so they can be tuned without a
    // sentence.
    b.phase_shift_seconds = 2.0;
    b.root_wave_world_center_y = 680;
    b.guarded_region_half_extents = {70, 80};
    // The reviewed names are a required minimum. An additional name such as 'taunt' is allowed,
    // whereas a missing one is reported.
    b.required_animation_names.push_back("taunt");
    EXPECT_TRUE(b.get_validation_errors().empty());
}

TEST(BossValidation, AttackListRules) {
    struct Case {
        std::vector<Dict> attacks;
        ValidationErrors sentences;
    };
    const Dict sweep{{"attack_id", "root_sweep"}}, drop{{"attack_id", "mire_drop"}},
        nameless{{"kind", "slam"}};
    // An entry without attack_id gets its own sentence and is left out of the order comparison.
    // That is why sweep, drop, nameless gives one sentence: the remaining ids are still the
    // required pair. With sweep, nameless only root_sweep remains, so both sentences appear, the
    // missing id first. A third entry with an id, 'tail', does break the order rule.
    const Case cases[] = {
        {{drop, sweep}, {"Bogroot attacks must remain root_sweep then mire_drop"}},
        {{sweep, drop, Dict{{"attack_id", "tail"}}},
         {"Bogroot attacks must remain root_sweep then mire_drop"}},
        {{sweep, drop, nameless}, {"boss attack requires attack_id"}},
        {{sweep, nameless},
         {"boss attack requires attack_id", "Bogroot attacks must remain root_sweep then mire_drop"}},
    };
    for (const Case& c : cases) {
        BossDefinition b = make_boss();
        b.attacks = c.attacks;
        EXPECT_EQ(b.get_validation_errors(), c.sentences);
    }
    BossDefinition b = make_boss();
    // Offset 3 removes the fourth reviewed name, which the expected text shows to be 'root_slam'.
    // Reordering the reviewed list would change this sentence.
    b.required_animation_names.erase(b.required_animation_names.begin() + 3);
    b.max_health = 10;
    // validate() throws the same sentences as one message, under a heading and each after a
    // newline and dash. Health comes before the animation name although it was spoiled later.
    EXPECT_EQ(
        test::violation_of([&] { b.validate(); }),
        "BossDefinition failed:\n- Bogroot health/phase threshold must remain 8/4\n- missing reviewed boss "
        "animation 'root_slam'");
}

}  // namespace
}  // namespace kel
