// The stage-02 director on the packaged stage-02 data: the entry score, the deferred route checkpoints
// and life loss before them, spawn conditions, the causeway pit's recovery roots and lethal falls, the
// vent clock with its boundaries, vent damage and knockback, the rearm after a lethal vent hit, and a
// malformed pre-boss root.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "content/directional_pit_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "director_world.h"
#include "engine/core/log.h"
#include "engine/resource/scene_file.h"
#include "actors/enemies/bogroot_matriarch.h"
#include "core/combat_event.h"
#include "core/stage_lifecycle.h"
#include "audio/combat_sfx_manager.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/os/headless_clock.h"
#include "engine/os/os.h"
#include "engine/io/json_value.h"
#include "engine/ui/label.h"
#include "stages/swamp_walk_02/stage02_director.h"

namespace kel::test {
namespace {

constexpr const char* STAGE02_SCENE_PATH = "stages/swamp_walk_02/swamp_walk_02.scene.json";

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
    bool flow_lives_one = false;
    // Opens the stage-02 scene; edit, when given, changes its director before the scene starts.
    void open02(const std::function<void(Stage02Probe&)>& edit = {}) {
        if (!tree) boot_stage();
        if (flow_lives_one) {
            flow->begin_campaign(1);
        }
        bus->hazard_state_changed.connect(&listener, [this](const std::string& id, const std::string& s, int n) {
            hazard_log.push_back(strf("hazard_state_changed %s %s %d", id.c_str(), s.c_str(), n));
        });
        bus->spore_vent_tell_started.connect(&listener, [this](const std::string& id, int n) {
            hazard_log.push_back(strf("spore_vent_tell_started %s %d", id.c_str(), n));
        });
        bus->environment_damage_applied.connect(&listener, [this](const std::string& id, int a, int h, Vector2i r) {
            log.push_back(strf("environment_damage_applied %s %d %d %d %d", id.c_str(), a, h, r.x, r.y));
        });
        const auto scene = SceneFile::load(STAGE02_SCENE_PATH);
        ASSERT_TRUE(scene.ok()) << scene.message;
        std::string message;
        auto root = scene.scene->instantiate(&message);
        ASSERT_NE(root, nullptr) << message;
        if (edit) edit(*dynamic_cast<Stage02Probe*>(root->child("StageDirector")));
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
        EXPECT_DOUBLE_EQ(hero()->invulnerability_remaining, 1.0);  // set in this tick, after the hero's own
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
    EXPECT_DOUBLE_EQ(hero()->invulnerability_remaining, 2.0);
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
    // The warning lasts the vent's tell, 0.8 s; the HUD's frame update after this tick counted one
    // frame off.
    EXPECT_DOUBLE_EQ(d02->get_hud()->hazard_warning_remaining(), 0.8 - 1.0 / 60);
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

// No packaged encounter locks the hero inside the vent range, so the gate pair is moved over it: while
// the encounter runs the vents rest dormant and hurt no one.
TEST_F(VentClock, AnEncounterLockedOverTheVentRangeHoldsTheVentsDormant) {
    open02();
    auto gate = std::make_shared<EncounterDefinition>(*d02->encounters[1]);
    const Vector2i vents = stage->definition_res->stage02_hazards->vent_active_x;
    const int dx = vents.x - gate->arena_planes_x.x;
    gate->trigger_x += dx;
    gate->lock_bounds = gate->lock_bounds + Vector2i(dx, dx);
    gate->arena_planes_x = gate->arena_planes_x + Vector2i(dx, dx);
    gate->checkpoint_root.x += dx;
    for (Vector2& p : gate->spawn_positions) p.x += float(dx);
    d02->encounters[1] = gate;
    d02->completed_encounter_ids = {Stage02Director::HOUND_ENCOUNTER_ID};
    d02->current_encounter_index = 0;
    const SporeVentDefinition& vent = *stage->definition_res->stage02_hazards->vents.front();
    put_hero(float(gate->trigger_x - 1));
    tick();
    put_hero(float(gate->trigger_x));
    tick();
    ASSERT_EQ(d02->active_encounter, gate);
    put_hero(float(vent.root.x));  // in the first vent's reach
    for (int t = 1; t <= 4 * 60; ++t) {  // more than a whole cycle
        tick();
        ASSERT_EQ(d02->vent_state(vent.hazard_id), "dormant") << "tick " << t;
    }
    for (const std::string& line : log)
        EXPECT_EQ(line.find("environment_damage_applied spore_vent"), std::string::npos) << line;
}

// The lost life resets the vents, so the activation that killed leaves no damage key behind: after the
// rearm the same vent's activation of that number hurts again.
TEST_F(VentClock, TheActivationThatKilledHurtsAgainAfterTheRearm) {
    open_vents();
    put_hero(2800);
    tick(2);
    hero()->health = 1;
    put_hero(3440);  // vent 02's root: its first activation is active from 2.7 s
    tick(1 + 162);
    ASSERT_EQ(d02->lives, 2);
    tick(60);  // the life transition
    put_hero(3440);
    for (int i = 0; i < 60 * 5 && d02->vent_state("spore_vent_02") != "active"; ++i) tick();
    ASSERT_EQ(d02->vent_state("spore_vent_02"), "active");  // 3.45 s after the respawn: its 2.0 s are over
    tick();
    EXPECT_EQ(hero()->health, 4);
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

// A boss scene that makes no boss is refused when the stage is ready, not first at the fight, whose
// arena planes and camera lock would by then hold the hero for good where play goes on.
TEST_F(Stage02World, ABossSceneThatMakesNoBossIsRefusedAtStageReady) {
    const auto no_boss = [](Stage02Probe& d) { d.boss_scene = "actors/enemies/enemy.scene.json"; };
    EXPECT_EQ(broken_contract([&] { open02(no_boss); }),
              "Stage02Director boss_scene 'actors/enemies/enemy.scene.json' must make a BogrootMatriarch");
    TearDown();
    SetUp();
    ContractModeScope release(ContractMode::CONTINUE);
    LogCapture log_capture;
    open02(no_boss);
    EXPECT_TRUE(log_capture.has_error(
        "Stage02Director boss_scene 'actors/enemies/enemy.scene.json' must make a BogrootMatriarch"));
    skip_regular_encounters();
    put_hero(5150);
    tick();
    put_hero(5160);  // where a fight would start
    tick(10);
    EXPECT_FALSE(stage->are_arena_planes_active());
    EXPECT_FALSE(stage->is_camera_lock_active());
}

// The boss fight: the regular encounters count as cleared and the hero is carried over the trigger.
struct BossFight : Stage02World {
    std::vector<std::string> boss_log;
    std::vector<CombatEvent> records;

    void open_fight() {
        open02();
        skip_regular_encounters();
        bus->checkpoint_activated.connect(&listener, [this](const std::string& id, Vector2i r) {
            boss_log.push_back(strf("checkpoint_activated %s %d %d", id.c_str(), r.x, r.y));
        });
        bus->boss_state_changed.connect(&listener, [this](const std::string& s) { boss_log.push_back("boss_state_changed " + s); });
        bus->boss_health_changed.connect(&listener, [this](int c, int m) { boss_log.push_back(strf("boss_health_changed %d %d", c, m)); });
        bus->boss_music_pressure_requested.connect(&listener, [this](bool on) {
            boss_log.push_back(strf("boss_music_pressure_requested %d", int(on)));
        });
        bus->boss_defeated_music_requested.connect(&listener, [this] { boss_log.push_back("boss_defeated_music_requested"); });
        bus->wave_state_changed.connect(&listener, [this](const std::string& s, int n) {
            boss_log.push_back(strf("wave_state_changed %s %d", s.c_str(), n));
        });
        bus->guidance_revealed.connect(&listener, [this](const std::string& b) { boss_log.push_back("guidance_revealed " + b); });
        bus->score_changed.connect(&listener, [this](int v) { boss_log.push_back(strf("score_changed %d", v)); });
        bus->encounter_cleared.connect(&listener, [this](const std::string& id, int v) {
            boss_log.push_back(strf("encounter_cleared %s %d", id.c_str(), v));
        });
        bus->combat_event.connect(&listener, [this](const CombatEvent& e) {
            if (e.event_type == CombatEvent::ATTACK_STARTED) return;
            records.push_back(e);
            boss_log.push_back(strf("combat_event %s %d", CombatEvent::type_name(e.event_type), e.health_after));
        });
    }
    void start_fight() {
        open_fight();
        // The homeward checkpoint's story, which the skipped route would have asked for.
        request_first_clear_story(*bus, *stage->definition_res);
        put_hero(5150);
        tick();
        put_hero(5160);  // past the activation line (5000 + 22) already
        tick();
        ASSERT_NE(d02->get_boss(), nullptr);
    }
    BogrootMatriarch* boss() const { return d02->get_boss(); }
};

TEST_F(BossFight, CrossingTheTriggerPastTheActivationLineArmsAndStartsOnOneTick) {
    open_fight();
    put_hero(5150);
    tick();
    boss_log.clear();
    put_hero(5160);
    tick();
    std::vector<std::string> start(boss_log.begin(), boss_log.end());
    std::erase_if(start, [](const std::string& l) { return l.rfind("guidance_revealed", 0) == 0; });
    EXPECT_EQ(start, (std::vector<std::string>{"checkpoint_activated swamp_walk_02__bogroot_matriarch_boss_03 5040 704",
                                                 "boss_state_changed dormant", "boss_health_changed 8 8",
                                                 "boss_music_pressure_requested 1", "boss_state_changed intro",
                                                 "wave_state_changed active 1"}));
    EXPECT_TRUE(stage->are_arena_planes_active());
    EXPECT_TRUE(stage->is_camera_target_x_overridden());
    // The boss draws before the hero, so the hero is in sight in front of its body.
    EXPECT_LT(d02->get_boss()->index_in_parent(), hero()->index_in_parent());
    // The checkpoint's guidance holds 2.4 s, 144 ticks counted from the next one.
    tick(143);
    EXPECT_NE(d02->objective_text(), "BREAK THE ROOT GUARD \u2014 STRIKE THE OPEN CORE");
    tick();
    EXPECT_EQ(d02->objective_text(), "BREAK THE ROOT GUARD \u2014 STRIKE THE OPEN CORE");
}

TEST_F(BossFight, ArmedShortOfTheActivationLineTheFightStartsWhenTheHeroReachesIt) {
    open_fight();
    d02->encounters[2] = [&] {
        auto e = std::make_shared<EncounterDefinition>(*d02->encounters[2]);
        e->arena_planes_x = {5200, 6080};  // activation line 5222
        return e;
    }();
    put_hero(5150);
    tick();
    put_hero(5160);  // over the trigger line, short of the activation line
    tick();
    EXPECT_TRUE(d02->is_boss_trigger_armed());
    EXPECT_EQ(d02->get_boss(), nullptr);
    EXPECT_EQ(d02->active_checkpoint, Vector2i(5040, 704));
    put_hero(5221);
    tick();
    EXPECT_EQ(d02->get_boss(), nullptr);
    put_hero(5222);
    tick();
    EXPECT_NE(d02->get_boss(), nullptr);
    EXPECT_FALSE(d02->is_boss_trigger_armed());
}

TEST_F(BossFight, DamageRequestsHurtThroughTheHeroIntakeAndARefusedOneDoesNothing) {
    start_fight();
    const int health = hero()->health;
    hero()->invulnerability_remaining = 5.0;
    boss()->player_damage_requested.emit("root_sweep", 1, 48.0);
    EXPECT_EQ(hero()->health, health);
    hero()->invulnerability_remaining = 0.0;
    hero()->set_controls_locked(true);
    boss()->player_damage_requested.emit("mire_drop", 1, 0.0);
    EXPECT_EQ(hero()->health, health);
    hero()->set_controls_locked(false);
    hero()->damage_cooldown_remaining = 0.0;
    boss()->player_damage_requested.emit("mire_drop", 1, 0.0);
    EXPECT_EQ(hero()->health, health - 1);
    EXPECT_EQ(records.size(), 0u);  // the boss's hits give no record
}

TEST_F(BossFight, TheKillingStrikeReportsTheDefeatThenItsTwoRecordsAndCompletesTheStage) {
    start_fight();
    hero()->invulnerability_remaining = 1000.0;  // the boss's attacks do not interfere
    const int start_score = d02->score;
    for (int i = 0; i < 60 * 30 && boss()->state != BogrootMatriarch::STATE_CORE_EXPOSED; ++i) tick();
    ASSERT_EQ(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    boss()->health = 1;
    // The hero's jab over the core: placed so the attack rectangle reaches it, facing the boss.
    const Rect2 core = boss()->get_exposed_core_rect();
    bool struck = false;
    for (float x = core.left() - 100.0f; x < core.left() && !struck; x += 6.0f) {
        put_hero(x);
        hero()->facing_right = true;
        input().inject("attack", true, 1.0);
        tick();
        input().inject("attack", false, 0.0);
        boss_log.clear();
        for (int t = 0; t < 20 && !struck; ++t) {
            tick();
            struck = boss()->health == 0;
        }
        if (!struck) tick(20);
    }
    ASSERT_TRUE(struck);
    const std::vector<std::string> expected_head = {"boss_health_changed 0 8", "boss_state_changed defeat",
                                                    "boss_defeated_music_requested",
                                                    strf("score_changed %d", start_score + 1500),
                                                    strf("encounter_cleared swamp_walk_02__bogroot_matriarch_boss_03 %d", start_score + 1500),
                                                    "wave_state_changed complete 0", "combat_event HIT_ACCEPTED 0",
                                                    "combat_event DAMAGE_APPLIED 0"};
    ASSERT_GE(boss_log.size(), expected_head.size());
    EXPECT_EQ(std::vector<std::string>(boss_log.begin(), boss_log.begin() + long(expected_head.size())), expected_head);
    const CombatEvent& hit = records[records.size() - 2];
    EXPECT_EQ(hit.amount, 0);
    EXPECT_EQ(hit.attack_shape_id, "boss_player_attack");
    EXPECT_EQ(hit.hurtbox_id, "bogroot_exposed_core");
    EXPECT_EQ(records.back().amount, 1);
    EXPECT_EQ(d02->score, start_score + 1500);
    tick(int(1.8 * 60));
    EXPECT_EQ(d02->run_state, StageDirector::RUN_STAGE_COMPLETE);
    EXPECT_EQ(d02->score, start_score + 1700);
    EXPECT_FALSE(d02->get_hud()->is_boss_requested());
}

// The fight with the sound service on a clock that moves with the ticks (cue cooldowns are in clock
// time), and a jab the test aims.
struct SoundedBossFight : BossFight {
    std::shared_ptr<HeadlessClock> clock = std::make_shared<HeadlessClock>();
    CombatSFXManager* sfx = nullptr;
    std::set<std::pair<int, int>> guard_plays;  // (voice, play sequence) of each guard cue heard

    void TearDown() override {
        BossFight::TearDown();
        OS::get().set_clock(nullptr);  // back to the system clock for the tests that follow
    }
    void start_sounded_fight() {
        boot_stage();
        OS::get().set_clock(clock);
        tree->add_service(std::make_unique<CombatSFXManager>());
        start_fight();
        sfx = tree->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME);
        hero()->invulnerability_remaining = 1000.0;  // the boss's attacks do not interfere
    }
    bool sounding(const std::string& cue) const {
        for (int i = 0; i < sfx->pool_size(); ++i)
            if (sfx->voice(i)->is_playing() &&
                sfx->voice(i)->meta().get(CombatSFXManager::TAG_CUE_ID, Value()).as_text() == cue)
                return true;
        return false;
    }
    void listen_for_guard_cues() {
        for (int i = 0; i < sfx->pool_size(); ++i) {
            const Dict& meta = sfx->voice(i)->meta();
            if (sfx->voice(i)->is_playing() &&
                meta.get(CombatSFXManager::TAG_CUE_ID, Value()).as_text() == "sfx_boss_guard_block")
                guard_plays.insert({i, int(json_number(meta.get(CombatSFXManager::TAG_SEQUENCE, Value())).value_or(0))});
        }
    }
    void wait_for_core() {
        for (int i = 0; i < 60 * 30 && boss()->state != BogrootMatriarch::STATE_CORE_EXPOSED; ++i) tick();
    }
    // One jab from x, the hero held there (the boss's body shoves it); answers once the swing is over.
    void jab(float x) {
        bool started = false;
        for (int t = 0; t < 90 && !(started && !hero()->is_attack_active()); ++t) {
            put_hero(x);
            hero()->facing_right = true;
            const bool press = !started && t % 8 == 0;  // again while a cooldown swallows the press
            input().inject("attack", press, press ? 1.0 : 0.0);
            tick();
            clock->advance_msec(17);
            started = started || hero()->is_attack_active();
            listen_for_guard_cues();
        }
    }
};

// Two strikes land in one exposure, each as exactly its two records and one segment off the bar; the
// third is guarded: the guard cue, no record, no health lost.
TEST_F(SoundedBossFight, EachAcceptedStrikeSendsItsTwoRecordsAndTheThirdInAnExposureIsGuarded) {
    start_sounded_fight();
    wait_for_core();
    ASSERT_EQ(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    const Rect2 core = boss()->get_exposed_core_rect();
    // Close enough that the jab's reach ends well inside the core from its first active tick.
    const float strike_x = core.left() - 40.0f;
    jab(strike_x);
    ASSERT_EQ(boss()->health, 7);
    ASSERT_EQ(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    ASSERT_EQ(records.size(), 2u);
    const CombatEvent& hit = records[0];
    const CombatEvent& damage = records[1];
    EXPECT_EQ(hit.event_type, CombatEvent::HIT_ACCEPTED);
    EXPECT_EQ(hit.source.get(), hero());
    EXPECT_EQ(hit.target.get(), boss());
    EXPECT_EQ(hit.attack_name, "player_jab");
    EXPECT_EQ(hit.amount, 0);
    EXPECT_EQ(hit.health_after, 7);
    EXPECT_EQ(hit.knockback, Vector2());
    EXPECT_TRUE(core.contains_point(hit.contact_point)) << hit.contact_point.x << "," << hit.contact_point.y;
    EXPECT_EQ(hit.attack_shape_id, "boss_player_attack");
    EXPECT_EQ(hit.hurtbox_id, "bogroot_exposed_core");
    EXPECT_EQ(hit.cue_id, hero()->current_attack ? hero()->current_attack->hit_sfx_id : "sfx_attack_hit");
    EXPECT_EQ(damage.event_type, CombatEvent::DAMAGE_APPLIED);
    EXPECT_EQ(damage.source.get(), hero());
    EXPECT_EQ(damage.target.get(), boss());
    EXPECT_EQ(damage.attack_name, "player_jab");
    EXPECT_EQ(damage.attack_cycle_id, hit.attack_cycle_id);
    EXPECT_EQ(damage.amount, 1);
    EXPECT_EQ(damage.health_after, 7);
    EXPECT_EQ(damage.contact_point, Vector2());
    EXPECT_TRUE(damage.attack_shape_id.empty() && damage.hurtbox_id.empty() && damage.cue_id.empty());
    EXPECT_EQ(damage.hit_stop_seconds, 0.0);
    auto* bar = d02->get_hud()->part<Label>("CombatHUD/BossBar/Label");
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->text().find("7 / 8"), std::string::npos) << bar->text();

    jab(strike_x);
    ASSERT_EQ(boss()->health, 6);
    EXPECT_EQ(records.size(), 4u);
    EXPECT_NE(bar->text().find("6 / 8"), std::string::npos) << bar->text();
    ASSERT_EQ(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    guard_plays.clear();
    std::string guarded_in;
    boss()->guarded_player_attack.connect(&listener, [&](const std::string&, int) { guarded_in = boss()->state; });
    jab(strike_x);
    EXPECT_EQ(guarded_in, BogrootMatriarch::STATE_CORE_EXPOSED);  // the core itself, not the closed guard
    EXPECT_EQ(boss()->health, 6);
    EXPECT_EQ(records.size(), 4u);
    EXPECT_FALSE(guard_plays.empty());
}

// During an exposure a jab that falls short of the core but reaches the guarded body gets the guard
// cue once for its attack cycle, however many ticks its window overlaps the body.
TEST_F(SoundedBossFight, ACoreWhiffOverTheGuardedBodySoundsOncePerAttackCycle) {
    start_sounded_fight();
    wait_for_core();
    ASSERT_EQ(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    const Rect2 core = boss()->get_exposed_core_rect();
    const Rect2 guard = boss()->get_guarded_region_rect();
    // A ducked jab passes under the core into the body below it.
    const float whiff_x = core.left() - 30.0f;
    int overlapping_ticks = 0;
    bool started = false;
    input().inject("duck", true, 1.0);
    for (int t = 0; t < 90 && !(started && !hero()->is_attack_active()); ++t) {
        put_hero(whiff_x);
        hero()->facing_right = true;
        input().inject("attack", !started && t % 8 == 0, 1.0);
        tick();
        clock->advance_msec(17);
        started = started || hero()->is_attack_active();
        if (hero()->is_attack_active() && hero()->get_attack_swept_rect().overlaps(guard)) ++overlapping_ticks;
        listen_for_guard_cues();
    }
    input().inject("duck", false, 0.0);
    ASSERT_EQ(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    ASSERT_GE(overlapping_ticks, 6) << "the swing must overlap the body over more than one cue cooldown";
    EXPECT_EQ(boss()->health, 8);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(guard_plays.size(), 1u);
}

// The defeat cue sounds before the music hears of the defeat; the completion shows its banner and
// reports the stage.
TEST_F(SoundedBossFight, TheDefeatCueComesBeforeTheMusicRequestAndTheExitShowsTheScore) {
    start_sounded_fight();
    wait_for_core();
    ASSERT_EQ(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    boss()->health = 1;
    const int start_score = d02->score;
    int music_requests = 0;
    bool cue_before_music = false;
    bus->boss_defeated_music_requested.connect(&listener, [&] {
        ++music_requests;
        cue_before_music = sounding("sfx_boss_defeat");
    });
    jab(boss()->get_exposed_core_rect().left() - 40.0f);
    ASSERT_EQ(boss()->health, 0);
    EXPECT_EQ(music_requests, 1);
    EXPECT_TRUE(cue_before_music);
    tick(int(1.8 * 60));
    const int final_score = start_score + 1500 + 200;
    EXPECT_EQ(d02->score, final_score);
    EXPECT_NE(std::find(log.begin(), log.end(), strf("stage_completed swamp_walk_02 %d", final_score)), log.end());
    auto* lifecycle = dynamic_cast<StageLifecycle*>(d02->child("StageLifecycle"));
    ASSERT_NE(lifecycle, nullptr);
    EXPECT_EQ(lifecycle->banner_title()->text(), "STAGE COMPLETE");
    EXPECT_EQ(lifecycle->banner_detail()->text(), strf("SCORE %03d", final_score));
}

TEST_F(BossFight, AStrikeOnTheClosedGuardSendsNoRecordAndTakesNoHealth) {
    start_fight();
    hero()->invulnerability_remaining = 1000.0;
    tick(30);
    ASSERT_NE(boss()->state, BogrootMatriarch::STATE_CORE_EXPOSED);
    int guarded = 0;
    boss()->guarded_player_attack.connect(&listener, [&](const std::string&, int) { ++guarded; });
    const Rect2 guard = boss()->get_guarded_region_rect();
    for (float x = guard.left() - 100.0f; x < guard.left(); x += 6.0f) {
        if (boss()->state == BogrootMatriarch::STATE_CORE_EXPOSED) break;
        put_hero(x);
        hero()->facing_right = true;
        input().inject("attack", true, 1.0);
        tick();
        input().inject("attack", false, 0.0);
        tick(25);
    }
    EXPECT_GE(guarded, 1);  // the swings did reach the guard
    EXPECT_EQ(boss()->health, 8);
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const CombatEvent& e) { return e.event_type == CombatEvent::HIT_ACCEPTED; }),
              0);
}

TEST_F(BossFight, ABossLifeWithLivesLeftRetriesTheFightWithANewBoss) {
    start_fight();
    hero()->health = 1;
    boss_log.clear();
    boss()->player_damage_requested.emit("root_sweep", 1, 48.0);
    ASSERT_EQ(d02->lives, 2);
    EXPECT_TRUE(boss()->is_halted());
    tick(60);
    EXPECT_EQ(hero()->position(), Vector2(5040, 704));
    EXPECT_EQ(hero()->health, 5);
    EXPECT_DOUBLE_EQ(hero()->invulnerability_remaining, 2.0);
    EXPECT_EQ(d02->get_boss(), nullptr);
    EXPECT_NE(std::find(boss_log.begin(), boss_log.end(), "boss_music_pressure_requested 0"), boss_log.end());
    EXPECT_TRUE(hero()->is_controls_locked());
    tick(44);
    EXPECT_EQ(d02->get_boss(), nullptr);
    EXPECT_TRUE(hero()->is_controls_locked());
    tick();  // 0.75 s
    ASSERT_NE(d02->get_boss(), nullptr);
    EXPECT_FALSE(hero()->is_controls_locked());
    EXPECT_EQ(boss()->health, 8);
    EXPECT_EQ(boss()->phase, 1);
    EXPECT_TRUE(d02->get_hud()->is_boss_requested());
    EXPECT_EQ(std::count(boss_log.begin(), boss_log.end(), "boss_music_pressure_requested 1"), 1);
    EXPECT_EQ(std::count_if(boss_log.begin(), boss_log.end(),
                            [](const std::string& l) { return l.rfind("checkpoint_activated", 0) == 0; }),
              0);
}

TEST_F(BossFight, ARunStartDuringTheFightFreesTheBossAndHidesItsBar) {
    start_fight();
    ASSERT_TRUE(d02->get_hud()->is_boss_requested());
    bus->restart_requested.emit();
    EXPECT_EQ(d02->get_boss(), nullptr);
    EXPECT_FALSE(d02->get_hud()->is_boss_requested());
    EXPECT_FALSE(stage->is_camera_target_x_overridden());
    EXPECT_FALSE(stage->are_arena_planes_active());
}

TEST_F(BossFight, TheLastLifeReleasesTheArenaBeforeTheGameOverAndTheHaltedBossStays) {
    flow_lives_one = true;
    start_fight();
    hero()->health = 1;
    boss()->player_damage_requested.emit("root_sweep", 1, 48.0);
    ASSERT_EQ(d02->lives, 0);
    boss_log.clear();
    bus->run_state_changed.connect(&listener, [this](const std::string& s) { boss_log.push_back("run_state_changed " + s); });
    tick(60);
    EXPECT_EQ(d02->run_state, StageDirector::RUN_GAME_OVER);
    // The music hears the fight is over before the game over.
    EXPECT_EQ(boss_log, (std::vector<std::string>{"boss_music_pressure_requested 0", "run_state_changed game_over"}));
    EXPECT_FALSE(stage->are_arena_planes_active());
    EXPECT_FALSE(stage->is_camera_lock_active());
    EXPECT_FALSE(stage->is_camera_target_x_overridden());
    EXPECT_NE(std::find(boss_log.begin(), boss_log.end(), "boss_music_pressure_requested 0"), boss_log.end());
    ASSERT_NE(d02->get_boss(), nullptr);
    EXPECT_TRUE(boss()->is_halted());
}

}  // namespace
}  // namespace kel::test
