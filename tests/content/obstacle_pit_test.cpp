// Stage-01 obstacles and pits, and the stage-02 causeway: geometry, falls, recovery roots, rules.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "content/directional_pit_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "content_builders.h"
#include "engine/core/log.h"

namespace kel {
namespace {

using test::violation_of;

// Checks obstacle boxes and floor-gap pits: their derived geometry, which falls count, where a
// fallen root is put back, and which sentences validation gives. Most validation tests take a
// valid record, spoil one thing and compare the result, so the fixtures must satisfy every rule at
// the start. Both pit kinds are also driven through their shared FloorGapPit base. These constants
// are the stage root bounds and ground line handed to the obstacle and PitHazardDefinition checks.
constexpr int MIN_X = 198, MAX_X = 5198, GROUND = 704;

// Schema 3 leans on the type's default size, clearance, policy and status, while schema 2 has to
// set each of them. Changing a default therefore changes the schema 3 fixture too.
TraversalObstacleDefinition valid_obstacle(int schema = 3) {
    TraversalObstacleDefinition o;
    o.schema_version = schema;
    o.obstacle_id = "root_hop_01";
    o.beat_id = "root_hop_lesson";
    o.asset_id = "root_hop_01_art";
    if (schema == 2) {
        o.collision_size = {32, 32};
        // The box bottom must land on the ground line: 688 + 32 / 2 = 704.
        o.collision_center = {1000, 688};
        o.required_root_clearance_px = 36;
        o.enemy_navigation = TraversalObstacleDefinition::NAVIGATION_SCHEMA_2;
        o.visual_status = TraversalObstacleDefinition::VISUAL_STATUS_SCHEMA_2;
    } else {
        // With the default height of 40 the bottom is again on the ground line: 684 + 40 / 2 =
        // 704.
        o.collision_center = {1000, 684};
    }
    return o;
}

// The numbers depend on one another. The gap is 64 wide with its midpoint at (2300 + 2364) / 2 =
// 2332, and each recovery root stands exactly 96 px from its edge: 2300 - 2204 and 2460 - 2364.
// Moving the gap means moving all three roots.
PitHazardDefinition valid_pit() {
    PitHazardDefinition p;
    p.hazard_id = "mire_washout_01";
    p.beat_id = "checkpoint_recovery_backtrack";
    p.floor_gap_x = {2300, 2364};
    p.world_root = {2332, 704};
    p.forward_recovery_root = {2204, 704};
    p.reverse_recovery_root = {2460, 704};
    p.asset_id = "mire_washout_01_rim";
    return p;
}

TEST(TraversalObstacle, GeometryOfASchema3Box) {
    TraversalObstacleDefinition o = valid_obstacle();
    // A centre of (1000, 684) less half of 48x40 gives the corner (976, 664).
    EXPECT_EQ(o.collision_rect(), Rect2(976, 664, 48, 40));
    // The band widens the half width of 24 by the 22 passed in, so it runs 46 px either side of
    // 1000.
    EXPECT_EQ(o.root_forbidden_x(22.0), std::make_pair(954.0, 1046.0));
    EXPECT_EQ(o.maximum_clearing_root_y(704.0), 660.0);
    EXPECT_TRUE(o.get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    EXPECT_TRUE(valid_obstacle(2).get_validation_errors(MIN_X, MAX_X, GROUND).empty());
}

// Each case spoils a fresh fixture and compares the full list, so a spoil that upset a second rule
// would fail here as well.
TEST(TraversalObstacle, EachRuleAddsItsSentence) {
    struct Case {
        int schema;
        std::function<void(TraversalObstacleDefinition&)> spoil;
        ValidationErrors sentences;
    };
    // The position cases miss by one pixel. Centre y 685 puts the bottom at 705, centre x 221 puts
    // the left side at 197 against a bound of 198, and centre x 5175 puts the right side at 5199
    // against 5198.
    const Case cases[] = {
        {3, [](auto& o) { o.obstacle_id.clear(); }, {"obstacle_id is required"}},
        {3, [](auto& o) { o.beat_id.clear(); }, {"beat_id is required"}},
        {2,
         [](auto& o) {
             o.collision_size = {32, 30};
             // Moving the centre keeps the bottom at 689 + 15 = 704, so only the size rule speaks.
             o.collision_center.y = 689;
         },
         {"Phase 08 collision_size must remain 32x32"}},
        {3,
         [](auto& o) {
             o.collision_size = {48, 42};
             // Same balance as above: 683 + 21 = 704.
             o.collision_center.y = 683;
         },
         {"Phase 09 collision_size must remain 48x40"}},
        {3,
         [](auto& o) { o.collision_center.y = 685; },
         {"collision bottom must equal authored ground root line"}},
        {3, [](auto& o) { o.collision_center.x = 221; }, {"collision must remain inside stage root bounds"}},
        {3, [](auto& o) { o.collision_center.x = 5175; }, {"collision must remain inside stage root bounds"}},
        {2,
         [](auto& o) { o.required_root_clearance_px = 44; },
         {"Phase 08 required_root_clearance_px must remain 36"}},
        {3,
         [](auto& o) { o.required_root_clearance_px = 36; },
         {"Phase 09 required_root_clearance_px must remain 44"}},
        {3,
         [](auto& o) { o.approach_clear_px_each_side = 95; },
         {"approach_clear_px_each_side must be at least 96"}},
        {3, [](auto& o) { o.player_only = false; }, {"Stage 01 obstacles must be player_only"}},
        {2,
         [](auto& o) { o.enemy_navigation = TraversalObstacleDefinition::NAVIGATION_SCHEMA_3; },
         {"enemy navigation policy does not match the authored schema version"}},
        {3, [](auto& o) { o.asset_id.clear(); }, {"asset_id is required"}},
        {3,
         [](auto& o) { o.visual_status = TraversalObstacleDefinition::VISUAL_STATUS_SCHEMA_2; },
         {"obstacle visual status must preserve the reviewed package limitation"}},
        // Schema 4: no size or clearance rule, compared with the schema-3 policy and status.
        {3,
         [](auto& o) {
             o.schema_version = 4;
             // Height stays 40 so that the bottom still meets the ground line; only the width and
             // clearance are wild, and neither adds a sentence under schema 4.
             o.collision_size = {10, 40};
             o.required_root_clearance_px = 1;
         },
         {"schema_version must be 2 or 3"}},
        {2,
         [](auto& o) { o.schema_version = 4; },
         {"schema_version must be 2 or 3",
          "enemy navigation policy does not match the authored schema version",
          "obstacle visual status must preserve the reviewed package limitation"}},
    };
    for (const Case& c : cases) {
        // A new obstacle per case keeps one spoil from leaking into the next.
        TraversalObstacleDefinition o = valid_obstacle(c.schema);
        c.spoil(o);
        EXPECT_EQ(o.get_validation_errors(MIN_X, MAX_X, GROUND), c.sentences);
    }
    TraversalObstacleDefinition o = valid_obstacle();
    // Two broken rules show that the heading names the obstacle once and the sentences follow in
    // rule order, one per dashed line.
    o.beat_id.clear();
    o.asset_id.clear();
    EXPECT_EQ(
        violation_of([&] { o.validate(MIN_X, MAX_X, GROUND); }),
        "TraversalObstacleDefinition 'root_hop_01' failed:\n- beat_id is required\n- asset_id is required");
}

TEST(FloorGapPits, SafeSidesIncludeTheEdges) {
    PitHazardDefinition pit = valid_pit();
    DirectionalPitDefinition causeway;
    // Base pointers make both kinds answer through the same interface.
    const FloorGapPit* pits[] = {&pit, &causeway};
    for (const FloorGapPit* p : pits) {
        const Vector2i gap = p->get_floor_gap_x();
        // For the 2300 to 2364 gap, 2299.5 and 2300 answer -1, 2300.5 and 2363.5 answer 0, and
        // 2364 answers 1. Zero means the root is strictly between the edges, with no safe side.
        EXPECT_EQ(p->safe_side_for_grounded_root(gap.x - 0.5), -1);
        EXPECT_EQ(p->safe_side_for_grounded_root(gap.x), -1);
        EXPECT_EQ(p->safe_side_for_grounded_root(gap.x + 0.5), 0);
        EXPECT_EQ(p->safe_side_for_grounded_root(gap.y - 0.5), 0);
        EXPECT_EQ(p->safe_side_for_grounded_root(gap.y), 1);
    }
    EXPECT_EQ(pit.gap_width(), 64);
    EXPECT_EQ(causeway.gap_width(), 80);
    EXPECT_EQ(causeway.get_hazard_id(), "collapsed_causeway_gap_01");
}

TEST(FloorGapPits, AcceptedFallNeedsAirborneDescentInsideTheGapBelowTheLine) {
    PitHazardDefinition pit = valid_pit();
    // Both gap edges count as inside, and 752 is the first accepted height, 48 px below the ground
    // line. The rejections that follow change one condition at a time: grounded, no downward
    // speed, rising, one pixel outside either edge, one pixel too high.
    EXPECT_TRUE(pit.accepted_fall({2300, 752}, 10.0, false));
    EXPECT_TRUE(pit.accepted_fall({2364, 800}, 0.1, false));
    EXPECT_FALSE(pit.accepted_fall({2330, 752}, 10.0, true));
    EXPECT_FALSE(pit.accepted_fall({2330, 752}, 0.0, false));
    EXPECT_FALSE(pit.accepted_fall({2330, 752}, -50.0, false));
    EXPECT_FALSE(pit.accepted_fall({2299, 752}, 10.0, false));
    EXPECT_FALSE(pit.accepted_fall({2365, 752}, 10.0, false));
    EXPECT_FALSE(pit.accepted_fall({2330, 751}, 10.0, false));
    DirectionalPitDefinition causeway;
    // The causeway has its own, deeper threshold of 800, so a height that is enough for the other
    // pit is not enough here.
    EXPECT_TRUE(causeway.accepted_fall({1040, 800}, 5.0, false));
    EXPECT_FALSE(causeway.accepted_fall({1040, 799}, 5.0, false));
}

TEST(FloorGapPits, RecoveryRootsForBothSidesOfEachKind) {
    PitHazardDefinition pit = valid_pit();
    EXPECT_EQ(pit.recovery_root_for_side(-1), Vector2i(2204, 704));
    EXPECT_EQ(pit.recovery_root_for_side(1), Vector2i(2460, 704));
    DirectionalPitDefinition causeway;
    // The far root at 1280 is given only for side 1 with the flag true. Any other pairing here
    // goes back to 800.
    EXPECT_EQ(causeway.recovery_root_for_side(-1, true), Vector2i(800, 704));
    EXPECT_EQ(causeway.recovery_root_for_side(-1, false), Vector2i(800, 704));
    EXPECT_EQ(causeway.recovery_root_for_side(1, false), Vector2i(800, 704));
    EXPECT_EQ(causeway.recovery_root_for_side(1, true), Vector2i(1280, 704));
    // Leaving the flag out behaves as true.
    EXPECT_EQ(causeway.recovery_root_for_side(1), Vector2i(1280, 704));
}

TEST(FloorGapPits, RecoveryWithoutASafeSideIsABrokenContract) {
    PitHazardDefinition pit = valid_pit();
    DirectionalPitDefinition causeway;
    EXPECT_EQ(violation_of([&] { pit.recovery_root_for_side(0); }),
              "Pit recovery requires a last grounded safe side");
    // Only the presence of a violation is checked for this kind, not its wording.
    EXPECT_NE(violation_of([&] { causeway.recovery_root_for_side(0); }), "");
    // From here on a broken contract logs and carries on, which lets the calls below return a root
    // to inspect. The strict checks must stay above this line.
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    // The plain pit splits on the sign: below zero takes the forward root, anything else the
    // reverse one. So -3 gives forward, while 0 and 2 give reverse.
    EXPECT_EQ(pit.recovery_root_for_side(-3), pit.forward_recovery_root);
    EXPECT_EQ(pit.recovery_root_for_side(0), pit.reverse_recovery_root);
    EXPECT_EQ(pit.recovery_root_for_side(2), pit.reverse_recovery_root);
    EXPECT_TRUE(log.has_error("Pit recovery requires a last grounded safe side"));
    EXPECT_EQ(causeway.recovery_root_for_side(2, true), causeway.reverse_recovery_root);
    EXPECT_EQ(causeway.recovery_root_for_side(2, false), causeway.forward_recovery_root);
    // Side 0 falls the other way for the causeway: the reverse root needs a positive side as well
    // as the flag, so 0 ends at the forward root.
    EXPECT_EQ(causeway.recovery_root_for_side(0, true), causeway.forward_recovery_root);
}

TEST(PitHazardValidation, EachRuleAddsItsSentence) {
    struct Case {
        std::function<void(PitHazardDefinition&)> spoil;
        ValidationErrors sentences;
    };
    // The distance cases are one pixel short: 2300 - 2205 and 2459 - 2364 are both 95. A recovery
    // root on the wrong side of the gap breaks the side rule and the distance rule together, hence
    // two sentences.
    const Case cases[] = {
        {[](auto& p) { p.schema_version = 2; }, {"schema_version must be 1"}},
        {[](auto& p) { p.hazard_id.clear(); }, {"hazard_id is required"}},
        {[](auto& p) { p.beat_id.clear(); }, {"beat_id is required"}},
        {[](auto& p) {
             // Only the right edge, 5222, is past the 5198 bound. The width is an allowed 72, the
             // midpoint is 5186 and both roots are far enough away, so the other rules stay quiet.
             // The reverse root at 5400 adds no sentence of its own.
             p.floor_gap_x = {5150, 5222};
             p.world_root.x = 5186;
             p.forward_recovery_root.x = 5000;
             p.reverse_recovery_root.x = 5400;
         },
         {"floor gap must be ordered inside stage root bounds"}},
        {[](auto& p) {
             // An 80 px gap breaks the width rule alone, because the midpoint moves to 2340 and
             // the reverse root to 2380 + 96 = 2476.
             p.floor_gap_x = {2300, 2380};
             p.world_root.x = 2340;
             p.reverse_recovery_root.x = 2476;
         },
         {"Phase09 floor gap must be exactly 64 or 72 px"}},
        {[](auto& p) { p.world_root.x = 2333; },
         {"pit visual root x must equal the causal floor-gap midpoint"}},
        {[](auto& p) { p.world_root.y = 703; }, {"pit visual root y must equal the ground root line"}},
        {[](auto& p) { p.reverse_recovery_root.y = 700; },
         {"recovery roots must use the authored ground root line"}},
        {[](auto& p) { p.forward_recovery_root.x = 2500; },
         {"recovery roots must remain on opposite safe sides",
          "each recovery root must be at least 96 px from its gap edge"}},
        {[](auto& p) { p.forward_recovery_root.x = 2205; },
         {"each recovery root must be at least 96 px from its gap edge"}},
        {[](auto& p) { p.reverse_recovery_root.x = 2300; },
         {"recovery roots must remain on opposite safe sides",
          "each recovery root must be at least 96 px from its gap edge"}},
        {[](auto& p) { p.reverse_recovery_root.x = 2459; },
         {"each recovery root must be at least 96 px from its gap edge"}},
        {[](auto& p) { p.fall_minimum_root_y = 760; }, {"fall_minimum_root_y must remain 752"}},
        {[](auto& p) { p.score_delta = 10; },
         {"accepted pit fall must deal one health damage and zero score"}},
        {[](auto& p) { p.recovery_max_seconds = 0.6500001; }, {"recovery_max_seconds must remain 0.65"}},
        {[](auto& p) { p.recovery_invulnerability_seconds = 1.5; },
         {"recovery invulnerability must remain 1.0 seconds"}},
        {[](auto& p) { p.outside_active_combat = false; },
         {"Phase09 pits must remain outside active combat"}},
        {[](auto& p) { p.asset_id.clear(); }, {"asset_id is required"}},
        {[](auto& p) { p.visual_status = "approved"; },
         {"pit visual status must preserve the reviewed Art package limitation"}},
    };
    EXPECT_TRUE(valid_pit().get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    for (const Case& c : cases) {
        PitHazardDefinition p = valid_pit();
        c.spoil(p);
        EXPECT_EQ(p.get_validation_errors(MIN_X, MAX_X, GROUND), c.sentences);
    }
    PitHazardDefinition p = valid_pit();
    p.floor_gap_x = {2300, 2372};  // 72 also passes once the roots follow
    // The midpoint of 2300 and 2372 is 2336, and the reverse root follows to 2372 + 96 = 2468. The
    // forward root can stay, since the left edge has not moved.
    p.world_root.x = 2336;
    p.reverse_recovery_root.x = 2468;
    EXPECT_TRUE(p.get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    p.fall_minimum_root_y = 700;
    EXPECT_EQ(violation_of([&] { p.validate(MIN_X, MAX_X, GROUND); }),
              "PitHazardDefinition 'mire_washout_01' failed:\n- fall_minimum_root_y must remain 752");
}

// Loaded whole numbers may sit at the int limits; the edge sums must not wrap into a pass or a failure.
TEST(FloorGapPits, ValuesAtTheIntLimitsAreJudgedWithoutWrapping) {
    constexpr int BIG = std::numeric_limits<int>::max();
    constexpr int SMALL = std::numeric_limits<int>::min();
    TraversalObstacleDefinition far = valid_obstacle();
    // Adding half the width to the largest int would wrap to a large negative number, and the
    // right side would then seem to lie within the bound.
    far.collision_center.x = BIG;
    EXPECT_EQ(far.get_validation_errors(MIN_X, MAX_X, GROUND),
              ValidationErrors{"collision must remain inside stage root bounds"});

    PitHazardDefinition p = valid_pit();
    // The x here is -2147481316. Doubled in 32 bits it wraps to 4664, which equals 2300 + 2364, so
    // a midpoint test done in int would pass it.
    p.world_root.x = int(2332 - 2147483648LL);  // twice this, wrapped to 32 bits, is the true sum
    EXPECT_EQ(p.get_validation_errors(MIN_X, MAX_X, GROUND),
              ValidationErrors{"pit visual root x must equal the causal floor-gap midpoint"});
    p = valid_pit();
    // The true distance, 2300 + 2147483648, does not fit an int; wrapped, it would be negative and
    // fail the 96 px rule.
    p.forward_recovery_root.x = SMALL;  // far left of the gap: a long way from its edge, not a short one
    EXPECT_TRUE(p.get_validation_errors(MIN_X, MAX_X, GROUND).empty());
    // The real width is 4294967295. The result is held at the largest int, where a wrapped
    // subtraction would give -1.
    p.floor_gap_x = {SMALL, BIG};
    EXPECT_EQ(p.gap_width(), BIG);
}

TEST(DirectionalPitValidation, PinsEachReviewedGroup) {
    // One spoil per group of pinned values, each applied to a default record that validates as it
    // stands.
    const std::function<void(DirectionalPitDefinition&)> spoils[] = {
        [](auto& p) { p.hazard_id = "causeway"; },
        [](auto& p) {
            p.floor_gap_x = {1040, 1130};
        },
        [](auto& p) {
            p.reverse_recovery_root = {1300, 704};
        },
        [](auto& p) { p.right_anchor_minimum_x = 1120; },
        [](auto& p) { p.recovery_delay_seconds = 0.5; },
        [](auto& p) { p.asset_id.clear(); },
    };
    // The defaults must pass first, or the violations gathered below could come from something
    // other than the spoil.
    EXPECT_EQ(violation_of([] { DirectionalPitDefinition().validate(); }), "");
    std::vector<std::string> sentences;
    for (const auto& spoil : spoils) {
        DirectionalPitDefinition p;
        spoil(p);
        sentences.push_back(violation_of([&] { p.validate(); }));
        EXPECT_NE(sentences.back(), "");
    }
    // Six groups, six different assertions.
    std::sort(sentences.begin(), sentences.end());
    EXPECT_EQ(std::unique(sentences.begin(), sentences.end()), sentences.end());
    // The last group's other clause: one second of recovery invulnerability.
    DirectionalPitDefinition p;
    // The asset_id is left intact here, so the sentence can only come from the invulnerability
    // clause.
    p.recovery_invulnerability_seconds = 0.5;
    EXPECT_EQ(violation_of([&] { p.validate(); }),
              "DirectionalPitDefinition needs one second of recovery invulnerability and an asset_id");
}

}  // namespace
}  // namespace kel
