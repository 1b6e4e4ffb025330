// The mud crossing director on the packaged stage-05 scene: the hero's sink at 60 Hz, the route
// groups and the gauntlet, shoves and sinking spiders, the clear, the finale and the exit, a life
// lost in the gauntlet, game over and the HUD's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/actor_types.h"
#include "actors/enemies/mud_spider.h"
#include "actors/player/player_controller.h"
#include "core/campaign_flow.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "engine/core/strf.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/camera2d.h"
#include "engine/render/sprite2d.h"
#include "engine/resource/node_type_registry.h"
#include "stages/mire_crossing_05/mire_crossing_director.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "stages/stage_types.h"
#include "ui/stage_hud.h"
#include "ui/ui_world.h"

namespace kel::test {
namespace {

using D = MireCrossingDirector;
constexpr double TICK = SceneTree::TICK_SECONDS;

// The director with its defeat report within the tests' reach.
class MireProbe : public MireCrossingDirector {
public:
    using MireCrossingDirector::_emit_enemy_defeat_if_needed;
};

struct MireWorld : UiWorld {
    std::vector<std::string> log;
    std::vector<CombatEvent> defeats;
    MireProbe* director = nullptr;
    MireCrossingLoader* stage = nullptr;

    void SetUp() override {
        UiWorld::SetUp();
        register_node_type<Camera2D>("Camera2D");
        register_actor_types();
        register_stage_types();
        register_node_type<MireProbe>("MireCrossingDirector");
    }
    void TearDown() override {
        register_node_type<MireCrossingDirector>("MireCrossingDirector");
        UiWorld::TearDown();
    }

    void open_stage() {
        boot();
        tree->add_service(std::make_unique<DevSettings>());
        auto add = [this](std::string s) { log.push_back(std::move(s)); };
        bus->checkpoint_activated.connect(&listener, [add](const std::string& id, Vector2i r) {
            add(strf("checkpoint_activated %s %d %d", id.c_str(), r.x, r.y));
        });
        bus->encounter_cleared.connect(&listener, [add](const std::string& id, int s) {
            add(strf("encounter_cleared %s %d", id.c_str(), s));
        });
        bus->story_event_requested.connect(&listener, [add](const std::string& e, const std::string&, const std::string&) {
            add("story_event_requested " + e);
        });
        bus->stage_completed.connect(&listener, [add](const std::string& id, int s, double) {
            add(strf("stage_completed %s %d", id.c_str(), s));
        });
        bus->run_state_changed.connect(&listener, [add](const std::string& s) { add("run_state_changed " + s); });
        bus->combat_event.connect(&listener, [this](const CombatEvent& e) {
            if (e.event_type == CombatEvent::ENEMY_DEFEATED) defeats.push_back(e);
        });
        open(CampaignFlow::STAGE05_SCENE_PATH);
        stage = dynamic_cast<MireCrossingLoader*>(tree->current_scene());
        ASSERT_NE(stage, nullptr);
        director = dynamic_cast<MireProbe*>(stage->child("StageDirector"));
        ASSERT_NE(director, nullptr);
    }
    PlayerController* hero() const { return stage->get_player(); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) tree->step_frame(TICK);
    }
    void put_hero(float x) {
        hero()->set_position({x, 704.0f});
        hero()->velocity = {};
    }
    std::vector<MudSpider*> spiders() const {
        std::vector<MudSpider*> out;
        for (EnemyActor* e : director->live_enemies()) out.push_back(dynamic_cast<MudSpider*>(e));
        return out;
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // Defeats the gauntlet's members through the mud's route: one point a call until defeated.
    void defeat_members() {
        for (MudSpider* s : spiders()) {
            if (!director->gauntlet_members.count(s->object_id())) continue;
            s->apply_jab_damage(s->health, 0.0);
            director->_emit_enemy_defeat_if_needed(s, hero(), "player_jab", 1);
        }
    }
};

using MireDirector = MireWorld;

TEST_F(MireDirector, StandingOnMudSinksSlowsTintsAndHurtsAtFullDepth) {
    open_stage();
    put_hero(800.0f);  // mud 760 .. 880
    tick();
    const int health = hero()->health;
    // The mud hides the sunk feet: the decal draws over the hero, from the ground line down past the
    // feet drawn that many pixels lower.
    auto covers_feet = [&](float depth) {
        const Sprite2D& decal = *stage->sink_feedback;
        const float top = decal.position().y + decal.offset().y - float(decal.texture()->height()) * 0.5f;
        EXPECT_GT(decal.effective_z_index(), hero()->sprite->effective_z_index());
        EXPECT_LE(top, 704.0f);
        EXPECT_GE(top + float(decal.texture()->height()), 704.0f + depth);
    };
    int impaired_from = -1;
    for (int t = 1; t <= 48; ++t) {
        tick();
        if (impaired_from < 0 && hero()->run_speed < D::BASE_RUN_SPEED) impaired_from = t;
        if (t == 30) {
            EXPECT_DOUBLE_EQ(hero()->run_speed, 140.8);
            EXPECT_EQ(hero()->modulate(), Color(0.95f, 0.76f, 0.38f, 1.0f));
            EXPECT_EQ(director->objective_text(), "SINKING \u2014 JUMP NOW");
            EXPECT_TRUE(stage->sink_feedback->is_visible());
            EXPECT_EQ(stage->sink_feedback->texture()->path(), D::IMPAIRED_TEXTURE);
            EXPECT_EQ(stage->sink_feedback->offset(), Vector2(0, 13));
            covers_feet(float(std::round(director->sink_model.depth_px)));
        }
    }
    // Twenty 0.7-px steps make 14: impaired from the 20th tick on mud (the loop's 19th).
    EXPECT_EQ(impaired_from, 19);
    // The 49th tick on mud reaches 34 px: drawn 34 px lower with the lethal decal, one point taken.
    EXPECT_EQ(hero()->sprite->position().y, 34.0f);
    EXPECT_EQ(stage->sink_feedback->texture()->path(), D::LETHAL_TEXTURE);
    EXPECT_EQ(stage->sink_feedback->offset(), Vector2(0, 16));
    covers_feet(34.0f);
    EXPECT_EQ(hero()->modulate(), Color(0.48f, 0.34f, 0.18f, 1.0f));
    EXPECT_EQ(hero()->health, health - 1);
    EXPECT_EQ(director->sink_model.depth_px, 0.0);
    tick();
    EXPECT_NEAR(director->sink_model.depth_px, 0.7, 1e-9) << "a new episode from depth 0";
}

TEST_F(MireDirector, MudDamageIgnoresInvulnerabilityAndOneAirborneTickResets) {
    open_stage();
    put_hero(800.0f);
    hero()->respawn_at({800.0f, 704.0f}, 5.0);  // invulnerable throughout
    const int health = hero()->health;
    tick(51);
    EXPECT_EQ(hero()->health, health - 1);
    tick(20);
    EXPECT_GT(director->sink_model.depth_px, 0.0);
    hero()->velocity.y = -300.0f;  // off the floor for a tick
    hero()->set_position({800.0f, 690.0f});
    tick();
    EXPECT_EQ(director->sink_model.depth_px, 0.0);
    EXPECT_DOUBLE_EQ(hero()->run_speed, 256.0);
    EXPECT_EQ(hero()->modulate(), Color::white());
    EXPECT_FALSE(stage->sink_feedback->is_visible());
}

TEST_F(MireDirector, RouteGroupsAndTheGauntlet) {
    open_stage();
    put_hero(1040.0f);
    tick();
    ASSERT_EQ(spiders().size(), 2u);
    EXPECT_EQ(spiders()[0]->position(), Vector2(1300, 704));
    EXPECT_EQ(spiders()[1]->position(), Vector2(1520, 704));
    EXPECT_TRUE(director->intro_spawned);
    put_hero(1880.0f);
    tick();
    EXPECT_TRUE(director->gauntlet_started);
    EXPECT_TRUE(logged("checkpoint_activated mire_crossing_05__spider_gauntlet_01 1900 704"));
    EXPECT_TRUE(logged("story_event_requested mire_gauntlet_rises"));
    EXPECT_EQ(stage->get_arena_planes_x(), Vector2(1880, 2600));
    EXPECT_TRUE(stage->is_camera_lock_active());
    EXPECT_EQ(hero()->get_runtime_min_x(), 1902.0);
    EXPECT_EQ(hero()->get_runtime_max_x(), 2578.0);
    EXPECT_EQ(director->gauntlet_members.size(), 3u);
    std::vector<float> member_x;
    for (MudSpider* s : spiders())
        if (director->gauntlet_members.count(s->object_id())) member_x.push_back(s->authored_spawn_root.x);
    EXPECT_EQ(member_x, (std::vector<float>{2100, 2300, 2480}));

    // The third member defeat clears the gauntlet.
    const int before = director->score;
    defeat_members();
    EXPECT_TRUE(director->gauntlet_cleared);
    EXPECT_EQ(director->score, before + 3 * 120 + D::GAUNTLET_SCORE);
    EXPECT_FALSE(stage->are_arena_planes_active());
    EXPECT_FALSE(stage->is_camera_lock_active());
    EXPECT_TRUE(std::isnan(hero()->get_runtime_min_x()));
    EXPECT_TRUE(logged(strf("encounter_cleared mire_crossing_05__spider_gauntlet_01 %d", director->score)));

    // The finale, then the exit once.
    put_hero(2600.0f);
    tick();
    EXPECT_TRUE(director->finale_spawned);
    const int at_exit = director->score;
    put_hero(3520.0f);
    tick();
    EXPECT_TRUE(director->exit_started);
    EXPECT_EQ(director->score, at_exit + 220);
    EXPECT_TRUE(logged(strf("stage_completed mire_crossing_05 %d", at_exit + 220)));
    EXPECT_TRUE(logged("run_state_changed stage_complete"));
    tick(3);
    EXPECT_EQ(director->score, at_exit + 220);
}

TEST_F(MireDirector, AShovedSpiderSinksOnMudAndIsDefeatedOnce) {
    open_stage();
    put_hero(1040.0f);
    tick();
    MudSpider* s = spiders()[0];
    // Never shoved, it never sinks, even on mud.
    s->set_position({1200.0f, 704.0f});
    tick(40);
    EXPECT_EQ(s->mud_sink_depth_px, 0.0);
    EXPECT_EQ(s->sprite->position().y, 0.0f);
    s->set_position({1400.0f, 704.0f});  // on mud 1382 .. 1478, left of the other intro spider; unshoved, it
                                         // does not sink
    // Standing still against it: no shove.
    put_hero(s->position().x - 30.0f - 22.0f);
    s->velocity = {};
    tick();
    EXPECT_FALSE(s->meta().has(D::ARMED_META));
    EXPECT_NE(s->state, MudSpider::STATE_PUSHED);
    // Walking into it: shoved and armed.
    put_hero(s->position().x - 30.0f - 22.0f - 20.0f);
    input().inject("move_right", true);
    for (int i = 0; i < 20 && !s->meta().has(D::ARMED_META); ++i) tick();
    input().inject("move_right", false);
    ASSERT_TRUE(s->meta().has(D::ARMED_META));
    EXPECT_EQ(s->state, MudSpider::STATE_PUSHED);
    EXPECT_EQ(s->push_direction, 1.0);
    // On mud it reaches 34 px on its 31st tick there and falls on its third tick at full depth.
    s->set_position({1200.0f, 704.0f});  // mud 1120 .. 1260
    put_hero(700.0f);
    int full = -1, defeated = -1;
    for (int t = 1; t <= 40 && defeated < 0; ++t) {
        tick();
        if (full < 0 && s->mud_sink_depth_px >= 34.0) full = t;
        if (s->state == EnemyActor::STATE_DEFEAT) defeated = t;
    }
    EXPECT_EQ(full, 31);
    EXPECT_EQ(defeated, full + 2);
    ASSERT_EQ(defeats.size(), 1u);
    EXPECT_EQ(defeats[0].attack_name, "mud_spider_environment_sink");
    EXPECT_EQ(defeats[0].attack_cycle_id, 0);
    tick(5);
    EXPECT_EQ(defeats.size(), 1u);
    EXPECT_EQ(s->mud_sink_depth_px, 0.0) << "a defeated spider is drawn at ground level";
}

// A hero walking into a chasing spider shoves it before its touch can land, whatever gap the last
// step leaves: the walk that the spider's body stops still pushes, and the packaged spider's touch
// reaches no farther than the shove.
TEST_F(MireDirector, AHeroWalkingIntoAChasingSpiderShovesItBeforeItsTouchLands) {
    for (const float gap : {1.5f, 4.25f, 7.8f, 12.3f, 18.6f, 25.05f}) {
        SCOPED_TRACE(testing::Message() << "gap " << gap);
        open_stage();
        put_hero(1040.0f);
        tick();
        MudSpider* s = spiders()[0];
        s->set_position({1320.0f, 704.0f});  // safe ground 1260 .. 1382
        tick();
        ASSERT_EQ(s->state, MudSpider::STATE_CHASE);
        put_hero(1320.0f - 30.0f - 22.0f - gap);
        const int health = hero()->health;
        input().inject("move_right", true);
        for (int i = 0; i < 60 && !s->meta().has(D::ARMED_META) && hero()->health == health; ++i) tick();
        input().inject("move_right", false);
        EXPECT_TRUE(s->meta().has(D::ARMED_META));
        EXPECT_EQ(hero()->health, health);
    }
}

TEST_F(MireDirector, AHeroInTheAirShovesASpiderItTouchesEvenWhileMovingAwayFromIt) {
    open_stage();
    put_hero(1040.0f);
    tick();
    MudSpider* s = spiders()[0];
    s->set_position({1690.0f, 704.0f});  // safe ground
    s->velocity = {};
    // Bodies overlapping by 7 px, the hero rising and drifting left, away from the spider.
    hero()->set_position({1690.0f - 45.0f, 690.0f});
    hero()->velocity = {-100.0f, -300.0f};
    tick();
    ASSERT_TRUE(s->meta().has(D::ARMED_META));
    EXPECT_EQ(s->push_direction, 1.0) << "away from the hero";
}

TEST_F(MireDirector, AShovedSpiderOnSafeGroundStopsSinkingAndStartsAgainFromZeroOnMud) {
    open_stage();
    put_hero(1040.0f);
    tick();
    MudSpider* s = spiders()[0];
    s->meta().set(D::ARMED_META, true);  // as a shove leaves it
    put_hero(700.0f);
    s->set_position({1200.0f, 704.0f});  // mud 1120 .. 1260
    tick(10);
    ASSERT_GT(s->mud_sink_depth_px, 10.0);
    s->set_position({1690.0f, 704.0f});  // safe ground 1478 .. 1718
    tick();
    EXPECT_EQ(s->mud_sink_depth_px, 0.0);
    EXPECT_EQ(s->sprite->position().y, 0.0f) << "drawn at ground level";
    EXPECT_TRUE(s->meta().has(D::ARMED_META)) << "the mark stays";
    s->set_position({1200.0f, 704.0f});
    tick();
    EXPECT_NEAR(s->mud_sink_depth_px, 67.2 * TICK, 1e-9);
}

TEST_F(MireDirector, OnlyTheGauntletsMembersCountForItsClear) {
    open_stage();
    put_hero(1040.0f);
    tick();
    put_hero(1880.0f);
    tick();
    std::vector<MudSpider*> members, others;
    for (MudSpider* s : spiders()) (director->gauntlet_members.count(s->object_id()) ? members : others).push_back(s);
    ASSERT_EQ(members.size(), 3u);
    ASSERT_EQ(others.size(), 2u);
    auto defeat = [this](MudSpider* s) {
        s->apply_jab_damage(s->health, 0.0);
        director->_emit_enemy_defeat_if_needed(s, hero(), "player_jab", 1);
    };
    for (MudSpider* s : others) defeat(s);
    defeat(members[0]);
    defeat(members[1]);
    EXPECT_EQ(director->gauntlet_defeats, 2);
    EXPECT_FALSE(director->gauntlet_cleared);
    EXPECT_TRUE(stage->are_arena_planes_active());
    defeat(members[2]);
    EXPECT_TRUE(director->gauntlet_cleared);
    // Every live spider is free of its arena bounds from the clear on.
    for (MudSpider* s : spiders()) EXPECT_TRUE(std::isnan(s->lock_min_x)) << s->name();
}

TEST_F(MireDirector, ALifeLostInTheGauntletRespawnsAtItsCheckpoint) {
    open_stage();
    put_hero(1880.0f);
    tick();
    const auto members = director->gauntlet_members;
    put_hero(2000.0f);  // mud 1960 .. 2080: sunk when the life is lost
    tick(20);
    ASSERT_GT(director->sink_model.depth_px, 10.0);
    hero()->accept_environment_damage(hero()->health);
    for (int i = 0; i < 120 && director->life_transition_remaining() > 0.0; ++i) tick();
    // The respawn tick: out of the mud, drawn at ground level.
    EXPECT_EQ(director->sink_model.depth_px, 0.0);
    EXPECT_EQ(hero()->sprite->position().y, 0.0f);
    EXPECT_FALSE(stage->sink_feedback->is_visible());
    EXPECT_EQ(director->gauntlet_members, members);
    EXPECT_EQ(director->gauntlet_defeats, 0);
    EXPECT_TRUE(stage->are_arena_planes_active());
    tick();
    EXPECT_FLOAT_EQ(hero()->position().x, 1902.0f);
}

TEST_F(MireDirector, TheLastLifeEndsInGameOver) {
    open_stage();
    director->lives = 1;
    hero()->accept_environment_damage(hero()->health);
    tick(59);  // the 1.0 s life transition ends on its 60th tick
    EXPECT_EQ(director->run_state, StageDirector::RUN_PLAYING);
    tick();
    EXPECT_EQ(director->run_state, StageDirector::RUN_GAME_OVER);
    EXPECT_TRUE(logged("run_state_changed game_over"));
    EXPECT_TRUE(hero()->is_controls_locked());
    put_hero(1880.0f);
    tick(3);
    EXPECT_FALSE(director->gauntlet_started) << "the tick stands still";
}

TEST_F(MireDirector, HudLinesFollowTheRoute) {
    open_stage();
    EXPECT_EQ(director->objective_text(), "KEEP JUMPING THROUGH THE MIRE");
    put_hero(1880.0f);
    tick();
    EXPECT_EQ(director->objective_text(), "MIRE GAUNTLET \u2014 DEFEAT: 3");
    for (MudSpider* s : spiders()) {
        if (!director->gauntlet_members.count(s->object_id())) continue;
        s->apply_jab_damage(s->health, 0.0);
        director->_emit_enemy_defeat_if_needed(s, hero(), "player_jab", 1);
        break;
    }
    EXPECT_EQ(director->objective_text(), "MIRE GAUNTLET \u2014 DEFEAT: 2");
    defeat_members();
    EXPECT_EQ(director->objective_text(), "REACH THE MIRE EXIT");
}

}  // namespace
}  // namespace kel::test

namespace kel::test {
namespace {

// The combat pass the mud crossing keeps: a spider's touch is the only way it hurts, once per
// approach; the hero's jab strikes a spider and reports the hit.
TEST_F(MireDirector, ASpidersTouchHurtsAndTheHerosJabStrikes) {
    open_stage();
    std::vector<CombatEvent> hits;
    bus->combat_event.connect(&listener, [&](const CombatEvent& e) {
        if (e.event_type == CombatEvent::HIT_ACCEPTED) hits.push_back(e);
    });
    put_hero(1040.0f);
    tick();
    MudSpider* s = spiders()[0];
    s->set_position({1690.0f, 704.0f});  // safe ground
    put_hero(1690.0f - 40.0f);           // bodies overlap: 22 + 30 > 40
    const int health = hero()->health;
    tick();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].attack_name, "mud_spider_touch");
    EXPECT_EQ(hits[0].source.id(), s->object_id());
    EXPECT_EQ(hero()->health, health - 1);
    tick(10);
    EXPECT_EQ(hits.size(), 1u) << "one hurt per approach";

    // The jab: the hero faces the spider and swings; the spider is hit once.
    hits.clear();
    hero()->respawn_at({1300.0f, 704.0f}, 0.0);
    s->set_position({1345.0f, 704.0f});
    s->_enter_state(EnemyActor::STATE_HURT);  // held still, out of its contact states
    hero()->set_facing_direction(true);
    const int spider_health = s->health;
    input().inject("attack", true);
    tick();
    input().inject("attack", false);
    for (int i = 0; i < 20 && hits.empty(); ++i) tick();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].target.id(), s->object_id());
    EXPECT_LT(s->health, spider_health);
}

}  // namespace
}  // namespace kel::test
