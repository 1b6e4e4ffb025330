// The hero's timers at 60 ticks a second: each ends on the tick its length gives (rounded up to a
// whole tick), however the ticks add up in binary, so a 0.5 s tackle lasts 30 ticks, not 31.
#include <functional>

#include "actors/player/hero_fixture.h"

namespace kel::test {
namespace {

using P = PlayerController;

TEST(PlayerTiming, EveryTimerEndsOnItsExactTick) {
    struct Case {
        const char* name;
        std::function<void(HeroWorld&)> start;  // between ticks, or through the tick it starts on
        std::function<bool(HeroWorld&)> running;
        int ticks;  // the tick, counted from the start, on which it is over
    };
    const auto in_state = [](const char* s) { return [s](HeroWorld& w) { return w.hero->state == s; }; };
    const auto guarded = [](HeroWorld& w) { return !w.hero->can_accept_damage(); };
    const auto step_until = [](HeroWorld& w, const char* s) {
        for (int i = 0; i < 200 && w.hero->state != s; ++i) w.step();
    };
    const Case cases[] = {
        // The attacks run their whole time from the tick they start on: 0.36 s is 21.6 ticks.
        {"jab, 0.36 s",
         [](HeroWorld& w) {
             w.tap("attack");
             w.step();
         },
         in_state(P::STATE_JAB), 22},
        {"tackle, 0.5 s",
         [](HeroWorld& w) {
             w.press("move_right");
             w.tap("attack");
             w.step();
         },
         in_state(P::STATE_TACKLE), 30},
        {"duck jab, 0.3 s",
         [](HeroWorld& w) {
             w.press("duck");
             w.tap("attack");
             w.step();
         },
         in_state(P::STATE_DUCK_JAB), 18},
        {"hurt, 0.18 s", [](HeroWorld& w) { w.hero->accept_damage(0, 0.0); }, in_state(P::STATE_HURT), 11},
        {"damage cooldown, 0.45 s", [](HeroWorld& w) { w.hero->accept_damage(0, 0.0); }, guarded, 27},
        {"invulnerability, 1.0 s", [](HeroWorld& w) { w.hero->invulnerability_remaining = 1.0; }, guarded, 60},
        {"invulnerability, 2.0 s", [](HeroWorld& w) { w.hero->invulnerability_remaining = 2.0; }, guarded, 120},
        {"hit stop, 0.05 s", [](HeroWorld& w) { w.hero->apply_hit_stop(0.05); },
         [](HeroWorld& w) { return w.hero->is_hit_stopped(); }, 3},
        {"hit stop, 0.08 s", [](HeroWorld& w) { w.hero->apply_hit_stop(0.08); },
         [](HeroWorld& w) { return w.hero->is_hit_stopped(); }, 5},
        // 48 px over 0.18 s: ten whole ticks and a last one of 0.8 of a tick.
        {"knockback, 0.18 s", [](HeroWorld& w) { w.hero->accept_damage(0, 48.0); },
         [](HeroWorld& w) { return w.hero->get_pending_knockback_px() > 0.0f; }, 11},
        // A hop from the ground; counted from the tick it touches down.
        {"landing, 0.18 s",
         [step_until](HeroWorld& w) {
             w.tap("jump");
             step_until(w, P::STATE_LANDING);
         },
         in_state(P::STATE_LANDING), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroWorld w;
        w.run(2);
        c.start(w);
        ASSERT_TRUE(c.running(w));
        int ticks = 0;
        while (ticks < 300 && c.running(w)) {
            w.step();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
    }
}

// The flash and the invulnerability blink by the whole part of (time left × rate), which the exact
// arithmetic puts on whole ticks: 0.1 s of flash less 3 ticks is 0.05 s, two fortieths (the flash
// colour), and after 6 ticks it is over; a second of invulnerability fades on the ticks where
// (60 − k) ÷ 5 is even, in whole numbers, and is over on the 60th.
TEST(PlayerTiming, BlinksChangeOnTheirExactTicks) {
    HeroWorld w;
    w.hero->apply_damage_flash(0.1);
    const Color flash = P::DAMAGE_FLASH_COLOR, white = Color::white();
    const Color expected[] = {white, flash, flash, white, flash, white, white};
    for (size_t k = 0; k < std::size(expected); ++k) {
        w.step();
        EXPECT_EQ(w.hero->sprite->tint(), expected[k]) << "flash tick " << k + 1;
    }
    HeroWorld inv;
    inv.hero->invulnerability_remaining = 1.0;
    for (int k = 1; k <= 61; ++k) {
        inv.step();
        const bool faded = k < 60 && (60 - k) / 5 % 2 == 0;
        ASSERT_EQ(inv.hero->sprite->tint(), faded ? white.with_alpha(0.45f) : white) << "invulnerable tick " << k;
    }
}

// Coyote time: 0.1 s after the last grounded tick a jump is refused. The ground goes away after
// tick 2, tick 3's slide finds no floor, so tick 4 is the first off the ground and tick 8 the fifth;
// on the sixth (tick 9) the 0.1 s have run out.
TEST(PlayerTiming, CoyoteTimeEndsOnItsSixthTickOffTheGround) {
    for (const auto& [press, takes_off] : {std::pair{8, true}, std::pair{9, false}}) {
        SCOPED_TRACE(press);
        HeroWorld w;
        w.run(3);
        static_cast<StaticBody2D*>(w.stage->child("Ground"))->set_collision_layer(0);
        w.at(press, [&w] { w.tap("jump"); });
        w.run(press + 1 - 3);
        ASSERT_EQ(w.states[4], P::STATE_FALL);
        EXPECT_EQ(w.states[size_t(press)] == P::STATE_JUMP, takes_off);
    }
}

}  // namespace
}  // namespace kel::test
