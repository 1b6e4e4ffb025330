// The stage-02 hazard set: vent phases on the vent clock, vent rules and the set's rules.
#include <gtest/gtest.h>

#include <functional>

#include "content/stage02_hazard_set.h"
#include "content_builders.h"

namespace kel {
namespace {

using test::violation_of;

// Level bounds and ground line handed to the validators. A root at x 6199 fails further down
// because it lies one past MAX_X, and GROUND equals the root y that make_vent writes.
constexpr int MIN_X = 198, MAX_X = 6198, GROUND = 704;

// Builds a vent that passes its own validation, so a test can spoil one value and know where an
// error comes from. The rectangle follows from the root, 64 by 80 with its bottom edge on the
// root's line: x 3040 gives 3008 to 3072 across and 624 to 704 down. Code that moves the root
// afterwards must move the rectangle too, or a second rule breaks.
std::shared_ptr<SporeVentDefinition> make_vent(const char* id = "spore_vent_01", int x = 3040,
                                               double offset = 0.0) {
    auto v = std::make_shared<SporeVentDefinition>();
    v->hazard_id = id;
    v->beat_id = "spore_vent_timing";
    v->root = {x, 704};
    v->affect_rect = Rect2(float(x - 32), 624.0f, 64.0f, 80.0f);
    v->sequence_offset_seconds = offset;
    v->asset_prefix = "spore_vent";
    return v;
}

Stage02HazardSet make_set() {
    Stage02HazardSet set;
    set.causeway_pit = std::make_shared<DirectionalPitDefinition>();
    // Order and ids both matter, since the set refuses these two when swapped. The offset 1.9 is
    // half the 3.8 second cycle, so the vents take turns.
    set.vents = {make_vent("spore_vent_01", 3040, 0.0), make_vent("spore_vent_02", 3440, 1.9)};
    return set;
}

// With the default timings a cycle is tell from 0, active from 0.8, recovery from 1.15 and dormant
// from 1.55 until 3.8. The second vent runs the same cycle 1.9 later: at 3.1 its own time is 1.2,
// which is recovery.
TEST(SporeVentClock, PhasesAcrossAFullCycleOfBothVents) {
    auto first = make_vent("spore_vent_01", 3040, 0.0);
    auto second = make_vent("spore_vent_02", 3440, 1.9);
    struct Case {
        double t;
        // Borrowed from the two shared pointers above, which outlive the table.
        const SporeVentDefinition* vent;
        std::string_view state;
        // Counts the tells begun so far. It is 0 until the offset has passed and rises with the
        // tell, not with the active phase, so 3.9 already belongs to activation 2.
        int activation;
    };
    const Case cases[] = {
        {0.0, first.get(), "tell", 1},      {0.5, first.get(), "tell", 1},
        {0.8, first.get(), "active", 1},    {0.9, first.get(), "active", 1},
        {1.15, first.get(), "recovery", 1}, {1.3, first.get(), "recovery", 1},
        {1.55, first.get(), "dormant", 1},  {2.0, first.get(), "dormant", 1},
        {3.79, first.get(), "dormant", 1},  {3.9, first.get(), "tell", 2},
        {4.7, first.get(), "active", 2},    {7.6, first.get(), "tell", 3},
        {0.0, second.get(), "dormant", 0},  {1.5, second.get(), "dormant", 0},
        {1.9, second.get(), "tell", 1},     {2.0, second.get(), "tell", 1},
        {2.8, second.get(), "active", 1},   {3.1, second.get(), "recovery", 1},
        {3.45, second.get(), "dormant", 1}, {5.69, second.get(), "dormant", 1},
        {5.71, second.get(), "tell", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.vent->phase_at(c.t), (SporeVentPhase{c.state, c.activation}))
            << c.vent->hazard_id << " at " << c.t;
    }
    // A time before the offset is dormant with activation 0; it does not wrap round into the tail
    // of an earlier cycle.
    EXPECT_EQ(first->phase_at(-0.1), (SporeVentPhase{"dormant", 0}));
    EXPECT_DOUBLE_EQ(first->cycle_seconds(), 3.8);
}

TEST(SporeVentClock, NoPeriodMeansNoCycle) {
    auto vent = make_vent();
    // At 1.0 the default vent would be active, so the dormant answer below comes from the zero
    // period alone.
    vent->cycle_period_seconds = 0.0;
    EXPECT_EQ(vent->phase_at(1.0), (SporeVentPhase{"dormant", 0}));
}

TEST(SporeVentArea, RootContainmentIncludesTopLeftAndExcludesRightBottom) {
    auto vent = make_vent("spore_vent_01", 3040);
    // The point is rounded to whole pixels first, then tested against x 3008 to 3072 and y 624 to
    // 704, with the lower bounds inside and the upper ones outside.
    EXPECT_TRUE(vent->contains_player_root({3008, 624}));
    EXPECT_TRUE(vent->contains_player_root({3071.4f, 703.4f}));  // rounds to (3071, 703)
    EXPECT_FALSE(vent->contains_player_root({3072, 650}));
    EXPECT_FALSE(vent->contains_player_root({3071.5f, 650}));  // rounds onto the right edge
    // The vent's own root sits on the bottom edge, y 704, and is therefore outside.
    EXPECT_FALSE(vent->contains_player_root({3040, 704}));
    EXPECT_TRUE(vent->contains_player_root({3007.5f, 623.5f}));  // rounds half away onto the corner
}

TEST(SporeVentValidation, EachRuleAddsItsSentence) {
    struct Case {
        std::function<void(SporeVentDefinition&)> spoil;
        const char* sentence;
    };
    // The whole error list is compared, so an entry may break one rule only. Where a value is tied
    // to another, the entry changes both.
    const Case cases[] = {
        {[](auto& v) { v.schema_version = 0; }, "schema_version must be 1"},
        {[](auto& v) { v.beat_id = "vents"; },
         "Stage 02 vent requires a stable id and spore_vent_timing beat"},
        {[](auto& v) { v.hazard_id.clear(); },
         "Stage 02 vent requires a stable id and spore_vent_timing beat"},
        {[](auto& v) {
             // The rectangle goes along to 6199 - 32 = 6167; left behind, it would add the half
             // extents sentence.
             v.root = {6199, 704};
             v.affect_rect.position.x = 6167;
         },
         "vent root must use the authored ground line"},
        {[](auto& v) {
             // The rectangle's top follows the root, 700 - 80 = 620, which leaves the ground line
             // as the one broken rule.
             v.root.y = 700;
             v.affect_rect.position.y = 620;
         },
         "vent root must use the authored ground line"},
        {[](auto& v) { v.affect_rect.position.x += 1; },
         "vent affect_rect must match the reviewed 32x40 half extents"},
        {[](auto& v) {
             // Half of 64 is 32, where the rule wants a vertical half extent of 40.
             v.affect_rect.size = {64, 64};
         },
         "vent affect_rect must match the reviewed 32x40 half extents"},
        {[](auto& v) { v.sequence_offset_seconds = 0.95; },
         "vent cycle timings drifted from Phase 10 authority"},
        {[](auto& v) { v.active_seconds = 0.4; }, "vent cycle timings drifted from Phase 10 authority"},
        {[](auto& v) { v.tell_seconds = 0.9; }, "vent cycle timings drifted from Phase 10 authority"},
        {[](auto& v) { v.knockback_px = 40.0; },
         "vent must deal one damage with 0.65s source cooldown and one second player invulnerability"},
        {[](auto& v) { v.knockback_seconds = 0.2; },
         "vent must deal one damage with 0.65s source cooldown and one second player invulnerability"},
        {[](auto& v) { v.player_invulnerability_seconds = 0.5; },
         "vent must deal one damage with 0.65s source cooldown and one second player invulnerability"},
        {[](auto& v) { v.source_cooldown_seconds = 0.5; },
         "vent must deal one damage with 0.65s source cooldown and one second player invulnerability"},
        {[](auto& v) { v.damage = 2; },
         "vent must deal one damage with 0.65s source cooldown and one second player invulnerability"},
        {[](auto& v) { v.tell_cue_id = "sfx_vent"; }, "vent retry state or approved tell cue reuse drifted"},
        {[](auto& v) { v.retry_reset_state = "tell"; },
         "vent retry state or approved tell cue reuse drifted"},
        {[](auto& v) { v.asset_prefix.clear(); }, "vent asset_prefix is required"},
    };
    EXPECT_TRUE(make_vent()->get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    EXPECT_TRUE(make_vent("spore_vent_02", 3440, 1.9)->get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    for (const Case& c : cases) {
        auto v = make_vent();
        c.spoil(*v);
        EXPECT_EQ(v->get_validation_errors(MIN_X, MAX_X, GROUND), ValidationErrors{c.sentence});
    }
    auto v = make_vent();
    // Off by 0.00003 in 3.8, about 8 parts in a million.
    v->cycle_period_seconds = 3.80003;  // within the relative tolerance
    EXPECT_TRUE(v->get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    // The prefix is spoiled before the damage, yet the message names damage first: sentences come
    // in the order of the rules.
    v->asset_prefix.clear();
    v->damage = 0;
    EXPECT_EQ(
        violation_of([&] { v->validate(MIN_X, MAX_X, GROUND); }),
        "SporeVentDefinition 'spore_vent_01' failed:\n- vent must deal one damage with 0.65s source cooldown "
        "and one second player invulnerability\n- vent asset_prefix is required");
}

TEST(Stage02HazardSetValidation, SetRulesInOrder) {
    struct Case {
        std::function<void(Stage02HazardSet&)> spoil;
        ValidationErrors sentences;
    };
    // Some entries give more than one sentence. A repeated id is reported as a duplicate and also
    // breaks the expected order, while a wrong count or a null entry is reported without the order
    // sentence.
    const Case cases[] = {
        {[](auto& s) { s.stage_id = "swamp_walk_01"; }, {"Stage02HazardSet authority identity drifted"}},
        {[](auto& s) {
             s.checkpoint_root = {2600, 700};
         },
         {"Stage 02 hazard checkpoint must remain (2600,704)"}},
        {[](auto& s) {
             s.vent_active_x = {2840, 3600};
         },
         {"Stage 02 vent active route must remain [2840,3640]"}},
        {[](auto& s) { s.causeway_pit = nullptr; }, {"Stage 02 requires the directional causeway pit"}},
        {[](auto& s) { s.vents[1] = make_vent("spore_vent_01", 3440, 1.9); },
         {"duplicate vent id 'spore_vent_01'", "vent order/ids drifted"}},
        {[](auto& s) { std::swap(s.vents[0], s.vents[1]); }, {"vent order/ids drifted"}},
        {[](auto& s) { s.vents.push_back(make_vent("spore_vent_03", 3600)); },
         {"Stage 02 requires exactly two spore vents"}},
        {[](auto& s) { s.vents[0] = nullptr; }, {"vent entries cannot be null"}},
        {[](auto& s) { s.vents.pop_back(); }, {"Stage 02 requires exactly two spore vents"}},
        {[](auto& s) {
             // The root moves up to 690 but the rectangle stays at 624 to 704, so two vent rules
             // break. The set passes the vent's sentences on unchanged, without naming the vent.
             auto far = make_vent("spore_vent_02", 3440, 1.9);
             far->root.y = 690;
             s.vents[1] = far;
         },
         {"vent root must use the authored ground line",
          "vent affect_rect must match the reviewed 32x40 half extents"}},
    };
    EXPECT_TRUE(make_set().get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    for (const Case& c : cases) {
        Stage02HazardSet s = make_set();
        c.spoil(s);
        EXPECT_EQ(s.get_validation_errors(MIN_X, MAX_X, GROUND), c.sentences);
    }
}

TEST(Stage02HazardSetValidation, CausewayValuesAreNotTheSetsConcern) {
    Stage02HazardSet s = make_set();
    auto wide = std::make_shared<DirectionalPitDefinition>();
    wide->floor_gap_x = {1040, 1130};
    s.causeway_pit = wide;
    EXPECT_TRUE(s.get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    // The schema version shares one sentence with the stage id.
    s.schema_version = 2;
    s.vents.clear();
    EXPECT_EQ(violation_of([&] { s.validate(MIN_X, MAX_X, GROUND); }),
              "Stage02HazardSet failed:\n- Stage02HazardSet authority identity drifted\n- Stage 02 requires "
              "exactly "
              "two spore vents");
    // Both ends belong to the route, and 3640.5 is not cut down to 3640. The answer does not
    // depend on the set being valid, as this one has just failed validation.
    EXPECT_TRUE(s.vent_route_contains(2840));
    EXPECT_TRUE(s.vent_route_contains(3640));
    EXPECT_FALSE(s.vent_route_contains(3640.5));
}

}  // namespace
}  // namespace kel
