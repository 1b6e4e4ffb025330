// The mud spider against a standing hero: the crawl and its dead band, the shove's slide at 60 Hz
// (free and cut short by an arena plane), which states take a shove, the sink drawn below the
// rounded root, its overrides reached through the base class, and its strips.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "actors/enemies/mud_spider.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/texture.h"
#include "enemy_world.h"

namespace kel {
namespace {

using S = MudSpider;
constexpr double TICK = test::TICK;

S* spawn_spider(test::EnemyWorld& w, float x, int order = -1) {
    return w.spawn_with<S>(test::packaged_enemy_at("content/stage05/mud_spider.res.json"), x, order);
}

std::string broken_sentence(const std::function<void()>& call) {
    try {
        call();
    } catch (const ContractViolation& v) {
        return v.sentence();
    }
    return "";
}

TEST(MudSpider, EntersInChaseWithItsOwnStripsAndOffset) {
    test::EnemyWorld w;
    S* s = spawn_spider(w, 600.0f);
    EXPECT_EQ(s->state, S::STATE_CHASE);
    EXPECT_EQ(s->health, 3);
    const auto& set = *s->sprite->animation_set();
    EXPECT_EQ(set.animation_names(), (std::vector<std::string>{"walk", "push", "hurt", "defeat"}));
    EXPECT_EQ(set.frame("walk", 5)->region, Rect2(960, 0, 192, 160));
    EXPECT_EQ(set.frame("walk", 0)->atlas->width(), 192 * 6);
    EXPECT_EQ(set.frame("walk", 0)->atlas->height(), 160);
    EXPECT_EQ(s->sprite->animation(), "walk");
    EXPECT_EQ(s->get_body_rect(), Rect2(570, 704 - 56, 60, 56));
    // The same offset in both facings: mirroring moves nothing.
    for (bool right : {false, true}) {
        s->set_facing_direction(right);
        EXPECT_EQ(s->sprite->offset(), Vector2(0, -64));
        EXPECT_EQ(s->sprite->mirror_x(), !right);
    }
}

TEST(MudSpider, CrawlsAtItsSpeedAndStopsAPixelShortOfTheHero) {
    const struct {
        float dx;
        float moved;
    } cases[] = {{0.5f, 0.0f}, {-0.5f, 0.0f}, {1.0f, 0.0f}, {1.4f, 0.4f}, {30.0f, float(46.0 * TICK)},
                 {-30.0f, float(46.0 * TICK)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        test::EnemyWorld w;
        S* s = spawn_spider(w, 0.0f);
        s->set_position({320.0f + c.dx, test::GROUND_Y});
        w.step();
        EXPECT_NEAR(std::fabs(s->position().x - (320.0f + c.dx)), c.moved, 1e-4f);
        EXPECT_LE(std::fabs(s->position().x - 320.0f), std::max(1.0f, std::fabs(c.dx)) + 1e-4f);
        EXPECT_EQ(s->last_request_sources.back(), "mud_spider_horizontal_chase");
    }
}

TEST(MudSpider, AFreeShoveSlidesFortyTwoPixelsInTenTicks) {
    test::EnemyWorld w;
    S* s = spawn_spider(w, 500.0f);
    ASSERT_TRUE(s->begin_player_push(3.0));
    EXPECT_EQ(s->state, S::STATE_PUSHED);
    EXPECT_EQ(s->push_direction, 1.0);
    EXPECT_EQ(s->sprite->animation(), "push");
    float x = s->position().x;
    for (int i = 0; i < 10; ++i) {
        w.step();
        EXPECT_NEAR(s->position().x - x, i < 9 ? 4.375f : 2.625f, 1e-3f) << "tick " << i;
        EXPECT_EQ(s->last_request_sources.front(), "mud_spider_player_push");
        x = s->position().x;
        EXPECT_EQ(s->state, i < 9 ? S::STATE_PUSHED : S::STATE_CHASE) << "tick " << i;
    }
    EXPECT_NEAR(s->position().x, 542.0f, 1e-3f);
    EXPECT_EQ(s->push_remaining_px, 0.0);
}

TEST(MudSpider, APlaneCutsTheSlideShortAndTimeEndsIt) {
    test::EnemyWorld w;
    // Half width 30: against the plane at 200 the root stops at 230, 10 px from 240.
    S* s = spawn_spider(w, 240.0f);
    ASSERT_TRUE(s->begin_player_push(-1.0));
    int ticks = 0;
    while (s->state == S::STATE_PUSHED && ticks < 30) {
        w.step();
        ++ticks;
    }
    EXPECT_FLOAT_EQ(s->position().x, 230.0f);
    EXPECT_NEAR(s->push_remaining_px, 32.0, 1e-3);
    // State time reaches 0.16 s plus the tick on the 11th tick.
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(s->state, S::STATE_CHASE);
}

// Every timed state of the spider at 60 ticks a second: the shove ends by its distance (ten ticks)
// or, cut short, by 0.16 s plus a tick (eleven); the stun lasts 0.3 s (18 ticks) and the defeat
// 0.65 s (39 ticks) before the spider frees itself. Those packaged lengths happen to add up to at
// least themselves tick by tick, so a copy with a stun and a defeat of 0.45 s, whose 27 ticks add
// up a hair short, shows a state that would otherwise last a tick more.
TEST(MudSpiderTiming, EveryTimedStateEndsOnItsExactTick) {
    const struct {
        const char* name;
        float x;
        std::function<void(S&)> put;
        const char* state;
        int ticks;
        double length = 0.0;  // when set, the stun and the defeat of a copy of the definition
    } cases[] = {
        {"free shove", 500.0f, [](S& s) { s.begin_player_push(1.0); }, S::STATE_PUSHED, 10},
        {"shove against the plane", 240.0f, [](S& s) { s.begin_player_push(-1.0); }, S::STATE_PUSHED, 11},
        {"stun", 600.0f, [](S& s) { s.apply_jab_damage(1, 0.0); }, S::STATE_HURT, 18},
        {"defeat", 600.0f, [](S& s) { s.apply_jab_damage(3, 0.0); }, S::STATE_DEFEAT, 39},
        {"stun of 0.45 s", 600.0f, [](S& s) { s.apply_jab_damage(1, 0.0); }, S::STATE_HURT, 27, 0.45},
        {"defeat of 0.45 s", 600.0f, [](S& s) { s.apply_jab_damage(3, 0.0); }, S::STATE_DEFEAT, 27, 0.45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::EnemyWorld w;
        auto definition = std::make_shared<EnemyDefinition>(*test::packaged_enemy_at("content/stage05/mud_spider.res.json"));
        if (c.length > 0.0) definition->hurt_stun_seconds = definition->defeat_count_seconds = c.length;
        S* s = w.spawn_with<S>(definition, c.x, -1);
        c.put(*s);
        ASSERT_EQ(s->state, c.state);
        int ticks = 0;
        while (s->state == c.state && !s->is_freeing() && ticks < 100) {
            w.step();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST(MudSpider, ShovesAreTakenOnlyInChaseAndHurt) {
    const struct {
        const char* name;
        std::function<void(S&)> put;
        double direction;
        bool taken;
    } cases[] = {
        {"chase", [](S&) {}, 1.0, true},
        {"chase, no direction", [](S&) {}, 0.0, false},
        {"chase, tiny direction", [](S&) {}, 0.000001, false},
        {"hurt", [](S& s) { s.apply_jab_damage(1, 0.0); }, -1.0, true},
        {"pushed", [](S& s) { s.begin_player_push(1.0); }, -1.0, false},
        {"defeat", [](S& s) { s.apply_jab_damage(3, 0.0); }, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::EnemyWorld w;
        S* s = spawn_spider(w, 600.0f);
        c.put(*s);
        const std::string before = s->state;
        const double remaining = s->push_remaining_px, direction = s->push_direction;
        EXPECT_EQ(s->begin_player_push(c.direction), c.taken);
        if (c.taken) {
            EXPECT_EQ(s->state, S::STATE_PUSHED);
            EXPECT_EQ(s->push_remaining_px, 42.0);
            EXPECT_EQ(s->state_elapsed, 0.0);
        } else {
            EXPECT_EQ(s->state, before);
            EXPECT_EQ(s->push_remaining_px, remaining);
            EXPECT_EQ(s->push_direction, direction);
        }
    }
}

TEST(MudSpider, SinkDepthLowersTheSpriteBelowTheRoundedRoot) {
    const struct {
        float root_x;
        double depth;
        Vector2 sprite;
    } cases[] = {{600.0f, 33.6, {0, 34}},      {600.0f, 0.0, {0, 0}},  {600.4f, 16.5, {-0.4f, 17}},
                 {600.5f, 0.49, {0.5f, 0}},     {599.75f, 2.5, {0.25f, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        test::EnemyWorld w;
        S* s = spawn_spider(w, 600.0f);
        s->set_position({c.root_x, test::GROUND_Y});
        s->mud_sink_depth_px = c.depth;
        s->sync_raster_root_presentation();
        EXPECT_NEAR(s->sprite->position().x, c.sprite.x, 1e-4f);
        EXPECT_FLOAT_EQ(s->sprite->position().y, c.sprite.y);
    }
}

TEST(MudSpider, TheBaseClassReachesEveryOverride) {
    test::EnemyWorld w;
    S* s = spawn_spider(w, 600.0f);
    EnemyActor* base = s;
    s->mud_sink_depth_px = 12.0;
    base->sync_raster_root_presentation();
    EXPECT_FLOAT_EQ(s->sprite->position().y, 12.0f);
    base->set_facing_direction(false);  // calls _sync_facing_presentation
    EXPECT_EQ(s->sprite->offset(), Vector2(0, -64));
    base->_enter_state(S::STATE_PUSHED);
    EXPECT_EQ(s->sprite->animation(), "push");
    // The inherited damage intake enters the spider's own states.
    base->apply_jab_damage(1, 40.0);
    EXPECT_EQ(s->state, S::STATE_HURT);
    EXPECT_EQ(s->sprite->animation(), "hurt");
    EXPECT_FLOAT_EQ(s->position().x, 624.0f);
    // Hit stop and flash are stored but change nothing in its step.
    base->apply_hit_stop(0.08);
    const double elapsed = s->state_elapsed;
    w.step();
    EXPECT_DOUBLE_EQ(s->state_elapsed, elapsed + TICK);
    EXPECT_EQ(s->sprite->tint(), Color::white());
    w.run(16);  // 0.3 s of stun is 18 ticks, one of them run above
    EXPECT_EQ(s->state, S::STATE_HURT);
    w.run(1);
    EXPECT_EQ(s->state, S::STATE_CHASE);
    // The director's sink defeat: one point of damage, no knockback, counted once.
    s->health = 1;
    EXPECT_TRUE(base->apply_jab_damage(1, 0.0));
    EXPECT_EQ(s->state, S::STATE_DEFEAT);
    EXPECT_EQ(s->sprite->animation(), "defeat");
    EXPECT_EQ(s->collision_layer(), 0u);
    EXPECT_TRUE(base->consume_counted_defeat());
    EXPECT_FALSE(base->consume_counted_defeat());
    Handle<S> handle(s);
    w.run(38);  // 0.65 s is 39 ticks
    w.tree.run_end_of_frame();
    ASSERT_TRUE(handle.alive());
    w.run(1);
    w.tree.run_end_of_frame();
    EXPECT_FALSE(handle.alive());
}

TEST(MudSpider, SpidersShareEveryOverlapHalfAndHalf) {
    test::EnemyWorld w;
    S* a = spawn_spider(w, 600.0f, 0);
    S* b = spawn_spider(w, 700.0f, 1);
    EXPECT_DOUBLE_EQ(a->apply_soft_separation_from(b), 2.0);
    EXPECT_DOUBLE_EQ(b->apply_soft_separation_from(a), 2.0);
    a->set_position({600.0f, test::GROUND_Y});
    b->set_position({735.0f, test::GROUND_Y});
    EXPECT_DOUBLE_EQ(a->apply_soft_separation_from(b), 0.5);
}

TEST(MudSpider, ChecksItsDefinitionAndStrips) {
    test::EnemyWorld w;
    try {
        w.stage->add_owned(std::make_unique<S>());
        ADD_FAILURE() << "entered without a definition";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "MudSpider requires EnemyDefinition before entering tree");
    }
    // The grunt's 384-wide cells are not a spider's strips.
    auto wrong = std::make_shared<EnemyDefinition>(*test::packaged_enemy_at("content/stage05/mud_spider.res.json"));
    wrong->art_directory = "assets/enemies/mire_grunt";
    EXPECT_EQ(broken_sentence([&] { S::build_frames(*wrong); }),
              "MudSpider strip must be 192 x 6 by 160: assets/enemies/mire_grunt/walk.png");
    wrong->art_directory = "assets/stage05/nobody";
    EXPECT_EQ(broken_sentence([&] { S::build_frames(*wrong); }),
              "MudSpider strip must be 192 x 6 by 160: assets/stage05/nobody/walk.png");
}

}  // namespace
}  // namespace kel
