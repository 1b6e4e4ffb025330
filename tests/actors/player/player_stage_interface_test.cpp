// The hero against the stage: scripted entry and exit, runtime bounds, arena planes, traversal
// obstacles through the StageLoaderBase ancestor, pushes from outside and the motion telemetry.
#include "actors/player/hero_fixture.h"

namespace kel::test {
namespace {

using P = PlayerController;

const Dict& dict_of(const Value& v) { return v.as_dict(); }

// Keeps order and duplicates, so comparing the result with a vector checks the exact list: an
// extra source beside the expected one fails the test.
std::vector<std::string> texts(const Value& list) {
    std::vector<std::string> out;
    for (const Value& v : list.as_list()) out.push_back(v.as_text());
    return out;
}

// Asks only that the text is present; other entries are ignored and an empty list gives false. The
// tests use it where several corrections may share a tick.
bool has_text(const Value& list, const std::string& s) {
    for (const Value& v : list.as_list())
        if (v.as_text() == s) return true;
    return false;
}

// The least length of an entry or an exit, 0.35 s, is reached on the 21st tick (index 20).
constexpr int LEAST_LENGTH_TICK = 20;

TEST(PlayerScriptedEntry, ShortEntryReachesItsTargetThenWaitsForTheLeastLength) {
    HeroWorld w;
    // Start, target and time-out in seconds. The 60 px walk is over long before 1.2 s, so this
    // entry must end by arrival, held back only by the least length.
    w.hero->begin_scripted_entry({260.0f, GROUND_Y}, {320.0f, GROUND_Y}, 1.2);
    EXPECT_EQ(w.releases, 1);
    EXPECT_EQ(w.hero->state, P::STATE_RUN);
    EXPECT_TRUE(w.hero->is_controls_locked());
    // An empty layer mask takes the hero out of collision queries for the length of the entry; it
    // must be back by the time the finish is reported.
    EXPECT_EQ(w.hero->collision_layer(), 0u);
    EXPECT_FALSE(w.hero->can_accept_damage());
    w.press("move_left");  // ignored while the entry runs
    w.run(40);
    // 60 px at 256 px/s: the 15th tick puts the root on the target (about 0.23 s).
    EXPECT_LT(w.xs[13], 320.0f);
    EXPECT_FLOAT_EQ(w.xs[14], 320.0f);
    const int placed = LEAST_LENGTH_TICK;
    // One finish and no more: a second report during the remaining ticks would fail here. The pair
    // holds the tick index and whether the entry timed out.
    ASSERT_EQ(w.entry_finished.size(), 1u);
    EXPECT_EQ(w.entry_finished[0].first, placed + 1);  // one tick after the placement, collision back
    EXPECT_FALSE(w.entry_finished[0].second);
    EXPECT_EQ(w.states[size_t(placed)], P::STATE_RUN);
    EXPECT_EQ(w.states[size_t(placed + 1)], P::STATE_IDLE);
    EXPECT_EQ(w.hero->collision_layer(), CollisionLayers::PLAYER);
    EXPECT_FALSE(w.hero->is_disabled());
    EXPECT_FALSE(w.hero->is_scripted_entry_active());
    EXPECT_FALSE(w.hero->is_controls_locked());
    EXPECT_TRUE(w.hero->is_grounded());
    EXPECT_LT(w.hero->position().x, 320.0f);  // control is back: the held stick walks left
}

TEST(PlayerScriptedEntry, LongEntryTimesOutOnTheTargetLookingOneTickAhead) {
    HeroWorld w;
    // 400 px at 256 px/s would need 94 ticks, more than the 72 that fit in 1.2 s, so the walk
    // cannot arrive and the time-out has to place the root.
    w.hero->begin_scripted_entry({300.0f, GROUND_Y}, {700.0f, GROUND_Y}, 1.2);
    w.run(80);
    // elapsed + one tick ≥ 1.2 s first holds on the 71st tick.
    EXPECT_LT(w.xs[69], 700.0f);
    // Seventy walked ticks reach only about 598.7, so the 700 seen here is a jump to the target,
    // not a step. The finish follows one tick later, as it does for a short entry.
    EXPECT_FLOAT_EQ(w.xs[70], 700.0f);
    ASSERT_EQ(w.entry_finished.size(), 1u);
    EXPECT_EQ(w.entry_finished[0].first, 71);
    EXPECT_TRUE(w.entry_finished[0].second);
    EXPECT_LT(71 * TICK, 1.2);  // a little before the time-out
}

TEST(PlayerScriptedEntry, StartRulesAreContracts) {
    HeroWorld w;
    // Start and target are valid here; what is refused is the 0.3 s time-out, which is shorter
    // than the 0.35 s least length.
    EXPECT_THROW(w.hero->begin_scripted_entry({260, GROUND_Y}, {320, GROUND_Y}, 0.3), ContractViolation);
    // Caught by hand because the sentence has to be compared, not just the type. ADD_FAILURE marks
    // the case where nothing was thrown and lets the test go on.
    try {
        w.hero->begin_scripted_entry({320, GROUND_Y}, {300, GROUND_Y}, 1.2);
        ADD_FAILURE();
    } catch (const ContractViolation& e) {
        EXPECT_EQ(e.sentence(), "Stage entries must advance rightward from the leading edge");
    }
    // This exit is valid and stays active for the rest of the test; it is what makes the otherwise
    // correct entry below illegal.
    w.hero->begin_scripted_exit(900.0, 1.2);
    try {
        w.hero->begin_scripted_entry({260, GROUND_Y}, {320, GROUND_Y}, 1.2);
        ADD_FAILURE();
    } catch (const ContractViolation& e) {
        EXPECT_EQ(e.sentence(), "A player cannot enter and exit a stage at the same time");
    }
    try {
        // The target 100 lies behind the hero. The exit begun above is still running, and the
        // direction rule is nonetheless the one reported.
        w.hero->begin_scripted_exit(100.0, 1.2);
        ADD_FAILURE();
    } catch (const ContractViolation& e) {
        EXPECT_EQ(e.sentence(), "Stage exits must advance rightward past the viewport edge");
    }
}

TEST(PlayerScriptedExit, ExitEndsPastItsTargetOrOnePixelPastOnTimeOutThenHolds) {
    struct Case {
        double distance;
        // The 50 px target is passed on the twelfth tick, but the exit goes on walking until the
        // least length is reached. The 1000 px target is out of reach in 1.2 s, since 72 ticks
        // cover about 307 px.
        bool timed_out;
    } cases[] = {{50.0, false}, {1000.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        HeroWorld w;
        const double target = 320.0 + c.distance;
        w.hero->begin_scripted_exit(target, 1.2);
        EXPECT_DOUBLE_EQ(w.hero->invulnerability_remaining, 2.0);
        // Unlike an entry, which counts one release as it begins, an exit leaves this count at
        // zero.
        EXPECT_EQ(w.releases, 0);
        w.run(90);
        ASSERT_EQ(w.exit_finished.size(), 1u);
        EXPECT_EQ(w.exit_finished[0].second, c.timed_out);
        if (c.timed_out) {
            // The exit reports on the tick the time-out test first holds, index 70. An entry
            // reports one tick after that, because it first places the root and then restores
            // collision.
            EXPECT_EQ(w.exit_finished[0].first, 70);
            EXPECT_FLOAT_EQ(w.hero->position().x, float(target + 1.0));
        } else {
            EXPECT_EQ(w.exit_finished[0].first, LEAST_LENGTH_TICK);
            // Not an exact position: the walk is not clamped to the target. After 21 ticks the
            // root is near 409.6, well past 370.
            EXPECT_GT(w.hero->position().x, target);
        }
        // The hold: still and idle until respawn; no timer ran during the walk or the hold.
        EXPECT_EQ(w.hero->state, P::STATE_IDLE);
        EXPECT_EQ(w.hero->velocity, Vector2());
        // Still the full 2.0 set at the start, although 90 ticks, or 1.5 s, have gone by.
        EXPECT_DOUBLE_EQ(w.hero->invulnerability_remaining, 2.0);
        EXPECT_EQ(w.hero->get_movement_telemetry().get("correction_reason", Value()).as_text(),
                  "completed_run_hold");
        // The respawn is what ends the hold. The walk afterwards proves that the controls answer
        // again, not merely that the flag was cleared.
        w.hero->respawn_at({320.0f, GROUND_Y}, 0.0);
        EXPECT_FALSE(w.hero->is_scripted_exit_holding());
        w.press("move_right");
        w.run(3);
        EXPECT_GT(w.hero->position().x, 320.0f);
    }
}

TEST(PlayerScriptedExit, PassingTheTargetOnTheTimeOutTickReportsTimedOutWhereItStands) {
    // The time-out test first holds on tick 70, when the root has walked 71 ticks: 622.93.
    HeroWorld w;
    // 622 is chosen to fall between two ticks: 70 ticks reach 618.67 and 71 reach 622.93, so
    // arrival and time-out come true together on index 70.
    w.hero->begin_scripted_exit(622.0, 1.2);
    w.run(72);
    EXPECT_LT(w.xs[69], 622.0f);
    ASSERT_EQ(w.exit_finished.size(), 1u);
    EXPECT_EQ(w.exit_finished[0], std::make_pair(70, true));
    // The root stays at 622.93. The placement one pixel past the target, which would give 623, is
    // not applied when the root has already passed it.
    EXPECT_NEAR(w.hero->position().x, 320.0 + 71 * 256.0 / 60.0, 1e-3);
}

TEST(PlayerObstacles, GroundedHeroStopsAtTheForbiddenSpanAndRecordsTheObstacle) {
    HeroWorldOptions o;
    o.with_loader = true;
    o.obstacles = {obstacle_at("log_01", 600)};  // box 576 … 624: the root may not enter 554 … 646
    HeroWorld w(o);
    w.press("move_right");
    int blocked_tick = -1;
    for (int t = 0; t < 80; ++t) {
        w.step();
        const Dict tel = w.hero->get_movement_telemetry();
        // Only the first blocked tick is examined. The stick stays held, so later ticks may be
        // blocked too, with nothing left to apply.
        if (blocked_tick < 0 && has_text(tel.get("correction_sources", Value()), "world_obstacle_sweep")) {
            blocked_tick = t;
            const Dict& details = dict_of(tel.get("correction_details", Value()));
            EXPECT_EQ(details.get("obstacle_id", Value()).as_text(), "log_01");
            EXPECT_EQ(details.get("asset_id", Value()).as_text(), "log_01_art");
            // The box is widened on both sides by 22 px, the half width of the hero's body: 576 −
            // 22 = 554 and 624 + 22 = 646.
            EXPECT_EQ(details.get("root_forbidden_x", Value()).as_vector2(), Vector2(554, 646));
            // The top is at 664 and the probe reaches 4 px below the root, so a root at 660 or
            // higher clears the obstacle.
            EXPECT_EQ(details.get("maximum_clearing_root_y", Value()).as_real(), 660.0);
            const List& events = tel.get("motion_events", Value()).as_list();
            ASSERT_EQ(events.size(), 1u);
            const Dict& e = dict_of(events[0]);
            EXPECT_EQ(e.get("authority", Value()).as_text(), "player_locomotion");
            EXPECT_EQ(texts(e.get("correction_sources", Value())),
                      std::vector<std::string>{"world_obstacle_sweep"});
            const Vector2 req = e.get("requested_displacement", Value()).as_vector2();
            const Vector2 app = e.get("applied_displacement", Value()).as_vector2();
            EXPECT_LT(app.x, req.x);
            // The correction is applied minus requested, so it is negative in x for a hero stopped
            // while moving right.
            EXPECT_NEAR(e.get("correction_displacement", Value()).as_vector2().x, app.x - req.x, 1e-5);
        }
    }
    // The checks inside the loop run only if a blocked tick was found; without this assertion, a
    // log that recorded nothing would leave them all unrun.
    ASSERT_NE(blocked_tick, -1);
    EXPECT_NEAR(w.hero->position().x, 554.0f, 1e-3);
    EXPECT_EQ(w.hero->state, P::STATE_RUN);
    // A loader alone does not change the bounds source. No arena planes are set here, so the
    // world's boundary bodies still supply it.
    EXPECT_EQ(w.hero->get_movement_telemetry().get("bounds_source", Value()).as_text(),
              "world_boundary_bodies");
}

// An attack's root motion is swept against obstacles like a run: the jab's 8 px stop at the span.
TEST(PlayerObstacles, AnAttacksRootMotionStopsAtTheForbiddenSpan) {
    HeroWorldOptions o;
    o.with_loader = true;
    o.obstacles = {obstacle_at("log_01", 600)};  // the root may not enter 554 … 646
    o.spawn = {550.0f, GROUND_Y};
    HeroWorld w(o);
    w.tap("attack");
    w.run(20);
    ASSERT_NE(w.first_tick_in(P::STATE_JAB), -1);
    // From 550 the full 8 px would reach 558, but only 4 px are free. The farthest point of the
    // whole run is taken, so an overshoot later pulled back would also fail.
    EXPECT_NEAR(*std::max_element(w.xs.begin(), w.xs.end()), 554.0f, 1e-3);
}

TEST(PlayerObstacles, ProbeReachesFourPixelsBelowTheRoot) {
    // A 40 px obstacle needs the root more than 44 px above the ground line.
    struct Case {
        float above_ground;
        // With the top at 664: 60 px up puts the root at 644 and the probe at 648, which clears.
        // 30 px up gives 674 and 678, which does not, and even a rise of 10 px over the three
        // ticks leaves the probe at 668.
        bool passes;
    } cases[] = {{60.0f, true}, {30.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above_ground);
        HeroWorldOptions o;
        o.with_loader = true;
        o.obstacles = {obstacle_at("log_01", 600)};
        o.spawn = {548.0f, GROUND_Y - c.above_ground};
        HeroWorld w(o);
        w.hero->set_controls_locked(true);
        w.hero->velocity = {240.0f, -200.0f};  // a hop that keeps the root above its start for a while
        w.run(3);
        // Three ticks at 240 px/s carry the root 12 px, from 548 to 560, if nothing stops it. A
        // blocked root stays at 554, and the threshold half a pixel beyond absorbs rounding.
        EXPECT_EQ(w.hero->position().x > 554.5f, c.passes) << w.hero->position().x;
    }
}

TEST(PlayerObstacles, FallingHeroIsHeldOnAnObstacleTopWithoutLanding) {
    HeroWorldOptions o;
    o.with_loader = true;
    o.obstacles = {obstacle_at("log_01", 600)};
    // Straight above the middle of the log, so the fall meets its top and no sideways sweep is
    // involved.
    o.spawn = {600.0f, 600.0f};
    HeroWorld w(o);
    w.run(1);
    bool vertical = false;
    for (int t = 0; t < 30; ++t) {
        w.step();
        const Dict tel = w.hero->get_movement_telemetry();
        if (tel.get("correction_reason", Value()).as_text() == "world_obstacle_vertical_sweep") {
            vertical = true;
            const Dict& d = dict_of(tel.get("correction_details", Value()));
            EXPECT_EQ(d.get("obstacle_id", Value()).as_text(), "log_01");
            EXPECT_EQ(d.get("authority", Value()).as_text(), "air_clearance_vertical_sweep");
        }
    }
    EXPECT_TRUE(vertical);
    EXPECT_NEAR(w.hero->position().y, 660.0f, 1e-3);  // 4 px above the 664 top
    // The obstacle limits the descent but is not a floor: the hero stays in the fall state while
    // held, so code that waits for a landing must not count on one here.
    EXPECT_EQ(w.hero->state, P::STATE_FALL);
}

// The obstacle is the same as in the tests above; only the loader is absent. The hero learns of
// obstacles through that ancestor, so it runs straight through the span.
TEST(PlayerObstacles, WithoutAStageLoaderObstaclesAreNotMet) {
    HeroWorldOptions o;
    o.obstacles = {obstacle_at("log_01", 600)};
    HeroWorld w(o);
    w.press("move_right");
    w.run(90);
    EXPECT_GT(w.hero->position().x, 660.0f);  // well past the obstacle's forbidden span
    const Dict tel = w.hero->get_movement_telemetry();
    EXPECT_EQ(tel.get("bounds_source", Value()).as_text(), "world_boundary_bodies");
    EXPECT_EQ(tel.get("legal_root_bounds_x", Value()).as_vector2(), Vector2(198, 5198));
}

TEST(PlayerBounds, RuntimeBoundsStopWalkingRootMotionAndKnockback) {
    // A fresh world for each way of moving, so that telemetry and speed from one do not leak into
    // the next. The bounds passed in are limits for the root, already inset by 22 px from walls at
    // 1880 and 2600.
    auto world_at = [](float x) {
        HeroWorldOptions o;
        o.spawn = {x, GROUND_Y};
        auto w = std::make_unique<HeroWorld>(o);
        w->hero->set_runtime_bounds(1880 + 22, 2600 - 22);
        return w;
    };
    {
        auto w = world_at(2500.0f);  // walking
        w->press("move_right");
        bool recorded = false;
        for (int t = 0; t < 40; ++t) {
            w->step();
            recorded |= has_text(w->hero->get_movement_telemetry().get("correction_sources", Value()),
                                 "arena_plane_sweep");
        }
        EXPECT_TRUE(recorded);
        EXPECT_FLOAT_EQ(w->hero->position().x, 2578.0f);
        const Dict tel = w->hero->get_movement_telemetry();
        EXPECT_EQ(tel.get("bounds_source", Value()).as_text(), "legacy_test_runtime_bounds");
        EXPECT_EQ(tel.get("legal_root_bounds_x", Value()).as_vector2(), Vector2(1902, 2578));
    }
    {
        auto w = world_at(2570.0f);  // a tackle's 40 px of root motion
        w->press("move_right");
        w->run(8);
        w->tap("attack");
        bool recorded = false;
        for (int t = 0; t < 30; ++t) {
            w->step();
            const Dict tel = w->hero->get_movement_telemetry();
            for (const Value& ev : tel.get("motion_events", Value()).as_list()) {
                const Dict& e = dict_of(ev);
                // The run-up can already bring the root to 2578, so the final position alone would
                // prove little. Matching the authority ties the correction to the attack's own
                // motion.
                if (e.get("authority", Value()).as_text() == "attack_timeline_root_motion" &&
                    has_text(e.get("correction_sources", Value()), "arena_plane_sweep"))
                    recorded = true;
            }
        }
        EXPECT_TRUE(recorded);
        EXPECT_FLOAT_EQ(w->hero->position().x, 2578.0f);
    }
    {
        auto w = world_at(2570.0f);  // a knockback
        // The positive 48.0 pushes right, toward the bound, which is only 8 px away.
        ASSERT_TRUE(w->hero->accept_damage(1, 48.0));
        std::vector<std::string> sources;
        for (int t = 0; t < 15; ++t) {
            w->step();
            const Dict tel = w->hero->get_movement_telemetry();
            for (const Value& ev : tel.get("motion_events", Value()).as_list()) {
                const Dict& e = dict_of(ev);
                if (e.get("authority", Value()).as_text() == "damage_contact_knockback")
                    for (const std::string& s : texts(e.get("correction_sources", Value())))
                        sources.push_back(s);
            }
        }
        EXPECT_FLOAT_EQ(w->hero->position().x, 2578.0f);
        // Needed before the loop below, which would pass without checking anything on an empty
        // list.
        ASSERT_FALSE(sources.empty());
        // The same bound stops a knockback, but the correction is filed under the contact and not
        // as an arena plane sweep. Readers of the telemetry have to tell the two apart by this
        // name.
        for (const std::string& s : sources) EXPECT_EQ(s, "damage_contact");
    }
}

// A respawn beside the walls (the mud crossing's gauntlet checkpoint at 1900) leaves the root outside
// its bounds: the next step carries it inside, with no speed of its own.
TEST(PlayerBounds, ARootOutsideItsRuntimeBoundsIsCarriedInsideByItsNextStep) {
    // One start on either side: 1900 is 2 px short of the lower bound and 2590 is 12 px beyond the
    // upper. Those 12 px are more than a run covers in one tick, so the root is placed inside, not
    // walked there.
    for (float x : {1900.0f, 2590.0f}) {
        SCOPED_TRACE(x);
        HeroWorldOptions o;
        o.spawn = {x, GROUND_Y};
        HeroWorld w(o);
        w.hero->set_runtime_bounds(1880 + 22, 2600 - 22);
        w.step();
        EXPECT_FLOAT_EQ(w.hero->position().x, x < 2000.0f ? 1902.0f : 2578.0f);
        EXPECT_EQ(w.hero->velocity.x, 0.0f);
        // Further ticks without input must leave the root on the bound, with no drift and no
        // second correction away from it.
        w.run(10);
        EXPECT_FLOAT_EQ(w.hero->position().x, x < 2000.0f ? 1902.0f : 2578.0f);
    }
}

TEST(PlayerBounds, ArenaPlanesOfTheStageLoaderStopTheSlide) {
    HeroWorldOptions o;
    o.with_loader = true;
    o.spawn = {2500.0f, GROUND_Y};
    HeroWorld w(o);
    // The loader takes the planes themselves, not root limits. The hero insets them by its own 22
    // px, which gives 1902 and 2578, the same limits that the runtime bounds tests pass in
    // directly.
    w.loader->set_arena_planes(1880.0, 2600.0);
    // The body has to agree with the loader's plane: 40 px wide and centred on 2620, its left face
    // lies at 2600.
    StaticBody2D* plane = w.add_static("ArenaPlaneMax", {0, 0}, {40, 600}, {2620, GROUND_Y - 300},
                                       CollisionLayers::ARENA_PLANE, "arena_plane");
    ASSERT_NE(plane, nullptr);
    w.press("move_right");
    bool recorded = false;
    for (int t = 0; t < 40; ++t) {
        w.step();
        recorded |= has_text(w.hero->get_movement_telemetry().get("correction_sources", Value()),
                             "arena_plane_sweep");
    }
    EXPECT_TRUE(recorded);
    EXPECT_FLOAT_EQ(w.hero->position().x, 2578.0f);
    const Dict tel = w.hero->get_movement_telemetry();
    EXPECT_EQ(tel.get("bounds_source", Value()).as_text(), "arena_planes_inset_by_movement_body_half_width");
    EXPECT_EQ(tel.get("legal_root_bounds_x", Value()).as_vector2(), Vector2(1902, 2578));

    w.loader->clear_arena_planes();
    EXPECT_FALSE(w.loader->are_arena_planes_active());
    // Cleared planes read as NaN, which compares unequal even to itself, so callers must ask
    // are_arena_planes_active or use isnan.
    EXPECT_TRUE(std::isnan(w.loader->get_arena_planes_x().x));
    EXPECT_THROW(w.loader->set_arena_planes(2600.0, 1880.0), ContractViolation);
}

TEST(PlayerTelemetry, PushFromOutsideLandsOnWholePixels) {
    HeroWorld w;
    w.step();
    // A zero push returns zero and leaves no motion event, so it cannot be mistaken in the
    // telemetry for a push that was blocked.
    EXPECT_EQ(w.hero->apply_environment_displacement({0.0f, 0.0f}, "spore_vent_knockback"), Vector2());
    EXPECT_TRUE(w.hero->telemetry().last_motion_events.empty());
    const Vector2 applied = w.hero->apply_environment_displacement({7.6f, 0.0f}, "spore_vent_knockback");
    // 7.6 px is rounded to 8 and the rounded value is returned, so a caller has to use the result
    // and not its own request.
    EXPECT_EQ(applied, Vector2(8.0f, 0.0f));
    EXPECT_EQ(w.hero->position(), Vector2(328.0f, GROUND_Y));
    const Dict tel = w.hero->get_movement_telemetry();
    EXPECT_EQ(texts(tel.get("request_sources", Value())), std::vector<std::string>{"spore_vent_knockback"});
    // Nothing was hit here. The 0.4 px gained by rounding is enough to list a correction, and the
    // source name covers both causes.
    EXPECT_EQ(texts(tel.get("correction_sources", Value())),
              std::vector<std::string>{"environment_collision_or_pixel_round"});
    EXPECT_EQ(tel.get("applied_displacement", Value()).as_vector2(), Vector2(8.0f, 0.0f));
    // The next tick starts a fresh record.
    w.step();
    EXPECT_TRUE(w.hero->get_movement_telemetry().get("request_sources", Value()).as_list().empty());
}

TEST(PlayerTelemetry, WallContactIsClassifiedByItsGroup) {
    HeroWorldOptions o;
    o.spawn = {5150.0f, GROUND_Y};
    HeroWorld w(o);
    w.press("move_right");
    bool recorded = false;
    for (int t = 0; t < 40; ++t) {
        w.step();
        recorded |= has_text(w.hero->get_movement_telemetry().get("correction_sources", Value()),
                             "world_bound_sweep");
    }
    // The position alone would not show what stopped the hero; the flag shows that the contact was
    // filed as a world bound and not as an arena plane.
    EXPECT_TRUE(recorded);
    EXPECT_FLOAT_EQ(w.hero->position().x, 5198.0f);  // the world boundary's inner face minus 22
}

}  // namespace
}  // namespace kel::test
