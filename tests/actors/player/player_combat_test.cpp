// The hero's contextual attacks, their timelines and announcements, and its damage intake.
// The fixture's jab runs 0.36 s with its window at 0.08 … 0.18 s: entered at tick 0, it is active on
// ticks 5 … 10 and ends on tick 22.
#include <cmath>
#include "actors/player/hero_fixture.h"

#include "engine/core/log.h"

namespace kel::test {
namespace {

using P = PlayerController;

// A press picks its attack from posture, speed and footing on the tick that reads it. The setup
// brings the hero into one such context, and the shared loop below adds the press, so the row's
// setup must not tap attack itself.
TEST(PlayerAttack, EachAttackIsChosenInItsContext) {
    struct Case {
        const char* name;
        std::function<void(HeroWorld&)> setup;  // leaves the attack press for the next tick
        const char* attack_id;
        const char* state;
        bool airborne;
    } cases[] = {
        {"standing still: jab", [](HeroWorld&) {}, "player_jab", P::STATE_JAB, false},
        {"walking slowly: jab",
         [](HeroWorld& w) {
             // A raw deflection of 0.2986 shapes to 0.25, so 0.25 ends up lower still, far below
             // the 0.65 that counts as an intent to run. The hero moves, yet the press gives the
             // standing jab.
             w.press("move_right", 0.25);
             w.run(3);
         },
         "player_jab", P::STATE_JAB, false},
        {"running: tackle",
         [](HeroWorld& w) {
             w.press("move_right");
             w.run(8);
         },
         "player_tackle", P::STATE_TACKLE, false},
        {"just stopped running, grace left: tackle",
         [](HeroWorld& w) {
             // Raw 0.7 lies just above 0.6486, the deflection that shapes to the run threshold of
             // 0.65, so this stick still counts as running. The turn to 0.3 shapes to about 0.25
             // and does not renew the intent; what makes the press a tackle is the grace left from
             // before.
             w.press("move_right", 0.7);
             w.run(8);
             w.release("move_right");
             w.press("move_left", 0.3);  // a turn between the bands, slowing hard
             w.run(2);
         },
         "player_tackle", P::STATE_TACKLE, false},
        {"ducking: duck jab",
         [](HeroWorld& w) {
             w.press("duck");
             w.run(2);
         },
         "player_duck_jab", P::STATE_DUCK_JAB, false},
        {"duck held while running: duck jab",
         [](HeroWorld& w) {
             w.press("move_right");
             w.run(8);
             // Duck goes down on the same tick as the attack, while the hero still has its full
             // running speed. Both the tackle and the duck jab would fit, and the duck has to win.
             w.press("duck");
         },
         "player_duck_jab", P::STATE_DUCK_JAB, false},
        {"in a jump: airborne jab",
         [](HeroWorld& w) {
             // Take-off happens on the first of these five ticks, so the attack is read on the
             // sixth, with the hero still rising.
             w.tap("jump");
             w.run(5);
         },
         "player_jab", P::STATE_JAB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for every row keeps the cycle id comparable: it must be 1 after the first
        // attack, whichever attack that was.
        HeroWorld w;
        c.setup(w);
        w.tap("attack");
        w.step();
        EXPECT_EQ(w.hero->state, c.state);
        EXPECT_EQ(w.hero->get_current_attack_id(), c.attack_id);
        EXPECT_EQ(w.hero->is_airborne_jab(), c.airborne);
        EXPECT_EQ(w.hero->attack_cycle_id, 1);
    }
}

TEST(PlayerAttack, WindowOpensAndClosesOnItsTicksAndIsAnnouncedOnce) {
    HeroWorld w;
    w.tap("attack");
    std::vector<bool> active;
    std::vector<std::string> phases;
    // The 24 ticks run past the jab's end at tick 22, so the samples also hold the return to
    // inactive.
    for (int t = 0; t < 24; ++t) {
        w.step();
        active.push_back(w.hero->is_attack_active());
        phases.push_back(w.hero->get_attack_phase());
    }
    // Tick t samples the attack t/60 s in. The window opens at 0.08 s, which tick 4 (0.067 s)
    // misses and tick 5 (0.083 s) reaches; it closes at 0.18 s, after tick 10 (0.167 s) and before
    // tick 11 (0.183 s).
    for (int t = 0; t < 24; ++t) EXPECT_EQ(active[size_t(t)], t >= 5 && t <= 10) << "tick " << t;
    EXPECT_EQ(phases[0], "startup");
    EXPECT_EQ(phases[5], "active");
    EXPECT_EQ(phases[15], "recovery");
    EXPECT_EQ(phases[22], "inactive");
    EXPECT_EQ(w.states[21], P::STATE_JAB);
    EXPECT_EQ(w.states[22], P::STATE_IDLE);

    // The attack was active for six ticks but gives a single event, so listeners may take an event
    // as one swing and not as one active tick.
    ASSERT_EQ(w.combat_events.size(), 1u);
    const CombatEvent& e = w.combat_events[0];
    EXPECT_EQ(e.event_type, CombatEvent::ATTACK_STARTED);
    EXPECT_EQ(e.source.get(), w.hero);
    // A started attack has hit nobody yet: the target handle is dead and the amount is 0, while
    // the health reported is the hero's own, still at its full 5.
    EXPECT_FALSE(e.target.alive());
    EXPECT_EQ(e.attack_name, "player_jab");
    EXPECT_EQ(e.attack_cycle_id, 1);
    EXPECT_EQ(e.health_after, 5);
    EXPECT_EQ(e.cue_id, "sfx_player_jab_swing");
    EXPECT_EQ(e.amount, 0);
    // The root moved the jab's 8 px forward over its window and stayed there.
    // The root follows the jab's 8 px ramp over its first 0.18 s (tick k is k/60 s in), then stays.
    EXPECT_NEAR(w.xs[4], 320.0f + 8.0f * (4.0f / 60.0f) / 0.18f, 1e-3);
    // At tick 10 the ramp has given 8 × 0.1667 / 0.18 = 7.41 px. Tick 11 lies past 0.18 s, so the
    // ramp is clamped and the hero stands at exactly 328.
    EXPECT_NEAR(w.xs[10], 320.0f + 8.0f * (10.0f / 60.0f) / 0.18f, 1e-3);
    EXPECT_NEAR(w.xs[11], 328.0f, 1e-3);
    EXPECT_NEAR(w.xs[23], 328.0f, 1e-3);
}

// The swept rectangle joins this tick's shape with that of the tick before, so a target lying
// between two positions is still covered. On the first active tick this works only if the shape
// was already tracked during startup, when the attack could not hit yet.
TEST(PlayerAttack, SweptRectangleCoversTheShapeFromItsLastStartupPosition) {
    HeroWorld w;
    w.tap("attack");
    w.run(6);  // tick 5 is the first active tick
    const Rect2 now = w.hero->get_active_attack_rect();
    const Rect2 before = w.hero->previous_attack_rect;
    // Both areas are checked first, because merging with an empty rectangle could satisfy the
    // comparison below without showing any sweep.
    ASSERT_TRUE(now.has_area());
    ASSERT_TRUE(before.has_area());
    EXPECT_EQ(w.hero->get_attack_swept_rect(), now.merge(before));
    EXPECT_EQ(w.hero->get_active_attack_shape_id(), "player_jab_shape");
}

TEST(PlayerAttack, PressesChainOnlyBetweenBufferOpeningAndTheBufferLifeBeforeTheEnd) {
    // Pressed on tick 15 (0.25 s in, 0.11 s before the end) it chains at tick 22; on tick 14 it has
    // expired by then; on tick 10, before the buffer opens at 0.18 s, it is lost.
    struct Case {
        // A press lives 0.12 s in the buffer. From tick 15 to the end at tick 22 it loses 7/60 =
        // 0.117 s and just survives; from tick 14 it would need 8/60 = 0.133 s.
        int press_tick;
        bool chains;
    } cases[] = {{15, true}, {14, false}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press_tick);
        HeroWorld w;
        w.at(0, [&w] { w.tap("attack"); });
        w.at(c.press_tick, [&w] { w.tap("attack"); });
        w.run(24);
        EXPECT_EQ(w.states[22], c.chains ? P::STATE_JAB : P::STATE_IDLE);
        EXPECT_EQ(w.hero->attack_cycle_id, c.chains ? 2 : 1);
        // A chained jab enters on tick 22 and would open its window five ticks later, on tick 27.
        // The run stops after tick 23, so the one event belongs to the first jab in all three
        // rows.
        EXPECT_EQ(w.combat_events.size(), 1u);  // the chained jab is not active yet
    }
}

// With duck held, the end of a standing jab at tick 22 does not lead to a new state; the hero
// stays in the jab until the player decides. Letting go of duck gives idle, while an attack starts
// a duck jab with a cycle id of its own.
TEST(PlayerAttack, StandingJabEndingWithDuckHeldWaitsOnItsLastFrame) {
    for (bool press_attack : {false, true}) {
        SCOPED_TRACE(press_attack ? "attack pressed while held" : "duck released");
        HeroWorld w;
        w.at(0, [&w] { w.tap("attack"); });
        // Duck goes down halfway through the jab. It neither cuts the attack short nor turns it
        // into a duck jab; it takes effect when the jab has run out.
        w.at(12, [&w] { w.press("duck"); });
        if (press_attack)
            w.at(26, [&w] { w.tap("attack"); });
        else
            w.at(26, [&w] { w.release("duck"); });
        w.run(27);
        for (int t = 22; t < 26; ++t) EXPECT_EQ(w.states[size_t(t)], P::STATE_JAB) << "tick " << t;
        EXPECT_EQ(w.states[26], press_attack ? P::STATE_DUCK_JAB : P::STATE_IDLE);
        EXPECT_EQ(w.hero->attack_cycle_id, press_attack ? 2 : 1);
    }
}

TEST(PlayerAttack, AirborneJabEndsAtTouchDownOrInTheAirWithoutANewTakeOff) {
    {
        HeroWorld w;  // pressed late in the fall: the touch-down ends it
        w.at(0, [&w] { w.tap("jump"); });
        // Left alone, this jab would last until tick 57, 22 ticks after the press. The landing at
        // tick 46 must therefore cut it off and not wait for its timeline.
        w.at(35, [&w] { w.tap("attack"); });
        w.run(48);
        EXPECT_EQ(w.states[35], P::STATE_JAB);
        EXPECT_EQ(w.states[45], P::STATE_JAB);
        EXPECT_EQ(w.states[46], P::STATE_LANDING);
    }
    {
        HeroWorld w;  // pressed just after take-off: it runs its 0.36 s in the air
        w.at(0, [&w] { w.tap("jump"); });
        // Entered on tick 1, the jab runs out 22 ticks later, on tick 23. By then the vertical
        // speed is -560 + 25 × 23 = 15 px/s, already downward, so the flight goes on as a fall and
        // no second jump is counted.
        w.at(1, [&w] { w.tap("attack"); });
        w.run(25);
        EXPECT_EQ(w.states[22], P::STATE_JAB);
        EXPECT_EQ(w.states[23], P::STATE_FALL);
        EXPECT_EQ(w.jumps, 1);
        EXPECT_NEAR(w.vys[23], -560.0 + 25.0 * 23.0, 1e-3);  // gravity went on through the jab
    }
}

// Damage taken between two ticks takes effect inside the call: state, active window and current
// attack are all changed before the next step.
TEST(PlayerAttack, HitDuringTheWindowDropsTheAttack) {
    HeroWorld w;
    w.tap("attack");
    w.run(6);
    ASSERT_TRUE(w.hero->is_attack_active());
    ASSERT_TRUE(w.hero->accept_damage(1, 0.0));
    EXPECT_EQ(w.hero->state, P::STATE_HURT);
    EXPECT_FALSE(w.hero->is_attack_active());
    EXPECT_EQ(w.hero->current_attack, nullptr);
    // These twenty ticks reach past tick 22, where the jab would have ended, and past the 0.18 s
    // of hurt. An attack that was merely suspended would show up here as a second event or a jab
    // state.
    w.run(20);
    EXPECT_EQ(w.combat_events.size(), 1u);
    EXPECT_EQ(w.hero->attack_cycle_id, 1);
    EXPECT_EQ(w.hero->state, P::STATE_IDLE);
}

TEST(PlayerAttack, MissingAttackAnimationDropsToIdleKeepingTheCycleId) {
    HeroWorld w;
    auto frames = hero_frames();
    frames->remove_animation("jab");
    w.hero->sprite->set_animation_set(frames);
    LogCapture log;
    // Entering the scene has already left idle notices in the list; without the clear the check
    // for an empty list would fail for the wrong reason.
    w.state_notices.clear();
    w.tap("attack");
    w.step();
    EXPECT_TRUE(log.has_error("PlayerController: missing dedicated animation for attack player_jab"));
    EXPECT_EQ(w.hero->state, P::STATE_IDLE);
    EXPECT_EQ(w.hero->current_attack, nullptr);
    // The id is raised before the animation is looked up, so a failed attempt uses up its number
    // too.
    EXPECT_EQ(w.hero->attack_cycle_id, 1);
    EXPECT_TRUE(w.state_notices.empty());
}

// A frame that cannot be shown mid-attack drops the attack: a ground attack straight to idle (no
// transition rules, no notice), an airborne jab back to its flight with the velocity it had.
TEST(PlayerAttack, FrameThatCannotBeShownMidAttackAbortsIt) {
    struct Case {
        const char* name;
        bool airborne;
        bool animation_gone;  // else the authored frame lies outside the strip
        const char* sentence;
        const char* state;
    } cases[] = {
        {"ground jab, animation gone", false, true,
         "PlayerController: active attack animation disappeared for attack player_jab", P::STATE_IDLE},
        {"ground jab, authored frame outside the strip", false, false,
         "PlayerController: invalid authored animation frame for attack player_jab", P::STATE_IDLE},
        {"airborne jab, animation gone", true, true,
         "PlayerController: active attack animation disappeared for attack player_jab", P::STATE_JUMP},
        {"airborne jab, authored frame outside the strip", true, false,
         "PlayerController: invalid authored animation frame for attack player_jab", P::STATE_JUMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This world comes without combat data, which lets the test configure the hero with a jab
        // it keeps a pointer to and can alter while the attack is running.
        HeroWorld w(HeroWorldOptions{false, {}, false});
        auto combat = hero_combat();
        auto jab = hero_attack("player_jab", "jab", 0.36, 0.08, 0.18, 8.0, 0.18);
        // The catalog is copied before its first move is replaced, so the definition's original
        // catalog keeps its own jab.
        auto catalog = std::make_shared<MoveCatalog>(*combat->move_catalog);
        catalog->moves[0] = jab;
        combat->move_catalog = catalog;
        w.hero->configure_combat(combat);
        if (c.airborne) {
            // The take-off gets a tick of its own, so the following press meets a hero already in
            // the air.
            w.tap("jump");
            w.step();
        }
        w.tap("attack");
        w.step();
        ASSERT_EQ(w.hero->state, P::STATE_JAB);
        ASSERT_EQ(w.hero->is_airborne_jab(), c.airborne);
        if (c.animation_gone) {
            auto frames = hero_frames();
            frames->remove_animation("jab");
            w.hero->sprite->set_animation_set(frames);
        } else {
            // From 0.05 s on the attack asks for frame 9 of its 6.
            jab->authored_animation_frame_count = 6;
            // The curve is swapped after the attack has started. The hero reads the same object
            // through the shared pointer, so the bad frame comes up in mid-attack and not at
            // entry.
            jab->animation_frame_curve = {{0.0f, 0.0f}, {0.05f, 9.0f}};
        }
        const float vy = w.hero->velocity.y;
        w.state_notices.clear();
        LogCapture log;
        // The entry tick stands at 0 s, so the third tick from here is 3/60 = 0.05 s in, which is
        // where the curve asks for the impossible frame.
        w.run(3);
        EXPECT_TRUE(log.has_error(c.sentence));
        EXPECT_EQ(w.hero->state, c.state);
        EXPECT_EQ(w.hero->current_attack, nullptr);
        EXPECT_EQ(w.hero->attack_elapsed, 0.0);
        EXPECT_EQ(w.hero->attack_cycle_id, 1);
        if (c.airborne) {
            // Going back to the flight is announced as a jump state, unlike the silent drop to
            // idle on the ground, but it must not count as a take-off.
            EXPECT_EQ(w.state_notices.front(), "jump");
            EXPECT_EQ(w.jumps, 1);  // no new take-off
            // Gravity kept working while the jab was dropped: the speed has grown from its earlier
            // value, yet is still negative. The hero is rising, hence jump and not fall.
            EXPECT_GT(w.hero->velocity.y, vy);
            EXPECT_LT(w.hero->velocity.y, 0.0f);
        } else {
            EXPECT_TRUE(w.state_notices.empty());
            EXPECT_EQ(w.hero->sprite->animation(), "idle");
            EXPECT_EQ(w.hero->velocity.x, 0.0f);
        }
    }
}

TEST(PlayerHitStop, FreezesTheTickAndBuffersPresses) {
    HeroWorld w;
    w.tap("attack");
    w.run(3);  // elapsed 2/60 s: before the jab's buffer opens
    const double elapsed = w.hero->attack_elapsed;
    const Vector2 where = w.hero->position();
    // 0.04 s is 2.4 ticks, and a tick that begins with any hit stop left is frozen whole, which
    // makes three.
    w.hero->apply_hit_stop(0.04);  // three frozen ticks
    w.tap("attack");
    w.step();
    EXPECT_TRUE(w.hero->is_hit_stopped());
    EXPECT_DOUBLE_EQ(w.hero->attack_buffer_remaining, 0.12);  // buffered despite the buffer-open time
    EXPECT_EQ(w.hero->get_movement_telemetry().get("correction_reason", Value()).as_text(), "hit_stop");
    EXPECT_EQ(w.hero->sprite->play_speed(), 0.0);
    w.run(2);
    EXPECT_FALSE(w.hero->is_hit_stopped());
    EXPECT_DOUBLE_EQ(w.hero->attack_elapsed, elapsed);
    EXPECT_EQ(w.hero->position(), where);
    // The buffer has not aged during the freeze, so the press keeps its full 0.12 s for the first
    // tick that moves again.
    EXPECT_DOUBLE_EQ(w.hero->attack_buffer_remaining, 0.12);
    w.step();
    EXPECT_GT(w.hero->attack_elapsed, elapsed);

    // The same press unfrozen, before the buffer opens, is lost.
    HeroWorld u;
    u.tap("attack");
    u.run(3);
    u.tap("attack");
    u.step();
    EXPECT_EQ(u.hero->attack_buffer_remaining, 0.0);

    // Hit stop is capped at 0.08 s: five frozen ticks.
    HeroWorld c;
    c.hero->apply_hit_stop(1.0);
    int frozen = 0;
    // The flag is read before each step, so the sum counts the ticks that begin frozen: 0.08 s is
    // 4.8 ticks, hence five. Uncapped, all eight samples would be frozen.
    for (int t = 0; t < 8; ++t, c.step()) frozen += c.hero->is_hit_stopped();
    EXPECT_EQ(frozen, 5);
}

// A frozen tick counts none of the damage timers down: invulnerability, cooldown and the flash.
TEST(PlayerHitStop, FreezesTheDamageTimers) {
    HeroWorld w;
    ASSERT_TRUE(w.hero->accept_damage(1, 0.0));
    w.hero->invulnerability_remaining = 0.5;
    const double cooldown = w.hero->damage_cooldown_remaining;
    // A cooldown of zero would stay equal through the freeze by itself and the comparison below
    // would show nothing.
    ASSERT_GT(cooldown, 0.0);
    w.hero->apply_hit_stop(0.04);  // three frozen ticks
    const Color tint = w.hero->sprite->tint();
    w.run(3);
    EXPECT_DOUBLE_EQ(w.hero->invulnerability_remaining, 0.5);
    EXPECT_DOUBLE_EQ(w.hero->damage_cooldown_remaining, cooldown);
    EXPECT_EQ(w.hero->sprite->tint(), tint);  // the flash's blink stands still
    w.step();
    EXPECT_LT(w.hero->invulnerability_remaining, 0.5);
    EXPECT_LT(w.hero->damage_cooldown_remaining, cooldown);
}

// While a knockback runs the input accelerates nothing; once it is over the run starts.
TEST(PlayerDamage, NoAccelerationWhileAKnockbackRuns) {
    HeroWorld w;
    w.press("move_right");
    // The push must not be zero: a hit without knockback leaves the stick working even while hurt.
    // The push moves the position directly, so the velocity recorded below stays 0 although the
    // hero slides left.
    ASSERT_TRUE(w.hero->accept_damage(1, -40.0));
    w.run(16);
    for (int t = 0; t < 10; ++t) EXPECT_EQ(w.vxs[size_t(t)], 0.0f) << "tick " << t;  // 0.18 s
    EXPECT_GT(w.vxs[15], 0.0f);
}

TEST(PlayerDamage, KnockbackIsCappedAndSpreadOverItsDuration) {
    struct Case {
        double knockback_x;
        float moved;
    } cases[] = {{100.0, 48.0f}, {-20.0, -20.0f}, {0.0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knockback_x);
        HeroWorld w;
        ASSERT_TRUE(w.hero->accept_damage(1, c.knockback_x));
        EXPECT_NEAR(w.hero->get_pending_knockback_px(), std::clamp(c.knockback_x, -48.0, 48.0), 1e-9);
        w.step();
        // A capped push of 48 px gives 48 / 0.18 / 60 = 4.44 px a tick. Ten such shares make 44.4
        // px, so the eleventh tick carries just the remainder and the total comes out at 48.
        EXPECT_NEAR(w.xs[0] - 320.0f, c.moved / 0.18f / 60.0f, 1e-3);  // an even share each tick
        w.run(14);
        EXPECT_NEAR(w.hero->position().x - 320.0f, c.moved, 1e-3);
        EXPECT_EQ(w.hero->get_pending_knockback_px(), 0.0);
        EXPECT_EQ(w.hero->health, 4);
        EXPECT_EQ(w.states[0], P::STATE_HURT);
        EXPECT_EQ(w.states[9], P::STATE_HURT);
        EXPECT_EQ(w.states[10], P::STATE_IDLE);  // 0.18 s of hurt
    }
}

TEST(PlayerDamage, RefusalsByCooldownInvulnerabilityAndLock) {
    HeroWorld w;
    EXPECT_TRUE(w.hero->accept_damage(1, 10.0));
    EXPECT_FALSE(w.hero->accept_damage(1, 10.0));  // a second hit in the same tick: cooldown
    EXPECT_EQ(w.hero->health, 4);
    // The cooldown is exactly 27 ticks long; the extra one keeps the check clear of rounding in
    // the countdown.
    w.run(28);  // past the 0.45 s cooldown
    EXPECT_TRUE(w.hero->can_accept_damage());

    w.hero->respawn_at({320.0f, GROUND_Y}, 2.0);
    EXPECT_FALSE(w.hero->accept_damage(1, 0.0));  // invulnerable
    EXPECT_EQ(w.hero->health, 5);
    // Two seconds are 120 ticks, again with one more against a rounding remainder.
    w.run(121);
    EXPECT_TRUE(w.hero->accept_damage(1, 0.0));

    // A negative amount heals nothing; a non-finite knockback moves nothing.
    HeroWorld odd;
    // Such a hit still counts as accepted and returns true, so a caller cannot tell from the
    // result that health did not change.
    EXPECT_TRUE(odd.hero->accept_damage(-3, std::nan("")));
    EXPECT_EQ(odd.hero->health, 5);
    EXPECT_EQ(odd.hero->get_pending_knockback_px(), 0.0);
    odd.run(15);
    EXPECT_FLOAT_EQ(odd.hero->position().x, 320.0f);

    HeroWorld locked;
    locked.hero->set_controls_locked(true);
    EXPECT_FALSE(locked.hero->accept_damage(1, 0.0));
    // Without combat data both kinds of damage are refused with false; no exception is thrown.
    HeroWorld unconfigured(HeroWorldOptions{false, {}, false});
    EXPECT_FALSE(unconfigured.hero->accept_damage(1, 0.0));
    EXPECT_FALSE(unconfigured.hero->accept_environment_damage(1));
}

TEST(PlayerDamage, EnvironmentDamageIgnoresGuardsButKeepsADirectorsLock) {
    HeroWorld w;
    // This first hit starts the cooldown. Together with the invulnerability and the lock set
    // below, three guards are up that would each refuse an ordinary hit, and the hazard still
    // takes health from 4 to 3.
    ASSERT_TRUE(w.hero->accept_damage(1, 0.0));
    w.hero->invulnerability_remaining = 1.0;
    w.hero->set_controls_locked(true);  // a director holding the hero for a pit recovery
    EXPECT_TRUE(w.hero->accept_environment_damage(1));
    EXPECT_EQ(w.hero->health, 3);
    EXPECT_EQ(w.hero->state, P::STATE_HURT);
    EXPECT_TRUE(w.hero->is_controls_locked());
    w.press("move_right");
    // Fifteen ticks outlast the 0.18 s of hurt, so the end of that state must not hand control
    // back either.
    w.run(15);
    EXPECT_FLOAT_EQ(w.hero->position().x, 320.0f);  // still held: no input read

    HeroWorld free_hero;
    EXPECT_TRUE(free_hero.hero->accept_environment_damage(2));
    EXPECT_FALSE(free_hero.hero->is_controls_locked());
}

TEST(PlayerDamage, LethalHitDefeatsTheHeroUntilRespawn) {
    HeroWorld w;
    w.hero->set_facing_direction(false);
    // Seven points against five health: the result stops at 0. The knockback of 30 px is
    // discarded, as a defeated hero must stay where it fell.
    ASSERT_TRUE(w.hero->accept_damage(7, 30.0));
    EXPECT_EQ(w.hero->health, 0);
    EXPECT_EQ(w.hero->state, P::STATE_DEFEATED);
    EXPECT_EQ(w.lives_lost, 1);
    EXPECT_TRUE(w.hero->is_controls_locked());
    EXPECT_EQ(w.hero->collision_layer(), 0u);
    EXPECT_EQ(w.hero->collision_mask(), 0u);
    EXPECT_EQ(w.hero->get_pending_knockback_px(), 0.0);
    // The 5 was announced when combat was configured, the 0 by this hit; the overshoot of two
    // points is not reported.
    EXPECT_EQ(w.health_notices, (std::vector<int>{5, 0}));
    w.step();
    EXPECT_TRUE(w.hero->is_disabled());
    EXPECT_FALSE(w.hero->accept_damage(1, 0.0));
    EXPECT_FALSE(w.hero->accept_environment_damage(1));
    // Recovery keeps the health it finds, so a defeated hero would come back with 0. It is a
    // broken contract for the caller, and respawning, which refills health, is the way out.
    EXPECT_THROW(w.hero->recover_from_hazard_at({400.0f, GROUND_Y}, 1.0), ContractViolation);

    w.state_notices.clear();
    w.hero->respawn_at({400.0f, GROUND_Y}, 2.0);
    EXPECT_EQ(w.hero->state, P::STATE_IDLE);
    EXPECT_EQ(w.state_notices, std::vector<std::string>{"idle"});
    EXPECT_EQ(w.hero->health, 5);
    EXPECT_EQ(w.health_notices.back(), 5);
    EXPECT_FALSE(w.hero->facing_right);  // respawn keeps the facing
    EXPECT_EQ(w.hero->sprite->animation(), "idle");
    EXPECT_EQ(w.hero->sprite->frame(), 0);
    EXPECT_EQ(w.hero->collision_layer(), CollisionLayers::PLAYER);
    // Defeat had cleared both layer and mask. Unless both come back, the hero would neither be
    // found by others nor find the floor.
    EXPECT_EQ(w.hero->collision_mask(), CollisionLayers::PLAYER_MASK);
    EXPECT_FALSE(w.hero->is_controls_locked());
    w.step();
    EXPECT_FALSE(w.hero->is_disabled());
}

TEST(PlayerDamage, HazardRecoveryKeepsHealthAndReleasesInputs) {
    HeroWorld w;
    // The hit leaves health at 4, so a recovery that refilled it, as a respawn does, would be
    // noticed.
    ASSERT_TRUE(w.hero->accept_environment_damage(1));
    w.hero->set_controls_locked(true);
    const size_t notices = w.health_notices.size();
    w.hero->set_modulate(Color(0.5f, 0.5f, 0.5f));
    w.hero->recover_from_hazard_at({1000.0f, GROUND_Y}, 1.5);
    EXPECT_EQ(w.hero->health, 4);
    EXPECT_EQ(w.health_notices.size(), notices);
    EXPECT_EQ(w.releases, 1);
    EXPECT_EQ(w.hero->position(), Vector2(1000.0f, GROUND_Y));
    EXPECT_EQ(w.hero->state, P::STATE_IDLE);
    EXPECT_FALSE(w.hero->is_controls_locked());
    EXPECT_DOUBLE_EQ(w.hero->invulnerability_remaining, 1.5);
    EXPECT_EQ(w.hero->modulate(), Color::white());
}

TEST(PlayerDamage, FlashBlinksOnTheSpriteAndFollowsTheDeveloperToggle) {
    for (bool enabled : {true, false}) {
        HeroWorld w;
        // The toggle hides the colour and leaves the damage itself alone. The first sample is
        // white either way; it is the second that tells the two settings apart.
        w.dev->set_damage_flash(enabled);
        ASSERT_TRUE(w.hero->accept_damage(1, 0.0));
        w.step();  // 0.0833 s left: 3 is odd, white
        EXPECT_EQ(w.hero->sprite->tint(), Color::white());
        w.step();  // 0.0667 s left: 2 is even, the flash colour
        EXPECT_EQ(w.hero->sprite->tint(), enabled ? P::DAMAGE_FLASH_COLOR : Color::white());
    }
    HeroWorld inv;
    inv.hero->respawn_at({320.0f, GROUND_Y}, 1.0);
    inv.step();  // 0.983 s left: 11 is odd, opaque
    EXPECT_EQ(inv.hero->sprite->tint(), Color::white());
    inv.run(5);  // 0.9 s left: 10 is even, faded
    EXPECT_EQ(inv.hero->sprite->tint(), Color::white().with_alpha(0.45f));
}

TEST(PlayerDamage, HurtRegionsFollowThePostureAndBodyRectIsFixed) {
    HeroWorld w;
    w.hero->set_position({100.0f, 704.0f});
    const List standing = w.hero->get_hurt_regions();
    ASSERT_EQ(standing.size(), 2u);
    EXPECT_EQ(standing[0].as_dict().get("id", Value()).as_text(), "player_head");
    EXPECT_EQ(standing[1].as_dict().get("landmark", Value()).as_text(), "player_torso");
    // Positions are at the feet's centre: 100 - 22 = 78 and 704 - 96 = 608 for the body of 44 × 96
    // px. Ducking changes the hurt rectangle and leaves this one as it is.
    EXPECT_EQ(w.hero->get_body_rect(), Rect2(78, 608, 44, 96));
    w.press("duck");
    w.step();
    const List ducking = w.hero->get_hurt_regions();
    ASSERT_EQ(ducking.size(), 1u);
    EXPECT_EQ(ducking[0].as_dict().get("id", Value()).as_text(), "player_duck_body");
    EXPECT_EQ(w.hero->get_hurt_rect(), Rect2(80, 644, 40, 48));
    EXPECT_EQ(w.hero->get_body_rect(), Rect2(78, 608, 44, 96));
}

TEST(PlayerCombatConfiguration, IncompleteDataBreaksTheContractInOrder) {
    struct Case {
        const char* sentence;
        // Every row starts from complete data and breaks one thing. The null entries are appended
        // to a filled list, so it is the null check that answers and not the one for an empty
        // list.
        std::function<void(CombatDefinition&)> breakit;
    } cases[] = {
        {"CombatDefinition requires authoritative MoveCatalog",
         [](CombatDefinition& c) { c.move_catalog = nullptr; }},
        {"CombatDefinition requires anatomical player hurt regions",
         [](CombatDefinition& c) { c.player_hurt_regions.clear(); }},
        {"Player hurt regions cannot contain null",
         [](CombatDefinition& c) { c.player_hurt_regions.push_back(nullptr); }},
        {"CombatDefinition requires anatomical duck hurt regions",
         [](CombatDefinition& c) { c.player_duck_hurt_regions.clear(); }},
        {"Player duck hurt regions cannot contain null",
         [](CombatDefinition& c) { c.player_duck_hurt_regions.push_back(nullptr); }},
    };
    for (const Case& k : cases) {
        HeroWorld w(HeroWorldOptions{false, {}, false});
        auto c = hero_combat();
        k.breakit(*c);
        // A plain catch is used because the sentence inside the violation matters, which a check
        // for the exception type alone would not compare.
        try {
            w.hero->configure_combat(c);
            ADD_FAILURE() << "no violation for " << k.sentence;
        } catch (const ContractViolation& e) {
            EXPECT_EQ(e.sentence(), k.sentence);
        }
        // Refused data must not reach the listeners: a health notice here would mean the hero had
        // begun to use it.
        EXPECT_TRUE(w.health_notices.empty());
    }
}

}  // namespace
}  // namespace kel::test
