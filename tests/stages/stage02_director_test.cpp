// The stage-02 director on the packaged stage-02 data: the entry score, the deferred route checkpoints
// and life loss before them, spawn conditions, the causeway pit's recovery roots and lethal falls, the
// vent clock with its boundaries, vent damage and knockback, the rearm after a lethal vent hit, and a
// malformed pre-boss root.
#include <gtest/gtest.h>

#include <map>

#include "content/directional_pit_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "director_world.h"
#include "engine/core/log.h"
#include "engine/resource/scene_file.h"
#include "stages/swamp_walk_02/stage02_director.h"

namespace kel::test {
namespace {

// The stage-02 scene: the builder with the stage-02 id, its layout, the stage-02 director, the HUD.
constexpr const char* STAGE02_SCENE = R"({
  "type": "StageLoader", "name": "SwampWalk02",
  "props": {"stage_catalog": {"$res": "production/content/catalogs/kelvaro_stage_catalog.res.json"},
            "stage_id": "swamp_walk_02", "difficulty_id": "normal",
            "player_scene": {"$scene": "actors/player/player.scene.json"}},
  "children": [
    {"type": "Node2D", "name": "StageRoot", "children": [
      {"type": "Node2D", "name": "PanelLayer"}, {"type": "Node2D", "name": "HazardPresentationLayer"},
      {"type": "Node2D", "name": "PresentationLayer"}, {"type": "Node2D", "name": "GroundLayer"},
      {"type": "Node2D", "name": "HazardRecoveryLayer"}, {"type": "Node2D", "name": "WorldBoundaryLayer"},
      {"type": "Node2D", "name": "ArenaPlaneLayer"}, {"type": "Node2D", "name": "ObstacleLayer"},
      {"type": "Camera2D", "name": "StageCamera"}]},
    {"type": "Stage02Director", "name": "StageDirector",
     "props": {"stage_catalog": {"$res": "production/content/catalogs/kelvaro_stage_catalog.res.json"},
               "combat_definition": {"$res": "content/combat/kelvaro_combat_definition.res.json"},
               "enemy_scene": {"$scene": "actors/enemies/enemy.scene.json"},
               "boss_scene": {"$scene": "actors/enemies/bogroot_matriarch.scene.json"}}},
    {"instance": "ui/stage_hud.scene.json", "name": "HUD",
     "props": {"hud_profile": {"$res": "ui/hud_profiles/swamp_walk_02.res.json"}}}
  ]})";

class Stage02Probe : public Stage02Director {
public:
    using Stage02Director::_emit_enemy_defeat_if_needed;
};

struct Stage02World : DirectorWorld {
    Stage02Probe* d02 = nullptr;
    std::vector<std::string> hazard_log;

    void SetUp() override {
        DirectorWorld::SetUp();
        register_node_type<Stage02Probe>("Stage02Director");
    }
    void TearDown() override {
        register_node_type<Stage02Director>("Stage02Director");
        DirectorWorld::TearDown();
    }
    void open02() {
        if (!tree) boot_stage();
        bus->hazard_state_changed.connect(&listener, [this](const std::string& id, const std::string& s, int n) {
            hazard_log.push_back(strf("hazard_state_changed %s %s %d", id.c_str(), s.c_str(), n));
        });
        bus->spore_vent_tell_started.connect(&listener, [this](const std::string& id, int n) {
            hazard_log.push_back(strf("spore_vent_tell_started %s %d", id.c_str(), n));
        });
        bus->environment_damage_applied.connect(&listener, [this](const std::string& id, int a, int h, Vector2i r) {
            log.push_back(strf("environment_damage_applied %s %d %d %d %d", id.c_str(), a, h, r.x, r.y));
        });
        const auto scene = SceneFile::parse_text(STAGE02_SCENE, "stage02 test scene");
        ASSERT_TRUE(scene.ok()) << scene.message;
        std::string message;
        auto root = scene.scene->instantiate(&message);
        ASSERT_NE(root, nullptr) << message;
        stage = dynamic_cast<StageLoader*>(tree->set_current_scene(std::move(root)));
        ASSERT_NE(stage, nullptr);
        d02 = dynamic_cast<Stage02Probe*>(stage->child("StageDirector"));
        ASSERT_NE(d02, nullptr);
        tick();
    }
    // Walks the hero with a held action until its root passes x or the ticks run out.
    void walk_to(float x) {
        const char* action = hero()->position().x < x ? "move_right" : "move_left";
        input().inject(action, true, 1.0);
        for (int i = 0; i < 600; ++i) {
            tick();
            if ((action[5] == 'r') == (hero()->position().x >= x)) break;
        }
        input().inject(action, false, 0.0);
    }
    void defeat_all_now() {
        for (EnemyActor* e : d02->live_enemies()) {
            if (e->health <= 0) continue;
            e->apply_jab_damage(e->health, 0.0);
            d02->_emit_enemy_defeat_if_needed(e, hero(), "player_jab", 1);
        }
    }
    // The regular encounters count as cleared, so teleports along the route start none.
    void skip_regular_encounters() {
        d02->completed_encounter_ids = {Stage02Director::HOUND_ENCOUNTER_ID, Stage02Director::GATE_ENCOUNTER_ID};
        d02->current_encounter_index = 1;
    }
    const DirectionalPitDefinition& pit() const { return *stage->definition_res->stage02_hazards->causeway_pit; }
};

TEST_F(Stage02World, TheRunStartsAtTheStage02EntryScoreWhenTheEntryIsOpen) {
    boot_stage();
    flow->has_stage02_entry = true;
    flow->stage01_completion_score = 1200;
    open02();
    EXPECT_EQ(d02->score, 1200);
    EXPECT_EQ(d02->checkpoint_score, 1200);
    EXPECT_EQ(d02->stage02_entry_score, 1200);
    tree.reset();
    log.clear();
    hazard_log.clear();
    open02();
    EXPECT_EQ(d02->score, 0);
    EXPECT_EQ(d02->current_beat_id, "blackwater_arrival");
}

TEST_F(Stage02World, TheHomewardCheckpointWaitsForX2600AndALifeLostBeforeItRetriesFromTheRelay) {
    open02();
    put_hero(1559);
    tick();
    put_hero(1560);
    tick();
    ASSERT_EQ(d02->active_encounter->encounter_id, Stage02Director::HOUND_ENCOUNTER_ID);
    const int relay_start_score = d02->score;
    for (int i = 0; i < 120 && d02->active_encounter; ++i) {
        defeat_all_now();
        tick();
    }
    ASSERT_EQ(d02->active_encounter, nullptr);
    EXPECT_TRUE(d02->is_homeward_checkpoint_pending());
    EXPECT_EQ(d02->current_beat_id, "homeward_checkpoint");
    EXPECT_EQ(d02->active_checkpoint, Vector2i(1440, 704));  // the clear moves nothing
    const int coins = flow->get_coin_count();

    // A life lost before x 2600: back to the relay's checkpoint and its start score, coins kept.
    put_hero(2200);
    tick();
    ASSERT_TRUE(hero()->accept_damage(5, 0.0));
    tick(61);
    EXPECT_EQ(hero()->position(), Vector2(1440, 704));
    EXPECT_EQ(d02->score, relay_start_score);
    EXPECT_EQ(flow->get_coin_count(), coins);

    const size_t from = log.size();
    put_hero(2599);
    tick();
    EXPECT_EQ(since(from), std::vector<std::string>{});
    put_hero(2600);
    tick();
    EXPECT_EQ(since(from), (std::vector<std::string>{"checkpoint_activated homeward_checkpoint 2600 704",
                                                       "story_event_requested homeward_ward_glimpse"}));
    EXPECT_EQ(d02->current_beat_id, "spore_vent_timing");
    EXPECT_EQ(d02->checkpoint_score, d02->score);
}

TEST_F(Stage02World, AnAfterPriorDefeatSpawnCountsItsDelayFromTheDefeatThatFreesIt) {
    open02();
    put_hero(1559);
    tick();
    put_hero(1560);
    tick();
    const auto& encounter = *d02->active_encounter;
    ASSERT_EQ(encounter.spawn_conditions.at(2), "after_prior_defeat");
    const int delay_ticks = int(std::lround(encounter.spawn_delays_seconds.at(2) * 60));
    tick(60);  // the first two stand; the third waits for two defeats however long it takes
    ASSERT_EQ(d02->live_enemies().size(), 2u);
    defeat_all_now();
    EXPECT_EQ(d02->counted_defeats, 2);
    tick(delay_ticks - 1);
    EXPECT_EQ(d02->live_enemies().size() - 2, 0u) << "not before its delay";
    size_t standing = 0;
    for (EnemyActor* e : d02->live_enemies()) standing += e->health > 0;
    EXPECT_EQ(standing, 0u);
    tick();
    standing = 0;
    for (EnemyActor* e : d02->live_enemies()) standing += e->health > 0;
    EXPECT_EQ(standing, 1u);
}

TEST_F(Stage02World, TheCausewayRecoveryRootFollowsTheLastSideAndTheRightAnchor) {
    open02();
    struct Case {
        const char* label;
        float stand_x;  // last grounded x before the fall
        bool visit_anchor_first;
        Vector2i root;
    };
    const Case cases[] = {
        {"right side, short of the anchor", 1130, false, {800, 704}},
        {"right side after the anchor", 1130, true, {1280, 704}},
        {"left side after the anchor", 1030, true, {800, 704}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bus->restart_requested.emit();
        tick();
        if (c.visit_anchor_first) {
            put_hero(1150);
            tick(3);
            EXPECT_TRUE(d02->is_right_pit_anchor_eligible());
        }
        put_hero(c.stand_x);
        tick(3);
        const int health = hero()->health, score = d02->score;
        const size_t from = log.size();
        put_hero(1080);  // over the gap: it falls
        int guard = 0;
        while (d02->pit_recovery_remaining() <= 0.0 && guard++ < 120) tick();
        ASSERT_GT(d02->pit_recovery_remaining(), 0.0);
        EXPECT_EQ(hero()->health, health - 1);
        EXPECT_EQ(d02->score, score);
        EXPECT_NE(std::find(log.begin() + long(from), log.end(),
                            strf("environment_damage_applied collapsed_causeway_gap_01 1 %d %d %d", health - 1,
                                 c.root.x, c.root.y)),
                  log.end());
        tick(26);  // 0.45 s: 27 ticks, the fall's counted
        EXPECT_GT(d02->pit_recovery_remaining(), 0.0);
        tick();
        EXPECT_EQ(hero()->position(), c.root.to_float());
        EXPECT_FALSE(hero()->can_accept_damage());
        EXPECT_NEAR(hero()->invulnerability_remaining, 1.0, 0.02);
    }
}

TEST_F(Stage02World, ALethalCausewayFallReturnsBesideThePitWithFullHealthAndTheCheckpointScore) {
    open02();
    d02->score = 40;  // points earned since the run's checkpoint (score 0)
    put_hero(1030);
    tick(3);
    hero()->health = 1;
    put_hero(1080);
    int guard = 0;
    while (d02->lives == 3 && guard++ < 120) tick();
    ASSERT_EQ(d02->lives, 2);
    EXPECT_EQ(d02->score, 0);
    tick(60);
    EXPECT_EQ(hero()->position(), Vector2(800, 704));
    EXPECT_EQ(hero()->health, 5);
    EXPECT_NEAR(hero()->invulnerability_remaining, 2.0, 0.02);
}

// The first tick the hero stands in range starts the clock; vent states by ticks since that tick.
struct VentClock : Stage02World {
    void open_vents() {
        open02();
        skip_regular_encounters();
    }
};

TEST_F(VentClock, StatesFollowTheSharedClockAtEveryBoundary) {
    open_vents();
    put_hero(2800);
    tick(2);
    put_hero(2900);
    tick();  // clock origin: this tick, vent time 0
    ASSERT_TRUE(d02->is_vent_clock_started());
    EXPECT_EQ(hazard_log, (std::vector<std::string>{"hazard_state_changed spore_vent_01 tell 1",
                                                      "spore_vent_tell_started spore_vent_01 1"}));
    EXPECT_GT(d02->get_hud()->hazard_warning_remaining(), 0.0);
    struct Row {
        double t;
        const char* vent;
        const char* state;
    };
    const Row rows[] = {
        {0.5, "spore_vent_01", "tell"},      {0.9, "spore_vent_01", "active"},   {1.3, "spore_vent_01", "recovery"},
        {2.0, "spore_vent_01", "dormant"},   {3.9, "spore_vent_01", "tell"},     {1.5, "spore_vent_02", "dormant"},
        {2.0, "spore_vent_02", "tell"},      {2.8, "spore_vent_02", "active"},   {0.7834, "spore_vent_01", "tell"},
        {0.8, "spore_vent_01", "active"},    {1.1334, "spore_vent_01", "active"}, {1.15, "spore_vent_01", "recovery"},
        {1.5334, "spore_vent_01", "recovery"}, {1.55, "spore_vent_01", "dormant"}, {3.7834, "spore_vent_01", "dormant"},
        {3.8, "spore_vent_01", "tell"},      {1.8834, "spore_vent_02", "dormant"}, {1.9, "spore_vent_02", "tell"},
        {2.6834, "spore_vent_02", "tell"},   {2.7, "spore_vent_02", "active"},
    };
    // Rows by tick: t = ticks / 60 since the origin tick.
    std::map<int, std::vector<Row>> by_tick;
    for (const Row& r : rows) by_tick[int(std::lround(r.t * 60))].push_back(r);
    int at = 0;
    for (const auto& [ticks, due] : by_tick) {
        tick(ticks - at);
        at = ticks;
        for (const Row& r : due) EXPECT_EQ(d02->vent_state(r.vent), r.state) << r.vent << " at " << r.t;
    }
}

TEST_F(VentClock, LeavingAndComingBackWithinATellRepeatsOnlyTheStateChange) {
    open_vents();
    put_hero(2800);
    tick(2);
    put_hero(2900);
    tick(10);
    put_hero(2800);
    tick(5);
    EXPECT_EQ(d02->vent_state("spore_vent_01"), "dormant");
    put_hero(2900);
    tick();
    EXPECT_EQ(hazard_log, (std::vector<std::string>{
                              "hazard_state_changed spore_vent_01 tell 1", "spore_vent_tell_started spore_vent_01 1",
                              "hazard_state_changed spore_vent_01 dormant 0", "hazard_state_changed spore_vent_01 tell 1"}));
}

TEST_F(VentClock, AnActiveVentHurtsOnceAndPushesTheHeroAway) {
    open_vents();
    put_hero(2800);
    tick(2);
    put_hero(3040);  // exactly above vent 01's root: pushed right
    tick();          // clock origin
    tick(48);        // active from 0.8 s
    ASSERT_EQ(d02->vent_state("spore_vent_01"), "active");
    EXPECT_EQ(hero()->health, 4);
    EXPECT_GE(hero()->invulnerability_remaining, 0.98);
    tick(11);  // 0.18 s of knockback
    EXPECT_NEAR(hero()->position().x, 3040.0f + 48.0f, 1.0f);
    tick(30);
    EXPECT_EQ(hero()->health, 4);  // once per activation
}

TEST_F(VentClock, AfterALethalVentHitTheVentsRestDormantThenRunFromClockZero) {
    open_vents();
    put_hero(2800);
    tick(2);
    hero()->health = 1;
    put_hero(3040);
    tick(49);  // the origin tick, then 0.8 s
    ASSERT_EQ(d02->lives, 2);
    tick(60);  // the life transition: back at the spawn checkpoint
    put_hero(2900);
    const double origin = d02->vent_cycle_origin_seconds();
    tick(44);  // within the 0.75-s rearm
    EXPECT_EQ(d02->vent_state("spore_vent_01"), "dormant");
    EXPECT_TRUE(d02->is_vent_clock_started());
    tick(2);
    EXPECT_EQ(d02->vent_state("spore_vent_01"), "tell");
    EXPECT_EQ(d02->vent_cycle_origin_seconds(), origin);
}

TEST_F(Stage02World, AMalformedPreBossRootIsABrokenContractAndTheDefaultIsUsed) {
    open02();
    auto boss = std::make_shared<EncounterDefinition>(*d02->encounters[2]);
    d02->encounters[2] = boss;
    struct Case {
        Value value;
        bool ok;
        Vector2i root;
    };
    const std::vector<Case> cases = {{Value(List{Value(4900), Value(704)}), true, {4900, 704}},
                                     {Value(List{Value(4900)}), false, {4880, 704}},
                                     {Value("4900, 704"), false, {4880, 704}},
                                     {Value(List{Value(4900.5), Value(704)}), false, {4880, 704}},
                                     {Value(List{Value(1e12), Value(704)}), false, {4880, 704}}};
    for (const Case& c : cases) {
        boss->checkpoint.set("pre_boss_root", c.value);
        ContractModeScope release(ContractMode::CONTINUE);
        LogCapture log_capture;
        EXPECT_EQ(d02->pre_boss_root(), c.root);
        EXPECT_EQ(log_capture.has_error("Stage 02 pre_boss_root must be a whole-number point"), !c.ok);
    }
    boss->checkpoint.erase("pre_boss_root");
    EXPECT_EQ(d02->pre_boss_root(), Vector2i(4880, 704));
}

}  // namespace
}  // namespace kel::test
