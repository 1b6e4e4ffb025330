// The bare arena with the packaged hero: its player scene, its animation set from the manifests and
// its packaged combat data, driven through the input actions as a player would.
#include <gtest/gtest.h>

#include "actors/actor_types.h"
#include "actors/player/player_controller.h"
#include "actors/enemies/enemy_actor.h"
#include "bare_arena/arena_sparring.h"
#include "bare_arena/bare_arena.h"
#include "content/attack_definition.h"
#include "content/enemy_definition.h"
#include "content/combat_definition.h"
#include "content/content_types.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/app/engine_types.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"
#include "engine/resource/scene_file.h"

namespace kel {
namespace {

using P = PlayerController;

class Arena {
public:
    explicit Arena(const char* scene_path = "samples/bare_arena.scene.json") : _contract(ContractMode::THROW) {
        register_engine_types();
        register_content_types();
        register_actor_types();
        register_sample_types();
        bus = tree.add_service(std::make_unique<StageBus>());
        tree.add_service(std::make_unique<DevSettings>());
        bus->combat_event.connect(&_listener, [this](const CombatEvent& e) { events.push_back(e); });
        SceneFile::LoadResult scene = SceneFile::load(scene_path);
        EXPECT_TRUE(scene.ok()) << scene.message;
        std::string message;
        auto root = scene.scene->instantiate(&message);
        EXPECT_NE(root, nullptr) << message;
        arena = dynamic_cast<BareArena*>(tree.set_current_scene(std::move(root)));
        hero = arena ? arena->get_player() : nullptr;
    }

    Input& input() { return tree.ext<Input>(); }
    void tap(const char* action) {
        input().inject(action, true);
        input().inject(action, false);
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) tree.step_tick();
    }

    LogCapture log;
    SceneTree tree;
    StageBus* bus = nullptr;
    BareArena* arena = nullptr;
    PlayerController* hero = nullptr;
    std::vector<CombatEvent> events;

private:
    ContractModeScope _contract;
    Node _listener{"Listener"};
};

TEST(BareArena, BuildsTheHeroFromItsSceneManifestsAndCombatData) {
    Arena a;
    ASSERT_NE(a.arena, nullptr);
    ASSERT_NE(a.hero, nullptr);
    EXPECT_EQ(a.hero->find_stage_loader(), a.arena);
    EXPECT_EQ(a.hero->state, P::STATE_IDLE);
    EXPECT_EQ(a.hero->position(), Vector2(160.0f, 320.0f));
    EXPECT_EQ(a.hero->health, a.hero->combat_definition->player_max_health);
    EXPECT_EQ(a.hero->sprite->animation_set()->animation_count(), 11u);
    EXPECT_EQ(a.tree.nodes_in_group("world_boundary").size(), 2u);
    // Placed as a stage's builder places its hero: at the spawn root and not yet on the floor, so
    // its first tick is the fall onto the ground line that a stage's hero takes.
    EXPECT_FALSE(a.hero->floor_contact());
    a.run(1);
    EXPECT_EQ(a.hero->state, P::STATE_FALL);
    EXPECT_TRUE(a.hero->floor_contact());
    EXPECT_EQ(a.hero->position(), Vector2(160.0f, 320.0f));
    a.run(29);
    EXPECT_TRUE(a.log.errors().empty()) << a.log.errors().front();
}

TEST(BareArena, PackagedMovesAreChosenInContextAndPlayThrough) {
    struct Case {
        const char* name;
        std::function<void(Arena&)> setup;
        const char* attack_id;
    } cases[] = {
        {"standing", [](Arena&) {}, "player_jab"},
        {"running",
         [](Arena& a) {
             a.input().inject("move_right", true);
             a.run(10);
         },
         "player_tackle"},
        {"ducking",
         [](Arena& a) {
             a.input().inject("duck", true);
             a.run(3);
         },
         "player_duck_jab"},
        {"jumping",
         [](Arena& a) {
             a.tap("jump");
             a.run(4);
         },
         "player_jab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        ASSERT_NE(a.hero, nullptr);
        a.run(13);  // the spawn's one-tick fall and its landing (ticks 0 to 12), as on a stage
        ASSERT_EQ(a.hero->state, P::STATE_IDLE);
        c.setup(a);
        a.tap("attack");
        a.run(1);
        EXPECT_EQ(a.hero->get_current_attack_id(), c.attack_id);
        a.run(40);
        ASSERT_EQ(a.events.size(), 1u);
        EXPECT_EQ(a.events[0].event_type, CombatEvent::ATTACK_STARTED);
        EXPECT_EQ(a.events[0].attack_name, c.attack_id);
        EXPECT_EQ(a.events[0].cue_id, "sfx_player_dagger_swing");
        EXPECT_EQ(a.hero->current_attack, nullptr);  // played through and ended
        EXPECT_TRUE(a.log.errors().empty()) << a.log.errors().front();
    }
}

TEST(BareArena, WallsHoldTheRootOnTheStageBounds) {
    Arena a;
    ASSERT_NE(a.hero, nullptr);
    a.input().inject("move_left", true);
    a.run(60);
    EXPECT_FLOAT_EQ(a.hero->position().x, 64.0f);
    a.input().inject("move_left", false);
    a.input().inject("move_right", true);
    a.run(400);
    EXPECT_FLOAT_EQ(a.hero->position().x, 1216.0f);
}

// Sparring: one packaged enemy stands ahead of the hero, attacks it through the slot it is granted,
// takes the hero's jab, and a fresh one comes after its defeat.
TEST(BareArena, SparringEnemyFightsTheHeroAndComesBack) {
    for (const char* kind : {"leech_hound", "mire_grunt"}) {
        SCOPED_TRACE(kind);
        Arena a((std::string("samples/bare_arena_") + kind + ".scene.json").c_str());
        ASSERT_NE(a.hero, nullptr);
        auto* sparring = dynamic_cast<ArenaSparring*>(a.arena->child("ArenaSparring"));
        ASSERT_NE(sparring, nullptr);
        EnemyActor* e = sparring->enemy();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->definition->enemy_id, kind);
        EXPECT_EQ(e->position(), a.hero->position() + Vector2(ArenaSparring::SPAWN_DISTANCE_PX, 0));
        const int health = a.hero->health;
        for (int i = 0; i < 240 && a.hero->health == health; ++i) a.run(1);
        EXPECT_EQ(a.hero->health, health - 1) << "the enemy's attack landed";
        ASSERT_FALSE(a.events.empty());
        EXPECT_EQ(a.events[0].event_type, CombatEvent::ATTACK_STARTED);
        // The hero jabs back until the enemy is down: ducking under the low hound, which keeps to
        // its range band and so is out of a standing jab's reach.
        a.run(60);
        if (e->definition->uses_attack_queue) a.input().inject("duck", true);
        Handle<EnemyActor> first(e);
        for (int i = 0; i < 40 && first.alive() && e->state != EnemyActor::STATE_DEFEAT; ++i) {
            a.hero->set_position(e->position() - Vector2(40, 0));  // in reach, facing it
            a.hero->set_facing_direction(true);
            a.tap("attack");
            a.run(24);
        }
        ASSERT_TRUE(first.alive());
        EXPECT_EQ(e->state, EnemyActor::STATE_DEFEAT);
        a.input().inject("duck", false);
        a.run(int((e->definition->defeat_count_seconds + ArenaSparring::RESPAWN_DELAY_SECONDS) * 60.0) + 4);
        a.tree.run_end_of_frame();
        EXPECT_FALSE(first.alive());
        ASSERT_NE(sparring->enemy(), nullptr);
        EXPECT_NE(sparring->enemy(), e);
        EXPECT_TRUE(a.log.errors().empty()) << a.log.errors().front();
    }
}

// A hero held against the wall: the hound that bit it stands inside its range band's floor, backs
// out to it and bites again, once a cycle (the attack, its cooldown, the queue age), without
// turning on the spot.
TEST(BareArena, HoundKeepsBitingAHeroPinnedAtTheWall) {
    Arena a("samples/bare_arena_leech_hound.scene.json");
    ASSERT_NE(a.hero, nullptr);
    auto* sparring = dynamic_cast<ArenaSparring*>(a.arena->child("ArenaSparring"));
    ASSERT_NE(sparring, nullptr);
    EnemyActor* hound = sparring->enemy();
    a.input().inject("move_left", true);
    a.run(120);  // at the wall, the hound following
    ASSERT_FLOAT_EQ(a.hero->position().x, 64.0f);
    std::vector<int> bites;
    int turns = 0, hurts = 0;
    bool facing = hound->facing_right;
    int health = a.hero->health;
    for (int tick = 0; tick < 600; ++tick) {  // 10 s
        a.events.clear();
        a.run(1);
        ASSERT_EQ(sparring->enemy(), hound);
        for (const CombatEvent& e : a.events)
            if (e.event_type == CombatEvent::ATTACK_STARTED) bites.push_back(tick);
        if (hound->facing_right != facing) ++turns;
        facing = hound->facing_right;
        if (a.hero->health < health) ++hurts;
        health = a.hero->health;
    }
    EXPECT_FLOAT_EQ(a.hero->position().x, 64.0f);
    EXPECT_LE(turns, 2) << "the hound stands its ground rather than stepping across the hero";
    const AttackDefinition& lunge = *hound->definition->attack_definition;
    const double cycle = lunge.total_seconds + hound->definition->attack_cooldown_seconds +
                         hound->definition->attack_queue_min_age_seconds;
    ASSERT_GE(bites.size(), 3u);
    for (size_t i = 1; i < bites.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE((bites[i] - bites[i - 1]) / 60.0, cycle - 1e-9);
        EXPECT_LE((bites[i] - bites[i - 1]) / 60.0, cycle + 0.5);
    }
    EXPECT_EQ(hurts, int(bites.size())) << "every bite lands";
}

}  // namespace
}  // namespace kel
