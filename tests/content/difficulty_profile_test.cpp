// Difficulty profiles: the error list, the modifier walk in stored order, the multipliers.
#include <gtest/gtest.h>

#include "content/content_types.h"
#include "content/difficulty_profile.h"
#include "content_builders.h"
#include "engine/resource/resource_loader.h"

namespace kel {
namespace {

// This is the valid baseline that the tests spoil. Each modifier group is an empty Dict, which is
// enough: the groups must exist, but they need no entries.
DifficultyProfile make_profile() {
    DifficultyProfile d;
    d.difficulty_id = "normal";
    d.display_name = "Normal";
    d.applies_to_stage_ids = {"swamp_walk_01", "swamp_walk_02"};
    for (const char* group : {"player", "enemy", "encounter", "timing", "score", "assist"})
        d.modifiers.set(group, Dict{});
    // The scales mix doubles with an integer 1 on purpose, since both kinds must count as numeric.
    d.accessibility =
        Dict{{"touch_target_scale", 1.0}, {"camera_shake_scale", 1}, {"flash_intensity_scale", 0.5}};
    d.forbidden_overrides = {"scene_path", "stage_art_path",    "animation_cell",
                             "pivot",      "source_provenance", "rights_status"};
    return d;
}

// A default profile lacks its names, stages, groups, accessibility scales and forbidden keys, and
// each gap gets its own sentence in this fixed order. Nothing is said about the schema version,
// the multipliers or the attack limit, so their defaults are already valid.
TEST(DifficultyValidation, DefaultsReportEveryMissingFieldInOrder) {
    DifficultyProfile d;
    EXPECT_EQ(d.get_validation_errors(),
              (ValidationErrors{
                  "difficulty_id is required", "display_name is required",
                  "applies_to_stage_ids must not be empty", "missing modifier group 'player'",
                  "missing modifier group 'enemy'", "missing modifier group 'encounter'",
                  "missing modifier group 'timing'", "missing modifier group 'score'",
                  "missing modifier group 'assist'", "accessibility 'touch_target_scale' must be numeric",
                  "accessibility 'camera_shake_scale' must be numeric",
                  "accessibility 'flash_intensity_scale' must be numeric",
                  "forbidden_overrides missing 'scene_path'", "forbidden_overrides missing 'stage_art_path'",
                  "forbidden_overrides missing 'animation_cell'", "forbidden_overrides missing 'pivot'",
                  "forbidden_overrides missing 'source_provenance'",
                  "forbidden_overrides missing 'rights_status'"}));
    EXPECT_TRUE(make_profile().get_validation_errors().empty());
}

TEST(DifficultyValidation, GroupsMustBeDictionariesAndAccessibilityNumbers) {
    DifficultyProfile d = make_profile();
    d.schema_version = 2;
    // The key exists but holds a number. The validator treats a group that is not a Dict as
    // missing, and does not walk into it.
    d.modifiers.set("timing", 1.0);
    // Text that looks like a number is not converted, so the string "1.0" is rejected.
    d.accessibility.set("camera_shake_scale", "1.0");
    // A bool is not a number here, although the modifier tree accepts bools as values.
    d.accessibility.set("flash_intensity_scale", true);
    EXPECT_EQ(d.get_validation_errors(),
              (ValidationErrors{"schema_version must be 1", "missing modifier group 'timing'",
                                "accessibility 'camera_shake_scale' must be numeric",
                                "accessibility 'flash_intensity_scale' must be numeric"}));
}

TEST(DifficultyValidation, ModifierTreeIsWalkedDepthFirstInStoredOrder) {
    DifficultyProfile d = make_profile();
    // Starting from an empty Dict makes the calls below decide the stored order, which is the
    // order the expected sentences follow.
    d.modifiers = Dict{};
    d.modifiers.set("player", Dict{{"health_bonus", 0}, {"label", "soft"}});
    // 'pivot' is both forbidden and outside the six groups, yet it is still walked. The walk
    // reports the key, then goes into its children, so scene_path gets a key sentence even though
    // its value 2 is numeric. The list is rejected as a value and its items are not visited.
    d.modifiers.set("pivot", Dict{{"scene_path", 2}, {"offsets", List{1, 2}}});
    // The dotted path grows with depth, as in 'enemy.nested.deep'. The empty Value() fails there,
    // while its neighbor true passes.
    d.modifiers.set("enemy", Dict{{"pivot", 3}, {"nested", Dict{{"deep", Value()}, {"ok", true}}}});
    d.modifiers.set("encounter", Dict{});
    d.modifiers.set("timing", Dict{{"tell_scale", 1.25}});
    d.modifiers.set("score", Dict{});
    // A forbidden key does not end the walk below it: the key is reported first and its text child
    // 'x' after it.
    d.modifiers.set("assist", Dict{{"rights_status", Dict{{"x", "y"}}}});
    EXPECT_EQ(
        d.get_validation_errors(),
        (ValidationErrors{"modifier value 'player.label' must be numeric or boolean",
                          "modifier key 'pivot' is forbidden", "modifier key 'pivot.scene_path' is forbidden",
                          "modifier value 'pivot.offsets' must be numeric or boolean",
                          "modifier key 'enemy.pivot' is forbidden",
                          "modifier value 'enemy.nested.deep' must be numeric or boolean",
                          "modifier key 'assist.rights_status' is forbidden",
                          "modifier value 'assist.rights_status.x' must be numeric or boolean"}));
}

// The walk follows the order the file wrote its keys in, not an alphabetical one.
TEST(DifficultyValidation, LoadedModifierTreeKeepsTheFilesKeyOrder) {
    // Registration has to come before the parse, because the text names its class through "type"
    // and the loader must know that name.
    register_content_types();
    // The keys are deliberately out of alphabetical order: zeta before alpha, timing before
    // player, b before a. A sorted container would swap the first two expected sentences.
    auto r = ResourceLoader::parse_text(R"({"type": "DifficultyProfile", "difficulty_id": "normal",
        "display_name": "Normal", "applies_to_stage_ids": ["swamp_walk_01"],
        "modifiers": {"timing": {"zeta": "late", "alpha": "early"}, "player": {}, "enemy": {"pivot": 1},
                      "encounter": {}, "score": {"rights_status": {"b": [], "a": "x"}}, "assist": {}},
        "accessibility": {"touch_target_scale": 1, "camera_shake_scale": 1.0, "flash_intensity_scale": 0.5},
        "forbidden_overrides": ["scene_path", "stage_art_path", "animation_cell", "pivot", "source_provenance",
                                "rights_status"]})");
    // A failed load stops the test here and prints the loader's message, before the pointer from
    // the cast is used.
    ASSERT_TRUE(r.ok()) << r.message;
    auto d = std::dynamic_pointer_cast<const DifficultyProfile>(r.resource);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->get_validation_errors(),
              (ValidationErrors{"modifier value 'timing.zeta' must be numeric or boolean",
                                "modifier value 'timing.alpha' must be numeric or boolean",
                                "modifier key 'enemy.pivot' is forbidden",
                                "modifier key 'score.rights_status' is forbidden",
                                "modifier value 'score.rights_status.b' must be numeric or boolean",
                                "modifier value 'score.rights_status.a' must be numeric or boolean"}));
}

TEST(DifficultyValidation, MultipliersGiveOneSentenceAndTheLimitItsOwn) {
    DifficultyProfile d = make_profile();
    // Three multipliers are wrong, by zero or a negative value, but share one sentence. The attack
    // limit is an integer rule with a sentence of its own.
    d.health_multiplier = 0.0;
    d.tell_time_multiplier = -1.0;
    d.touch_target_scale = 0.0;
    d.simultaneous_attack_limit = 0;
    EXPECT_EQ(d.get_validation_errors(),
              (ValidationErrors{"numeric multipliers must be greater than zero",
                                "simultaneous_attack_limit must be at least one"}));
    d = make_profile();
    // Every ordered comparison with NaN is false, so a test for "<= 0" would let it through. The
    // check has to require that the value is greater than zero.
    d.recovery_time_multiplier = std::nan("");
    EXPECT_EQ(d.get_validation_errors(), ValidationErrors{"numeric multipliers must be greater than zero"});
    d = make_profile();
    d.display_name.clear();
    d.simultaneous_attack_limit = 0;
    // The thrown message skips the rules that hold and keeps list order, so the empty name comes
    // before the limit.
    EXPECT_EQ(test::violation_of([&] { d.validate(); }),
              "DifficultyProfile validation failed:\n- display_name is required\n- simultaneous_attack_limit "
              "must be "
              "at least one");
}

}  // namespace
}  // namespace kel
