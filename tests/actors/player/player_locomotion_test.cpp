// The hero's input shaping, locomotion and state machine, driven by scripted input one tick at a time.
// Expected ticks follow from the tuning: 1/60 s ticks, 2400 px/s² ground acceleration (40 px/s a
// tick), a -560 px/s take-off under 1500 px/s² (25 px/s a tick), a 0.18 s landing.
#include <algorithm>
#include <optional>

#include "actors/player/hero_fixture.h"
#include "engine/core/log.h"

namespace kel::test {
namespace {

using P = PlayerController;

TEST(PlayerInput, ShapesTheHorizontalDeflection) {
    PlayerController hero;
    struct Case {
        // The part beyond the dead zone is stretched to 0 … 1, raised to an exponent and given its
        // sign back. Raw 0.5 gives (0.5 - 0.14) / 0.86 = 0.4186, and with an exponent of 0.82 that
        // becomes 0.4896. Input beyond 1 is clamped.
        double raw, shaped;
    } cases[] = {{0.005, 0.0}, {0.14, 0.0},     {-0.14, 0.0}, {0.5, 0.4896},  {0.65, 0.6515},
                 {1.0, 1.0},   {-0.5, -0.4896}, {1.7, 1.0},   {0.6486, 0.65}, {0.2986, 0.25}};
    for (const Case& c : cases)
        EXPECT_NEAR(hero.shape_horizontal_input(c.raw), c.shaped, 1e-4) << "raw " << c.raw;
}

// One row of expectations at a tick; unset fields are not checked.
struct At {
    // Index into the world's recordings, where entry 0 is the state after the first step.
    int tick;
    const char* state;
    std::optional<double> x = {};
    std::optional<double> vx = {};
    std::optional<double> y = {};
    std::optional<double> vy = {};
    std::optional<bool> facing_right = {};
};

// The script schedules its input before the run begins; the tick count must be larger than the
// last expected tick, or there is no recording to compare.
struct Timeline {
    const char* name;
    std::function<void(HeroWorld&)> script;
    int ticks;
    std::vector<At> expected;
};

void check(HeroWorld& w, const At& e, const char* name) {
    SCOPED_TRACE(std::string(name) + " tick " + std::to_string(e.tick));
    // A failed assertion leaves this function alone, so the caller goes on with its next row; it
    // also keeps a bad tick from indexing past the recordings.
    ASSERT_LT(size_t(e.tick), w.states.size());
    const size_t t = size_t(e.tick);
    EXPECT_EQ(w.states[t], e.state);
    // This asks whether a value was given, not whether it is nonzero, so an expected 0.0 is
    // compared as well.
    if (e.x) {
        EXPECT_NEAR(w.xs[t], *e.x, 1e-3);
    }
    if (e.vx) {
        EXPECT_NEAR(w.vxs[t], *e.vx, 1e-3);
    }
    if (e.y) {
        EXPECT_NEAR(w.ys[t], *e.y, 1e-3);
    }
    if (e.vy) {
        EXPECT_NEAR(w.vys[t], *e.vy, 1e-3);
    }
    if (e.facing_right) {
        EXPECT_EQ(w.facings[t], *e.facing_right);
    }
}

TEST(PlayerStateMachine, ScriptedTimelines) {
    const double run_step = 256.0 / 60.0;
    // In the first row the speed at tick n is -560 + 25n: -10 at tick 22, 15 at tick 23. The steps
    // up to tick 22 add up to -6555 / 60 = -109.25 px, hence the apex at 594.75. At tick 44 the
    // feet are still 7.5 px up, and the step of tick 45 would carry them through the floor.
    const Timeline timelines[] = {
        {"jump: take-off, apex, fall, touch-down, landing, idle",
         [](HeroWorld& w) { w.at(0, [&w] { w.tap("jump"); }); },
         60,
         {{0, P::STATE_JUMP, {}, {}, 704.0 - 560.0 / 60.0, -560.0},
          {22, P::STATE_JUMP, {}, {}, 594.75, -10.0},  // apex: the last tick still rising
          {23, P::STATE_FALL, {}, {}, 594.75 + 15.0 / 60.0, 15.0},
          {45, P::STATE_FALL, {}, {}, 704.0},  // touch-down in the slide
          {46, P::STATE_LANDING, {}, {}, 704.0, 0.0},
          {56, P::STATE_LANDING},
          {57, P::STATE_IDLE}}},
        {"run: accelerates at 40 px/s a tick to 256 px/s",
         [](HeroWorld& w) { w.at(0, [&w] { w.press("move_right"); }); },
         10,
         {{0, P::STATE_RUN, 320.0 + 40.0 / 60.0, 40.0},
          {5, P::STATE_RUN, 334.0, 240.0},
          {6, P::STATE_RUN, 334.0 + run_step, 256.0},
          {9, P::STATE_RUN, 334.0 + 4 * run_step, 256.0}}},
        {"run: released stick keeps run until 16 px/s, then idle",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.press("move_right"); });
             // Letting go costs 53.3 px/s a tick. At tick 13 there are 42.7 left, above the limit
             // of 16; the fifth step would cross zero, so the speed is held at 0 and idle follows
             // on the same tick.
             w.at(10, [&w] { w.release("move_right"); });
         },
         16,
         {{10, P::STATE_RUN, {}, 256.0 - 160.0 / 3.0},
          {13, P::STATE_RUN, {}, 256.0 - 4 * 160.0 / 3.0},
          {14, P::STATE_IDLE, {}, 0.0}}},
        {"duck: held from idle, released back to idle",
         [](HeroWorld& w) {
             w.at(2, [&w] { w.press("duck"); });
             w.at(6, [&w] { w.release("duck"); });
         },
         8,
         {{1, P::STATE_IDLE}, {2, P::STATE_DUCK}, {5, P::STATE_DUCK}, {6, P::STATE_IDLE}}},
        {"duck: brakes a run at 5200 px/s²; released with the stick held it runs",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.press("move_right"); });
             w.at(8, [&w] { w.press("duck"); });
             // By now the brake has used up the speed: 256, 169.3, 82.7, then 0 without swinging
             // to the other side. Releasing duck gives the run state at once, though the speed is
             // still 0 on that tick.
             w.at(12, [&w] { w.release("duck"); });
         },
         13,
         {{8, P::STATE_DUCK, {}, 256.0 - 5200.0 / 60.0},
          {9, P::STATE_DUCK, {}, 256.0 - 2 * 5200.0 / 60.0},
          {10, P::STATE_DUCK, {}, 0.0},
          {11, P::STATE_DUCK, {}, 0.0},
          {12, P::STATE_RUN, {}, 0.0}}},
        {"facing: a reversal at full speed flips only at 32 px/s or less",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.press("move_right"); });
             w.at(10, [&w] {
                 // Both changes fall on one tick, so the two directions are not held together. The
                 // turn takes 80 px/s a tick: 176 and 96 keep the old facing, and 16 is the first
                 // value within the limit of 32.
                 w.release("move_right");
                 w.press("move_left");
             });
         },
         14,
         {{10, P::STATE_RUN, {}, 176.0, {}, {}, true},
          {11, P::STATE_RUN, {}, 96.0, {}, {}, true},
          {12, P::STATE_RUN, {}, 16.0, {}, {}, false},
          {13, P::STATE_RUN, {}, -64.0, {}, {}, false}}},
        {"jump: a press 0.12 s before touch-down fires 0.08 s into the landing",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("jump"); });
             // Seven ticks before the landing state begins at tick 46, the press has aged 7/60 =
             // 0.117 s of its 0.12 s. The landing then keeps it until five ticks have passed, so
             // the jump comes at tick 51, later than the buffer alone would allow.
             w.at(39, [&w] { w.tap("jump"); });
         },
         53,
         {{46, P::STATE_LANDING}, {50, P::STATE_LANDING}, {51, P::STATE_JUMP, {}, {}, {}, -560.0}}},
        {"jump: a press earlier than the buffer's life before touch-down is lost",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("jump"); });
             // One tick earlier makes it 8/60 = 0.133 s: the press has expired when the landing
             // begins, and the landing plays out to tick 57.
             w.at(38, [&w] { w.tap("jump"); });
         },
         60,
         {{46, P::STATE_LANDING}, {51, P::STATE_LANDING}, {57, P::STATE_IDLE}}},
    };
    for (const Timeline& tl : timelines) {
        HeroWorld w;
        tl.script(w);
        w.run(tl.ticks);
        for (const At& e : tl.expected) check(w, e, tl.name);
    }
}

// The rules of the state table not walked above: the landing's three endings and its attack cut,
// duck into a jump, hurt into each of its endings, an attack ending into a run, and a jump with an
// attack on its take-off tick. A jump tapped at tick 0 touches down in the slide of tick 45 and
// lands on tick 46; hurt taken before tick 0 ends on tick 10 (0.18 s counted down in 1/60 s ticks).
TEST(PlayerStateMachine, ScriptedTimelinesOfTheRemainingRules) {
    // The hit carries no knockback on purpose: a running knockback would block acceleration and
    // spoil the rows that hold the stick. Its assertion sits in a lambda returning void, so a
    // failure ends just that lambda.
    auto hurt_now = [](HeroWorld& w) { w.at(0, [&w] { ASSERT_TRUE(w.hero->accept_damage(1, 0.0)); }); };
    const Timeline timelines[] = {
        {"jump and attack on one tick: take-off, then an airborne jab",
         [](HeroWorld& w) {
             // The jump must be handled before the attack. In the opposite order this would be a
             // ground jab with no take-off, whereas here the jab flies with the jump's speed and
             // gravity goes on at the next tick.
             w.at(0, [&w] {
                 w.tap("jump");
                 w.tap("attack");
             });
         },
         2,
         {{0, P::STATE_JAB, 320.0, 0.0, 704.0 - 560.0 / 60.0, -560.0},
          {1, P::STATE_JAB, 320.0, 0.0, {}, -535.0}}},
        {"landing ends in duck while duck is held",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("jump"); });
             // Duck is already down early in the landing but does not cut it short; posture is
             // looked at when the landing's time is over.
             w.at(47, [&w] { w.press("duck"); });
         },
         58,
         {{46, P::STATE_LANDING}, {56, P::STATE_LANDING}, {57, P::STATE_DUCK, 320.0, 0.0, 704.0, 0.0}}},
        {"landing ends in run with the stick held, having accelerated through it",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("jump"); });
             // The stick works during the landing although the state does not change: from 40 px/s
             // at tick 47 the speed reaches 256 at tick 53.
             w.at(47, [&w] { w.press("move_right"); });
         },
         58,
         {{47, P::STATE_LANDING, {}, 40.0}, {56, P::STATE_LANDING}, {57, P::STATE_RUN, {}, 256.0, 704.0}}},
        {"an attack pressed early in the landing is held until 0.08 s have passed",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("jump"); });
             // The landing began at tick 46. Tick 50 is 4/60 = 0.067 s in and still too early;
             // tick 51, at 0.083 s, is the first beyond 0.08 s.
             w.at(47, [&w] { w.tap("attack"); });
         },
         52,
         {{47, P::STATE_LANDING}, {50, P::STATE_LANDING}, {51, P::STATE_JAB, 320.0, 0.0, 704.0}}},
        {"duck into a jump",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.press("duck"); });
             // Duck stays held through the take-off, so a jump wins over the posture and does not
             // need it released first.
             w.at(3, [&w] { w.tap("jump"); });
         },
         5,
         {{2, P::STATE_DUCK, 320.0, 0.0, 704.0},
          {3, P::STATE_JUMP, 320.0, 0.0, {}, -560.0},
          {4, P::STATE_JUMP}}},
        {"hurt ends in idle",
         hurt_now,
         11,
         {{0, P::STATE_HURT}, {9, P::STATE_HURT}, {10, P::STATE_IDLE, 320.0, 0.0}}},
        {"hurt ends in duck while duck is held",
         [hurt_now](HeroWorld& w) {
             hurt_now(w);
             w.at(0, [&w] { w.press("duck"); });
         },
         11,
         {{9, P::STATE_HURT}, {10, P::STATE_DUCK}}},
        {"hurt ends in run with the stick held, having accelerated through it",
         [hurt_now](HeroWorld& w) {
             hurt_now(w);
             // With no knockback running, hurt leaves the stick alive: 40 px/s on tick 0 and the
             // full 256 from tick 6, so the run begins at top speed.
             w.at(0, [&w] { w.press("move_right"); });
         },
         11,
         {{0, P::STATE_HURT, {}, 40.0}, {9, P::STATE_HURT, {}, 256.0}, {10, P::STATE_RUN, {}, 256.0}}},
        {"hurt ends in the buffered attack",
         [hurt_now](HeroWorld& w) {
             hurt_now(w);
             // Hurt ends two ticks after this press, well within the 0.12 s a press is kept, so
             // the attack takes precedence over idle.
             w.at(8, [&w] { w.tap("attack"); });
         },
         11,
         {{8, P::STATE_HURT}, {9, P::STATE_HURT}, {10, P::STATE_JAB}}},
        {"hurt in the air ends in fall, still rising under gravity",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("jump"); });
             // Ten ticks of hurt end at tick 15 with -560 + 375 = -185 px/s. The hero is still
             // rising, yet goes to fall and not back to jump, unlike an airborne jab that is
             // dropped.
             w.at(5, [&w] { ASSERT_TRUE(w.hero->accept_damage(1, 0.0)); });
         },
         16,
         {{5, P::STATE_HURT, {}, {}, {}, -560.0 + 5 * 25.0},
          {14, P::STATE_HURT},
          {15, P::STATE_FALL, {}, {}, {}, -560.0 + 15 * 25.0}}},
        {"a jab ending with the stick held runs off at one step of the exit acceleration",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("attack"); });
             // Until the jab ends the stick moves nothing: the speed is 0 at tick 21 and 80 px/s
             // at tick 22. The run starts from 328 because the jab's own 8 px are kept.
             w.at(15, [&w] { w.press("move_right"); });
         },
         23,
         {{21, P::STATE_JAB, 328.0, 0.0, {}, {}, true},
          {22, P::STATE_RUN, 328.0 + 80.0 / 60.0, 80.0, {}, {}, true}}},
        {"a reversal during a jab is queued and applied as it ends",
         [](HeroWorld& w) {
             w.at(0, [&w] { w.tap("attack"); });
             // The hero keeps facing right for the rest of the jab, so the attack cannot turn
             // around in mid-swing; facing and speed change together on the tick it ends.
             w.at(15, [&w] { w.press("move_left"); });
         },
         23,
         {{21, P::STATE_JAB, 328.0, 0.0, {}, {}, true},
          {22, P::STATE_RUN, 328.0 - 80.0 / 60.0, -80.0, {}, {}, false}}},
    };
    for (const Timeline& tl : timelines) {
        HeroWorld w;
        tl.script(w);
        w.run(tl.ticks);
        for (const At& e : tl.expected) check(w, e, tl.name);
    }
}

// Leaving the ground from idle, run, duck and landing: each falls, and from idle or run an attack
// pressed on that tick becomes an airborne jab. The ground ends at x 400; a run from 320 leaves it
// once the body's left edge has passed that end.
TEST(PlayerStateMachine, LeavingTheGroundFallsFromEveryGroundedState) {
    HeroWorldOptions edge;
    edge.ground_end_x = 400.0f;
    // The first run finds the tick on which the ground is lost. The same input gives the same run,
    // so later worlds can press on exactly that tick without a fixed number.
    HeroWorld probe(edge);
    probe.press("move_right");
    probe.run(40);
    const int off = probe.first_tick_in(P::STATE_FALL);
    ASSERT_GT(off, 10);
    EXPECT_EQ(probe.states[size_t(off) - 1], P::STATE_RUN);

    {
        SCOPED_TRACE("run off the edge with an attack pressed");
        HeroWorld w(edge);
        w.press("move_right");
        // A tick earlier the hero would still be a grounded runner and the press would give a
        // tackle; on this tick it has to see that the floor is gone.
        w.at(off, [&w] { w.tap("attack"); });
        w.run(off + 1);
        EXPECT_EQ(w.states[size_t(off)], P::STATE_JAB);
        EXPECT_TRUE(w.hero->is_airborne_jab());
        EXPECT_EQ(w.hero->get_current_attack_id(), "player_jab");
    }
    {
        SCOPED_TRACE("duck with the ground taken away");
        HeroWorld w;
        w.press("duck");
        w.run(3);
        ASSERT_EQ(w.hero->state, P::STATE_DUCK);
        // Ticks 0 … 2 have passed. The cast is unchecked and relies on the stage's child of this
        // name being a static body.
        static_cast<StaticBody2D*>(w.stage->child("Ground"))->set_collision_layer(0);
        w.run(3);
        EXPECT_EQ(w.first_tick_in(P::STATE_FALL), 4);  // tick 3's slide found no floor
        EXPECT_GT(w.hero->position().y, GROUND_Y);
    }
    {
        SCOPED_TRACE("landing on the ledge's end and running off it");
        // The same jump with the stick held, on an unbroken ground, tells where it touches down.
        HeroWorld flat;
        flat.press("move_right");
        flat.tap("jump");
        flat.run(50);
        const int landed = flat.first_tick_in(P::STATE_LANDING);
        ASSERT_NE(landed, -1);
        HeroWorldOptions ledge;
        // The body is 44 px wide, so its left edge is 22 px left of its position and the ledge
        // ends 12 px beyond that edge. Even at the full 256 px/s, or 4.27 px a tick, it takes
        // about three ticks to run off, well inside a landing of eleven.
        ledge.ground_end_x = flat.xs[size_t(landed)] - 22.0f + 12.0f;  // 12 px of body left on it
        HeroWorld w(ledge);
        w.press("move_right");
        w.tap("jump");
        w.run(landed + 10);
        EXPECT_EQ(w.states[size_t(landed)], P::STATE_LANDING);
        // The search starts at the landing, since the jump before it also passes through the fall
        // state.
        const int fell = w.first_tick_in(P::STATE_FALL, landed);
        ASSERT_NE(fell, -1);
        EXPECT_LT(fell, landed + 10);  // before the 0.18 s landing was over
        for (int t = landed; t < fell; ++t) EXPECT_EQ(w.states[size_t(t)], P::STATE_LANDING) << "tick " << t;
    }
}

TEST(PlayerStateMachine, LandingNoticeOnlyAfterATakeOff) {
    HeroWorld w;
    w.at(0, [&w] { w.tap("jump"); });
    w.run(60);
    EXPECT_EQ(w.jumps, 1);
    EXPECT_EQ(w.landings, 1);

    // Walking off an edge onto a lower floor lands without the landing notice.
    HeroWorldOptions edge;
    edge.ground_end_x = 400.0f;
    HeroWorld off(edge);
    off.at(0, [&off] { off.press("move_right"); });
    off.run(60);
    EXPECT_NE(off.first_tick_in(P::STATE_FALL), -1);
    EXPECT_NE(off.first_tick_in(P::STATE_LANDING), -1);
    EXPECT_EQ(off.jumps, 0);
    EXPECT_EQ(off.landings, 0);
}

TEST(PlayerStateMachine, CoyoteTimeAcceptsAJumpShortlyAfterLeavingTheGround) {
    HeroWorldOptions edge;
    edge.ground_end_x = 400.0f;
    // Coyote time is six ticks long, so the two values lie on either side of it with some distance
    // from the rounding at its edge.
    for (int late_ticks : {4, 7}) {
        HeroWorld w(edge);
        w.at(0, [&w] { w.press("move_right"); });
        w.run(40);
        const int fell = w.first_tick_in(P::STATE_FALL);
        ASSERT_NE(fell, -1);
        // Coyote time is 0.1 s: 4 ticks after the fall began is inside it, 7 is past it.
        HeroWorld again(edge);
        again.at(0, [&again] { again.press("move_right"); });
        again.at(fell + late_ticks, [&again] { again.tap("jump"); });
        // Two more ticks cover the one that reads the tap and one after it.
        again.run(fell + late_ticks + 2);
        EXPECT_EQ(again.jumps, late_ticks == 4 ? 1 : 0) << late_ticks << " ticks after leaving the ground";
    }
}

TEST(PlayerStateMachine, LockedHeroFallsAndLandsWithoutReadingInput) {
    HeroWorld w;
    // The hero starts 104 px above the floor. Falling gains 25 px/s a tick and covers that in
    // about 22 ticks, so 30 leave room for the landing.
    w.hero->set_position({320.0f, 600.0f});
    w.hero->set_controls_locked(true);
    w.press("move_right");
    w.at(3, [&w] { w.tap("jump"); });
    w.run(30);
    EXPECT_NE(w.first_tick_in(P::STATE_LANDING), -1);
    EXPECT_FLOAT_EQ(w.hero->position().x, 320.0f);
    EXPECT_FLOAT_EQ(w.hero->position().y, GROUND_Y);
    EXPECT_EQ(w.jumps, 0);
}

TEST(PlayerStateMachine, EnteringTheSceneAnnouncesIdleTwiceAndTheFacing) {
    HeroWorld w;
    EXPECT_EQ(w.state_notices, (std::vector<std::string>{"idle", "idle"}));
    EXPECT_EQ(w.facing_notices, std::vector<bool>{true});
    w.state_notices.clear();
    w.facing_notices.clear();
    auto h = std::make_unique<PlayerController>();
    h->definition = w.definition;
    h->sprite->set_animation_set(hero_frames());
    // Set before the hero enters the scene, this facing must survive the entry and be the one
    // announced there.
    h->set_facing_direction(false, false);
    h->set_position({900.0f, GROUND_Y});
    // The stage takes over ownership; the raw pointer is just for looking and is good as long as
    // the stage keeps the hero.
    PlayerController* hero = w.stage->add_owned(std::move(h));
    EXPECT_EQ(w.state_notices, (std::vector<std::string>{"idle", "idle"}));
    EXPECT_EQ(w.facing_notices, std::vector<bool>{false});
    // Entry does not snap to the floor: a hero placed on the ground has had no slide step yet, so
    // it reads as airborne, then falls for one tick and lands.
    EXPECT_FALSE(hero->is_grounded());
    w.state_notices.clear();
    std::vector<std::string> states;
    for (int t = 0; t < 5; ++t) {
        w.tree.step_tick();
        states.push_back(hero->state);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"fall", "landing", "landing", "landing", "landing"}));
    // Five ticks give two notices: a state is announced when it is entered and not again while it
    // lasts.
    EXPECT_EQ(w.state_notices, (std::vector<std::string>{"fall", "landing"}));
    EXPECT_FLOAT_EQ(hero->position().y, GROUND_Y);
    EXPECT_EQ(w.landings, 0);  // no jump came before it: a silent landing
}

// The run intent is refreshed from a shaped input of 0.65 on either side, while slower than 120 px/s.
TEST(PlayerLocomotionRules, RunIntentStartsAtTheInputThresholdOnBothSides) {
    for (const char* action : {"move_right", "move_left"}) {
        for (const double offset : {-0.002, 0.002}) {
            SCOPED_TRACE(std::string(action) + (offset > 0 ? " above" : " below"));
            HeroWorld w;
            const PlayerController& h = *w.hero;
            // The shaping is undone to find the raw deflection that gives exactly the threshold:
            // first the exponent, then the dead zone. With the fixture's values this is about
            // 0.6486, and the offset goes 0.002 to either side.
            const double n = std::pow(P::RUN_INTENT_INPUT_MAGNITUDE, 1.0 / h.analog_response_exponent);
            const double raw = n * (1.0 - h.movement_deadzone) + h.movement_deadzone + offset;
            w.press(action, raw);
            w.step();
            // After one tick the speed is at most 40 px/s. Above 120 px/s the speed would hide
            // what the input alone decides.
            ASSERT_LT(std::fabs(w.hero->velocity.x), P::RUN_INTENT_SPEED_PX_PER_SECOND);
            EXPECT_EQ(w.hero->run_intent_grace_remaining > 0.0, offset > 0.0);
        }
    }
}

// A control lock stops the run at once and drops a buffered jump.
TEST(PlayerLocomotionRules, AControlLockZeroesTheSpeedAndTheJumpBuffer) {
    HeroWorld reference;
    reference.tap("jump");
    reference.run(80);
    const int landed = reference.first_tick_in(P::STATE_LANDING);
    ASSERT_GT(landed, 10);
    for (const bool lock : {false, true}) {
        SCOPED_TRACE(lock ? "locked for a tick" : "not locked");
        HeroWorld w;
        w.tap("jump");
        // Buffered just before touch-down, it would cut the landing short 0.08 s in.
        w.at(landed - 1, [&w] { w.tap("jump"); });
        w.at(landed + 1, [&w, lock] {
            if (!lock) return;
            // Lock and unlock come before the same tick, so the hero is free again when it runs.
            // What differs from the other case is the lost buffer: no second take-off follows.
            w.hero->set_controls_locked(true);
            w.hero->set_controls_locked(false);
        });
        w.run(landed + 12);
        EXPECT_EQ(w.jumps, lock ? 1 : 2);
    }
    HeroWorld run;
    run.press("move_right");
    run.run(30);
    ASSERT_GT(run.hero->velocity.x, 200.0f);
    run.hero->set_controls_locked(true);
    // No step lies between the lock and this check; the speed is gone when the call returns.
    EXPECT_EQ(run.hero->velocity.x, 0.0f);
}

// Falling is capped at 1200 px/s; the fall animation entered from a jump starts on its third frame.
TEST(PlayerLocomotionRules, FallSpeedIsCappedAndAJumpFallsFromItsThirdFrame) {
    HeroWorldOptions o;
    // At 25 px/s a tick the cap is reached after 48 ticks and 490 px. From there it is 20 px a
    // tick, so the floor 3000 px below is out of reach within 150 ticks and no landing disturbs
    // the maximum.
    o.spawn = {320.0f, GROUND_Y - 3000.0f};
    HeroWorld w(o);
    w.run(150);
    EXPECT_EQ(*std::max_element(w.vys.begin(), w.vys.end()), 1200.0f);
    EXPECT_EQ(w.vys[100], 1200.0f);

    HeroWorld j;
    j.tap("jump");
    int fall_frame = -1;
    // The loop stops on the first tick of the fall, before the animation can move on from its
    // starting frame; -1 remains if no fall was seen.
    for (int t = 0; t < 80 && fall_frame < 0; ++t) {
        j.step();
        if (j.hero->state == P::STATE_FALL) fall_frame = j.hero->sprite->frame();
    }
    EXPECT_EQ(fall_frame, 2);
}

TEST(PlayerStateMachine, SameScriptGivesTheSameRun) {
    auto run = [] {
        HeroWorld w;
        w.at(0, [&w] { w.press("move_right", 0.8); });
        w.at(20, [&w] { w.tap("jump"); });
        w.at(30, [&w] { w.tap("attack"); });
        w.at(70, [&w] {
            w.release("move_right");
            w.press("move_left");
        });
        w.at(90, [&w] { w.tap("attack"); });
        w.at(100, [&w] { w.press("duck"); });
        w.at(110, [&w] { w.tap("attack"); });
        w.run(150);
        std::string trace;
        // States and positions of all ticks go into one text, with coordinates to six decimals.
        // Anything that depends on time, addresses or leftovers from an earlier world would make
        // the two runs differ.
        for (size_t i = 0; i < w.states.size(); ++i)
            trace += w.states[i] + ":" + std::to_string(w.xs[i]) + "," + std::to_string(w.ys[i]) + ";";
        return std::hash<std::string>{}(trace);
    };
    EXPECT_EQ(run(), run());
}

TEST(PlayerStateMachine, EnteringWithoutDefinitionBreaksTheContract) {
    HeroWorld w;
    auto h = std::make_unique<PlayerController>();
    // The animations are supplied so that the definition is the one thing lacking. It is demanded
    // on entering the scene, which is why adding the hero throws and constructing it does not.
    h->sprite->set_animation_set(hero_frames());
    EXPECT_THROW(w.stage->add_owned(std::move(h)), ContractViolation);
}

TEST(PlayerStateMachine, MissingStateAnimationIsReportedAndTheStateStands) {
    HeroWorld w;
    auto frames = hero_frames();
    frames->remove_animation("jump");
    w.hero->sprite->set_animation_set(frames);
    LogCapture log;
    w.tap("jump");
    w.step();
    // An ordinary state goes on without its picture, so the jump still happens. An attack whose
    // animation is missing is dropped instead, since its frames belong to its timeline.
    EXPECT_EQ(w.hero->state, P::STATE_JUMP);
    EXPECT_TRUE(log.has_error("PlayerController: no animation fallback for state jump"));
}

TEST(PlayerStateMachine, StateAnimationsStartAtTheirTransitionFrames) {
    HeroWorld w;
    w.press("move_right");
    w.step();  // idle -> run starts at frame 1
    EXPECT_EQ(w.hero->sprite->animation(), "run");
    EXPECT_EQ(w.hero->sprite->frame(), 1);
    w.release("move_right");
    // At 40 px/s the released hero stops within these ticks, so the jump starts from idle and not
    // from the run.
    w.run(3);
    w.tap("jump");
    w.step();
    EXPECT_EQ(w.hero->sprite->animation(), "jump");
    EXPECT_EQ(w.hero->sprite->frame(), 0);
    // The fall begins 23 ticks after take-off, so at this point it has run for some ticks and its
    // frame may have moved on; the name alone is compared.
    w.run(30);  // jump -> fall starts at frame 2
    EXPECT_EQ(w.hero->state, P::STATE_FALL);
    EXPECT_EQ(w.hero->sprite->animation(), "fall");
}

TEST(PlayerStateMachine, RunAnimationSpeedFollowsTheRunSpeed) {
    HeroWorld w;
    w.press("move_right");
    w.step();  // 40 px/s
    // The speed factor rises in a straight line from 0.6 at rest to 1.0 at 256 px/s: 40 px/s gives
    // 0.6625.
    EXPECT_NEAR(w.hero->sprite->play_speed(), 0.6 + 0.4 * 40.0 / 256.0, 1e-6);
    w.run(8);
    EXPECT_NEAR(w.hero->sprite->play_speed(), 1.0, 1e-6);
}

TEST(PlayerStateMachine, DefeatedHeroInTheAirStaysPut) {
    HeroWorld w;
    w.tap("jump");
    w.run(10);
    const Vector2 where = w.hero->position();
    // Five points take the full health, so the hit is lethal in mid-air. Its collision is switched
    // off by the defeat; if gravity went on, the hero would drop through the floor, so position
    // and velocity have to stay fixed.
    ASSERT_TRUE(w.hero->accept_damage(5, 30.0));
    w.run(30);
    EXPECT_EQ(w.hero->state, P::STATE_DEFEATED);
    EXPECT_EQ(w.hero->position(), where);
    EXPECT_EQ(w.hero->velocity, Vector2());
}

}  // namespace
}  // namespace kel::test
