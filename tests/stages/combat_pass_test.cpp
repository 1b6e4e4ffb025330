// The combat pass on the packaged stage-01 scene, in the mixed wave (hound, grunt, hound). The steps
// are called one by one with the actors posed by hand (the tree is not stepped), except where a test
// plays real ticks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/combat_sfx_manager.h"
#include "content/attack_definition.h"
#include "content/contact_damage_profile.h"
#include "content/difficulty_profile.h"
#include "content/traversal_obstacle_definition.h"
#include "core/combat_event.h"
#include "engine/audio/audio_stream_player.h"
#include "director_world.h"

namespace kel::test {
namespace {

constexpr double TICK = SceneTree::TICK_SECONDS;
constexpr float GROUND = 704;

// A hero attack with one wide shape 0..120 px ahead of the root, 70 px above it to 10 px below,
// with two active windows back to back.
std::shared_ptr<AttackDefinition> wide_attack(bool dedupe, bool one_hit, bool block, float top = -70,
                                              float bottom = 10) {
    auto shape = std::make_shared<AttackShape>();
    shape->shape_id = "wide_fist";
    shape->center_samples = {{0.0f, 60.0f, (top + bottom) / 2}};
    shape->half_extents_samples = {{0.0f, 60.0f, (bottom - top) / 2}};
    auto policy = std::make_shared<ContactPolicy>();
    policy->block_through_movement_bodies = block;
    auto a = std::make_shared<AttackDefinition>();
    a->attack_id = "wide_jab";
    a->total_seconds = 0.5;
    a->contact_policy = policy;
    a->per_target_hit_dedupe = dedupe;
    a->hit_stop_seconds = 0.04;
    a->camera_impulse_id = "jab_kick";
    a->contact_marker_id = "contact_wide";
    a->hit_sfx_id = "sfx_attack_hit";
    for (double start : {0.1, 0.2}) {
        auto w = std::make_shared<AttackWindow>();
        w->start_seconds = start;
        w->end_seconds = start + 0.1;
        w->damage = 1;
        w->knockback = {16, 0};
        w->one_hit_per_target = one_hit;
        w->shapes = {shape};
        a->active_windows.push_back(w);
    }
    return a;
}

struct CombatWorld : DirectorWorld {
    std::vector<CombatEvent> events;
    EnemyActor* hound_a = nullptr;
    EnemyActor* grunt = nullptr;
    EnemyActor* hound_b = nullptr;

    // Stage 01 with the mixed wave started and all three spawned; the hero stands at x.
    void open_wave(float hero_x = 3440) {
        open_stage();
        put_hero(3440);
        director->_start_encounter(1);
        director->_advance_pending_spawns(1.0);
        ASSERT_EQ(director->live_enemies().size(), 3u);
        hound_a = director->live_enemies()[0];
        grunt = director->live_enemies()[1];
        hound_b = director->live_enemies()[2];
        put_hero(hero_x);
        bus->combat_event.connect(&listener, [this](const CombatEvent& e) { events.push_back(e); });
    }
    // Poses an enemy on the ground, facing the hero, in a state.
    void pose(EnemyActor* e, float x, const char* state = EnemyActor::STATE_MOVE, int health = 9) {
        e->set_position({x, GROUND});
        e->facing_right = hero()->position().x >= x;
        e->state = state;
        e->health = health;
    }
    // The hero mid-attack at the attack clock's elapsed time.
    void attack(std::shared_ptr<const AttackDefinition> a, double elapsed, bool right = true, int cycle = 1) {
        PlayerController* h = hero();
        h->current_attack = std::move(a);
        h->state = PlayerController::STATE_JAB;
        h->attack_elapsed = elapsed;
        h->attack_facing_right = h->facing_right = right;
        h->attack_cycle_id = cycle;
        h->previous_attack_rect = Rect2();
    }
    // The enemies the hero hit (HIT_ACCEPTED records) since index from, in order.
    std::vector<EnemyActor*> hit_targets(size_t from = 0) const {
        std::vector<EnemyActor*> out;
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].event_type == CombatEvent::HIT_ACCEPTED && events[i].source.get() == hero())
                out.push_back(dynamic_cast<EnemyActor*>(events[i].target.get()));
        return out;
    }
    // The enemy mid-swing, its first window open, facing the hero.
    void swing(EnemyActor* e, int cycle = 1) {
        e->state = EnemyActor::STATE_ATTACK_ACTIVE;
        e->attack_elapsed = e->definition->attack_definition->active_windows.front()->start_seconds + 0.01;
        e->attack_facing_right = e->facing_right;
        e->attack_cycle_id = cycle;
        e->previous_attack_rect = Rect2();
        e->_attack_hit_consumed = false;
    }
    // Lets the hero take damage again.
    void hero_ready() {
        hero()->invulnerability_remaining = 0.0;
        hero()->damage_cooldown_remaining = 0.0;
        hero()->state = PlayerController::STATE_IDLE;
    }
};

using CombatPass = CombatWorld;

// The fields every record of a hit or a defeat fills.
void expect_record(const CombatEvent& e, CombatEvent::Type type, Node* source, Node* target, const std::string& name,
                   int cycle, int amount, int health_after, Vector2 knockback = {}) {
    SCOPED_TRACE(CombatEvent::type_name(type));
    EXPECT_EQ(e.event_type, type);
    EXPECT_EQ(e.source.get(), source);
    EXPECT_EQ(e.target.get(), target);
    EXPECT_EQ(e.attack_name, name);
    EXPECT_EQ(e.attack_cycle_id, cycle);
    EXPECT_EQ(e.amount, amount);
    EXPECT_EQ(e.health_after, health_after);
    EXPECT_EQ(e.knockback, knockback);
}

// ---------------------------------------------------------------------------------------------
// The hero's attack

TEST_F(CombatPass, AnAttackHitsEachEnemyOncePerCycleAcrossItsWindowsUnlessBothDedupeFlagsAreOff) {
    open_wave(3500);
    // Knockback moves them: they are lined up again before every tick.
    auto line_up = [this] {
        for (auto [e, x] : {std::pair{hound_a, 3540.0f}, {grunt, 3580.0f}, {hound_b, 3620.0f}}) pose(e, x);
    };
    struct Case {
        bool dedupe, one_hit;
        int second_window_hits;
    };
    for (const Case c : {Case{true, true, 0}, Case{true, false, 0}, Case{false, true, 0}, Case{false, false, 3}}) {
        events.clear();
        line_up();
        const auto a = wide_attack(c.dedupe, c.one_hit, false);
        attack(a, 0.15, true, 10 + int(events.size()) + (c.dedupe ? 1 : 0) + (c.one_hit ? 2 : 0));
        director->_resolve_player_attack();
        EXPECT_EQ(hit_targets(), (std::vector<EnemyActor*>{hound_a, grunt, hound_b})) << "nearest first";
        const size_t first = events.size();
        hero()->attack_elapsed = 0.16;
        line_up();
        director->_resolve_player_attack();  // a second tick of the same window
        hero()->attack_elapsed = 0.25;
        line_up();
        director->_resolve_player_attack();  // the second window
        EXPECT_EQ(hit_targets(first).size(), size_t(c.second_window_hits * 2)) << c.dedupe << c.one_hit;
    }
    // A new cycle empties the hit set.
    events.clear();
    line_up();
    attack(wide_attack(true, true, false), 0.15, true, 99);
    director->_resolve_player_attack();
    EXPECT_EQ(hit_targets().size(), 3u);
}

TEST_F(CombatPass, AHitIsReportedAsThreeRecordsAndACountedDefeatAsAFourth) {
    open_wave(3700);
    pose(hound_a, 3650, EnemyActor::STATE_MOVE, 2);
    pose(grunt, 3300);
    pose(hound_b, 3320);
    attack(wide_attack(true, true, true), 0.15, false, 7);
    director->_resolve_player_attack();
    ASSERT_EQ(events.size(), 3u);
    const CombatEvent& hit = events[0];
    expect_record(hit, CombatEvent::HIT_ACCEPTED, hero(), hound_a, "wide_jab", 7, 0, 1);
    EXPECT_EQ(hit.attack_shape_id, "wide_fist");
    EXPECT_TRUE(hit.hurtbox_id == "hound_head" || hit.hurtbox_id == "hound_flank") << hit.hurtbox_id;
    EXPECT_DOUBLE_EQ(hit.hit_stop_seconds, 0.04);
    EXPECT_EQ(hit.camera_impulse_id, "jab_kick");
    EXPECT_EQ(hit.contact_marker_id, "contact_wide");
    EXPECT_EQ(hit.cue_id, "sfx_attack_hit");
    EXPECT_NE(hit.contact_point, Vector2());
    expect_record(events[1], CombatEvent::DAMAGE_APPLIED, hero(), hound_a, "wide_jab", 7, 1, 1);
    EXPECT_EQ(events[1].attack_shape_id, "");
    EXPECT_EQ(events[1].cue_id, "");
    // The attack faces left.
    expect_record(events[2], CombatEvent::KNOCKBACK_APPLIED, hero(), hound_a, "wide_jab", 7, 0, 1, {-16, 0});

    // The second hit defeats it: a fourth record with the enemy's points, which the director awards.
    events.clear();
    hound_a->state = EnemyActor::STATE_MOVE;
    attack(wide_attack(true, true, true), 0.15, false, 8);
    director->_resolve_player_attack();
    ASSERT_EQ(events.size(), 4u);
    expect_record(events[3], CombatEvent::ENEMY_DEFEATED, hero(), hound_a, "wide_jab", 8, 0, 0);
    EXPECT_EQ(events[3].score, 100);
    EXPECT_EQ(director->counted_defeats, 1);
    EXPECT_EQ(director->score, 100);
    // A defeated enemy refuses further hits and is never counted twice.
    events.clear();
    attack(wide_attack(true, true, true), 0.15, false, 9);
    director->_resolve_player_attack();
    EXPECT_TRUE(events.empty());
}

TEST_F(CombatPass, TheNearestBodyOnTheBroadPathShieldsEveryoneBehindIt) {
    open_wave(3500);
    struct Case {
        const char* what;
        bool block;
        bool first_defeated;
        bool first_already_hit;
        bool shape_misses_hounds;  // the shape passes over the hounds' hurt regions, not their bodies
        std::vector<int> hit;      // 0 hound a, 1 grunt, 2 hound b
    };
    const std::vector<Case> cases = {
        {"no blocking: every enemy touched", false, false, false, false, {0, 1, 2}},
        {"blocking: the nearest takes it", true, false, false, false, {0}},
        {"hit earlier in the cycle still shields", true, false, true, false, {}},
        {"missed but on the path still shields", true, false, false, true, {}},
        {"defeated refuses and shields nothing", true, true, false, false, {1}},
    };
    for (const Case& c : cases) {
        pose(hound_a, 3540, c.first_defeated ? EnemyActor::STATE_DEFEAT : EnemyActor::STATE_MOVE, c.first_defeated ? 0 : 9);
        hound_a->_defeat_emitted = c.first_defeated;
        pose(grunt, 3580);
        pose(hound_b, 3620);
        events.clear();
        const auto a = c.shape_misses_hounds ? wide_attack(true, true, c.block, -45, -36) : wide_attack(true, true, c.block);
        static int cycle = 100;
        attack(a, 0.15, true, ++cycle);
        if (c.first_already_hit) {
            director->_resolve_player_attack();
            ASSERT_EQ(hit_targets().size(), 1u) << c.what;
            hero()->attack_elapsed = 0.25;
        }
        events.clear();
        director->_resolve_player_attack();
        std::vector<EnemyActor*> expected;
        for (int i : c.hit) expected.push_back(std::vector<EnemyActor*>{hound_a, grunt, hound_b}[size_t(i)]);
        EXPECT_EQ(hit_targets(), expected) << c.what;
    }
}

TEST_F(CombatPass, AnObstacleBetweenOrAnEnemyOutsideTheArenaStopsTheWalk) {
    open_wave(3500);
    // Outside the arena pair (3280, 4240): the nearest target stops the walk, so nobody is hit.
    put_hero(4160);
    pose(hound_a, 4245);
    pose(grunt, 3300);
    pose(hound_b, 3320);
    attack(wide_attack(true, true, false), 0.15, true, 1);
    director->_resolve_player_attack();
    EXPECT_TRUE(hit_targets().empty());
    // Nor does the walk go on past it to an enemy inside (the hero left of the pair).
    put_hero(3250);
    pose(hound_a, 3270);
    pose(grunt, 3320);
    attack(wide_attack(true, true, false), 0.15, true, 2);
    director->_resolve_player_attack();
    EXPECT_TRUE(hit_targets().empty());
    put_hero(4160);
    pose(grunt, 3300);
    pose(hound_a, 4240);  // on the pair itself is inside
    attack(wide_attack(true, true, false), 0.15, true, 3);
    director->_resolve_player_attack();
    EXPECT_EQ(hit_targets(), std::vector<EnemyActor*>{hound_a});

    // A traversal obstacle between the hero and the nearest enemy stops the whole attack, with an
    // arena that holds both.
    const auto& obstacle = *stage->definition_res->traversal_obstacles.front();
    const float ox = float(obstacle.collision_center.x);
    director->arena_override = Vector2(ox - 400, ox + 400);
    put_hero(ox - 70);
    pose(hound_a, ox + 40);
    pose(grunt, ox - 30);  // the nearest, this side of the obstacle (ox - 24 .. ox + 24): hit, then the walk stops
    events.clear();
    attack(wide_attack(true, true, false), 0.15, true, 4);
    EXPECT_TRUE(director->is_attack_path_blocked_by_obstacle(hound_a));
    EXPECT_FALSE(director->is_attack_path_blocked_by_obstacle(grunt));
    director->_resolve_player_attack();
    EXPECT_EQ(hit_targets(), std::vector<EnemyActor*>{grunt});
}

TEST_F(CombatPass, TargetsAtTheHerosXCountWhicheverWayItFacesAndEqualDistancesKeepSpawnOrder) {
    open_wave(3600);
    pose(hound_a, 3650);
    pose(grunt, 3600);
    pose(hound_b, 3550);
    auto ids = [](const std::vector<Handle<EnemyActor>>& hs) {
        std::vector<EnemyActor*> out;
        for (const auto& h : hs) out.push_back(h.get());
        return out;
    };
    EXPECT_EQ(ids(director->_enemies_in_attack_order(3600, true)), (std::vector<EnemyActor*>{grunt, hound_a}));
    EXPECT_EQ(ids(director->_enemies_in_attack_order(3600, false)), (std::vector<EnemyActor*>{grunt, hound_b}));
    pose(hound_b, 3650);
    EXPECT_EQ(ids(director->_enemies_in_attack_order(3600, true)), (std::vector<EnemyActor*>{grunt, hound_a, hound_b}));
}

// ---------------------------------------------------------------------------------------------
// Attack slots

TEST_F(CombatPass, AtLimitOneAHolderKeepsTheSlotAndTheOldestCandidateTakesItTheTickTheHolderLeaves) {
    open_wave(3600);
    ASSERT_EQ(stage->difficulty_profile->simultaneous_attack_limit, 1);
    pose(grunt, 3600, EnemyActor::STATE_TELL);  // holder, at the hero's x: right side
    pose(hound_a, 3520);                         // 80 px left: in the hounds' queue band
    pose(hound_b, 3680);                         // 80 px right
    hound_a->attack_queue_eligible = hound_b->attack_queue_eligible = true;
    hound_a->attack_queue_age_seconds = 0.2;
    hound_b->attack_queue_age_seconds = 3.0;  // queued much longer, though spawned later
    for (int i = 0; i < 30; ++i) {
        director->_assign_attack_slots(TICK);
        ASSERT_TRUE(grunt->attack_slot_granted);
        ASSERT_FALSE(hound_a->attack_slot_granted);
        ASSERT_FALSE(hound_b->attack_slot_granted);
    }
    EXPECT_EQ(grunt->attack_slot_side, 1);
    grunt->state = EnemyActor::STATE_COOLDOWN;
    director->_assign_attack_slots(TICK);
    EXPECT_FALSE(grunt->attack_slot_granted);
    EXPECT_TRUE(hound_b->attack_slot_granted);
    EXPECT_EQ(hound_b->attack_slot_side, 1);
    EXPECT_FALSE(hound_a->attack_slot_granted);
}

TEST_F(CombatPass, AtLimitTwoOnlyOneNewSlotGoesToEachSideAndTheHeroXCountsAsRight) {
    open_wave(3600);
    auto two = std::make_shared<DifficultyProfile>(*stage->difficulty_profile);
    two->simultaneous_attack_limit = 2;
    stage->difficulty_profile = two;
    pose(grunt, 3300, EnemyActor::STATE_IDLE);
    // Side by side on one root (neither obstructs the other), queued equally long: spawn order decides.
    pose(hound_a, 3680);
    pose(hound_b, 3680);
    hound_a->attack_queue_eligible = hound_b->attack_queue_eligible = true;
    hound_a->attack_queue_age_seconds = hound_b->attack_queue_age_seconds = 1.0;
    director->_assign_attack_slots(TICK);
    EXPECT_TRUE(hound_a->attack_slot_granted);
    EXPECT_FALSE(hound_b->attack_slot_granted);
    // One on each side: both get one.
    pose(hound_b, 3520);
    director->_assign_attack_slots(TICK);
    EXPECT_TRUE(hound_a->attack_slot_granted);
    EXPECT_TRUE(hound_b->attack_slot_granted);
    EXPECT_EQ(hound_b->attack_slot_side, -1);
    // A holder at the hero's own x holds the right side.
    pose(grunt, 3600, EnemyActor::STATE_RECOVERY);
    pose(hound_a, 3680, EnemyActor::STATE_TELL);
    hound_a->attack_slot_granted = false;
    pose(hound_b, 3700);
    director->_assign_attack_slots(TICK);
    EXPECT_EQ(grunt->attack_slot_side, 1);
    EXPECT_EQ(hound_a->attack_slot_side, 1);
    EXPECT_FALSE(hound_b->attack_slot_granted);
}

TEST_F(CombatPass, AnObstructedQueuedEnemyDropsToMoveAndLosesItsSlotThatTick) {
    open_wave(3600);
    pose(hound_b, 3690, EnemyActor::STATE_QUEUED);
    hound_b->attack_queue_eligible = true;
    hound_b->attack_slot_granted = true;
    hound_b->attack_slot_side = 1;
    pose(hound_a, 3300);
    pose(grunt, 3640, EnemyActor::STATE_IDLE);  // between the queued hound and the hero
    EXPECT_EQ(director->_enemy_queue_obstruction_reason(hound_b), StageDirector::ALLY_BODY_OBSTRUCTION);
    director->_assign_attack_slots(TICK);
    EXPECT_EQ(hound_b->state, EnemyActor::STATE_MOVE);
    EXPECT_FALSE(hound_b->attack_slot_granted);
    EXPECT_EQ(hound_b->attack_queue_exit_reason, StageDirector::ALLY_BODY_OBSTRUCTION);
    // A defeated one in between obstructs nothing; a root on the hero's x is no obstruction either.
    grunt->state = EnemyActor::STATE_DEFEAT;
    EXPECT_EQ(director->_enemy_queue_obstruction_reason(hound_b), "");
    grunt->state = EnemyActor::STATE_IDLE;
    grunt->set_position({3600, GROUND});
    EXPECT_EQ(director->_enemy_queue_obstruction_reason(hound_b), "");
}

// ---------------------------------------------------------------------------------------------
// Enemy attacks and body contacts

TEST_F(CombatPass, ASwingMeetingAnInvulnerableHeroIsNotSpentAndItsBodyThenWaitsForCooldownAndClearance) {
    open_wave(3640);
    pose(grunt, 3600);
    pose(hound_a, 3300);
    pose(hound_b, 3320);
    swing(grunt, 4);
    hero()->invulnerability_remaining = 1.0;
    director->_resolve_enemy_attacks();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(grunt->_attack_hit_consumed);

    hero_ready();
    grunt->attack_elapsed += 0.05;  // later in the same window
    director->_resolve_enemy_attacks();
    ASSERT_EQ(events.size(), 3u);
    expect_record(events[0], CombatEvent::HIT_ACCEPTED, grunt, hero(), "mire_grunt_club", 4, 0, 4);
    EXPECT_EQ(events[0].cue_id, "sfx_attack_hit");
    expect_record(events[1], CombatEvent::DAMAGE_APPLIED, grunt, hero(), "mire_grunt_club", 4, 1, 4);
    expect_record(events[2], CombatEvent::KNOCKBACK_APPLIED, grunt, hero(), "mire_grunt_club", 4, 0, 4, {24, 0});
    EXPECT_TRUE(grunt->_attack_hit_consumed);
    hero_ready();
    director->_resolve_enemy_attacks();  // spent: once per cycle
    EXPECT_EQ(events.size(), 3u);

    // Its body touches the hero, but cannot hurt until its 0.8-s cooldown has run and it has been
    // 8 px clear; the hero is ready to take damage throughout.
    grunt->state = EnemyActor::STATE_MOVE;
    for (int i = 0; i < 120; ++i) {
        hero_ready();
        director->_resolve_enemy_body_contacts(TICK);
    }
    EXPECT_EQ(events.size(), 3u);
    grunt->set_position({3600 - 8, GROUND});  // hero body left 3618, grunt body right 3611: 7 px
    director->_resolve_enemy_body_contacts(TICK);
    grunt->set_position({3600, GROUND});
    director->_resolve_enemy_body_contacts(TICK);
    EXPECT_EQ(events.size(), 3u);
    grunt->set_position({3600 - 9, GROUND});  // 8 px clear: re-armed
    director->_resolve_enemy_body_contacts(TICK);
    grunt->set_position({3600, GROUND});
    director->_resolve_enemy_body_contacts(TICK);
    ASSERT_EQ(events.size(), 6u);
    const CombatEvent& touch = events[3];
    expect_record(touch, CombatEvent::HIT_ACCEPTED, grunt, hero(), "mire_grunt_body", 1, 0, 3);
    EXPECT_EQ(touch.attack_shape_id, "mire_grunt_body");
    EXPECT_EQ(touch.hurtbox_id, "player_movement_body");
    EXPECT_EQ(touch.contact_marker_id, "mire_grunt_body");
    EXPECT_EQ(touch.camera_impulse_id, "body_contact");
    EXPECT_DOUBLE_EQ(touch.hit_stop_seconds, 0.035);
    EXPECT_EQ(touch.cue_id, "");
    // The hero's centre clamped into the grunt's body (right edge 3619).
    EXPECT_EQ(touch.contact_point, Vector2(3619, hero()->get_body_rect().center().y));
    expect_record(events[4], CombatEvent::DAMAGE_APPLIED, grunt, hero(), "mire_grunt_body", 1, 1, 3);
    expect_record(events[5], CombatEvent::KNOCKBACK_APPLIED, grunt, hero(), "mire_grunt_body", 1, 0, 3, {24, 0});
}

TEST_F(CombatPass, AnAllyOnTheSwingsPathShieldsTheHeroAndTheArenaPairHoldsSwings) {
    open_wave(3640);
    pose(hound_a, 3300);
    pose(grunt, 3600);
    pose(hound_b, 3615);  // between the grunt and the hero, under its club
    swing(grunt);
    hero_ready();
    director->_resolve_enemy_attacks();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(grunt->_attack_hit_consumed);
    pose(hound_b, 3300);
    director->arena_override = Vector2(3610, 4240);  // the grunt's root outside the pair
    director->_resolve_enemy_attacks();
    EXPECT_TRUE(events.empty());
    director->arena_override.reset();
    director->_resolve_enemy_attacks();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(CombatPass, ABodyContactOnAnInvulnerableHeroIsLostUntilTheEnemyMovesApart) {
    open_wave(3640);
    pose(hound_a, 3300);
    pose(hound_b, 3320);
    pose(grunt, 3600);
    hero()->invulnerability_remaining = 0.5;
    director->_resolve_enemy_body_contacts(TICK);
    EXPECT_EQ(director->body_contact_cycle_id(), 0);  // never delivered
    for (int i = 0; i < 90; ++i) {
        hero_ready();
        director->_resolve_enemy_body_contacts(TICK);
    }
    EXPECT_TRUE(events.empty());
    grunt->set_position({3580, GROUND});
    director->_resolve_enemy_body_contacts(TICK);
    grunt->set_position({3600, GROUND});
    director->_resolve_enemy_body_contacts(TICK);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(director->body_contact_cycle_id(), 1);
}

TEST_F(CombatPass, ABodyContactAtTheHerosXKnocksTheHeroTheWayTheEnemyFaces) {
    for (bool facing_right : {true, false}) {
        SCOPED_TRACE(facing_right);
        open_wave(3640);
        pose(hound_a, 3300);
        pose(hound_b, 3320);
        pose(grunt, 3640);
        grunt->facing_right = facing_right;
        hero_ready();
        director->_resolve_enemy_body_contacts(TICK);
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[2].knockback, Vector2(facing_right ? 24.0f : -24.0f, 0.0f));
        TearDown();
        SetUp();
        events.clear();
        log.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Soft separation

TEST_F(CombatPass, SoftSeparationPushesBothEnemiesOfAClosePairApart) {
    open_wave(3640);
    pose(hound_a, 3300);
    pose(hound_b, 3320);
    pose(grunt, 3600);  // too far from both to be pushed
    director->_apply_enemy_soft_separation();
    EXPECT_EQ(hound_a->position().x, 3298.0f);
    EXPECT_EQ(hound_b->position().x, 3322.0f);
    EXPECT_EQ(grunt->position().x, 3600.0f);
}

// ---------------------------------------------------------------------------------------------
// Hit feel

TEST_F(CombatPass, HitStopFollowsItsSwitchButTheCameraImpulseDoesNot) {
    for (bool hit_stop : {true, false}) {
        open_wave(3640);
        tree->service<DevSettings>(DevSettings::SERVICE_NAME)->hit_stop_enabled = hit_stop;
        pose(hound_a, 3300);
        pose(hound_b, 3320);
        pose(grunt, 3600);
        hero_ready();
        director->_resolve_enemy_body_contacts(TICK);
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(hero()->is_hit_stopped(), hit_stop);
        EXPECT_EQ(grunt->is_hit_stopped(), hit_stop);
        tick();  // the builder steps the camera first
        // The kick points from the source toward the target: the grunt stands left of the hero.
        EXPECT_GT(stage->camera_rig().impulse_offset().x, 0.0f) << hit_stop;
        TearDown();
        SetUp();
        events.clear();
        log.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Whole passes

TEST_F(CombatPass, ADefeatThatClearsTheEncounterMidPassLetsThePassFinish) {
    open_wave(3600);
    pose(hound_a, 3640, EnemyActor::STATE_MOVE, 1);
    pose(grunt, 3660, EnemyActor::STATE_MOVE, 1);
    pose(hound_b, 3680, EnemyActor::STATE_MOVE, 1);
    attack(wide_attack(true, true, false), 0.15, true, 5);
    director->_run_combat_pass(TICK);
    EXPECT_EQ(director->active_encounter, nullptr);
    EXPECT_EQ(director->wave_state, StageDirector::WAVE_DORMANT);
    EXPECT_EQ(director->counted_defeats, 3);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const CombatEvent& e) { return e.event_type == CombatEvent::ENEMY_DEFEATED; }),
              3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "encounter_cleared swamp_walk_01__mixed_roles_02 " +
                                                     std::to_string(director->score)),
              1);
    tick(60);  // the defeated enemies free themselves; nothing is left dangling
    EXPECT_TRUE(director->live_enemies().empty());
}

// Two hounds on either side of a hero who stands still (and cannot be hurt), for 20 s of real
// ticks: the one holding the only slot is never pushed out of its commit distance by the other's
// separation, and one that its lunge took inside its band's floor backs out to it, so they bite in
// turn; none stays queued for long without biting, and none turns on the spot.
TEST_F(CombatPass, TwoHoundsFlankingAStandingHeroBiteInTurn) {
    open_wave(3760);
    grunt->apply_jab_damage(grunt->health, 0.0);
    director->_emit_enemy_defeat_if_needed(grunt, hero(), "player_jab", 1);
    pose(hound_a, 3610);
    pose(hound_b, 3910);
    struct Watch {
        EnemyActor* hound;
        bool facing;
        int turns = 0, bites = 0, queued_for = 0, longest_queue = 0;
    };
    std::vector<Watch> watches = {{hound_a, hound_a->facing_right}, {hound_b, hound_b->facing_right}};
    for (int t = 0; t < 1200; ++t) {
        hero()->invulnerability_remaining = 1.0;
        events.clear();
        tick();
        for (Watch& w : watches) {
            for (const CombatEvent& e : events)
                if (e.event_type == CombatEvent::ATTACK_STARTED && e.source.get() == w.hound) ++w.bites;
            w.turns += w.hound->facing_right != w.facing;
            w.facing = w.hound->facing_right;
            w.queued_for = w.hound->state == EnemyActor::STATE_QUEUED ? w.queued_for + 1 : 0;
            w.longest_queue = std::max(w.longest_queue, w.queued_for);
        }
    }
    EXPECT_EQ(hero()->position().x, 3760.0f);
    for (const Watch& w : watches) {
        SCOPED_TRACE(w.hound->name());
        EXPECT_GE(w.bites, 3);
        EXPECT_LE(w.longest_queue, 60) << "ticks queued without committing";
        EXPECT_LE(w.turns, 2);
    }
}

TEST_F(CombatPass, ARealJabInStage01LandsOnTheGruntAndSounds) {
    boot_stage();
    tree->add_service(std::make_unique<CombatSFXManager>());
    open(SCENE);
    stage = dynamic_cast<StageLoader*>(tree->current_scene());
    director = dynamic_cast<DirectorProbe*>(stage->child("StageDirector"));
    auto* sfx = tree->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME);
    ASSERT_NE(sfx, nullptr);
    bus->combat_event.connect(&listener, [this](const CombatEvent& e) { events.push_back(e); });
    put_hero(3440);
    director->_start_encounter(1);
    grunt = director->live_enemies().at(1);
    put_hero(3600);
    tick(20);  // settled on the ground: a landing would hold the press
    // Just clear of the hero's body, so its touch does not hurt the hero first; the hound away.
    grunt->set_position({3656, GROUND});
    director->live_enemies().at(0)->set_position({3300, GROUND});
    auto sounding = [&](const std::string& cue) {
        for (int i = 0; i < sfx->pool_size(); ++i)
            if (sfx->voice(i)->is_playing() && sfx->voice(i)->meta().get(CombatSFXManager::TAG_CUE_ID, Value()).as_text() == cue)
                return true;
        return false;
    };
    input().inject("attack", true);
    tick();
    input().inject("attack", false);
    for (int i = 0; i < 20 && hit_targets().empty(); ++i) tick();
    ASSERT_EQ(hit_targets(), std::vector<EnemyActor*>{grunt});
    EXPECT_EQ(events.back().event_type, CombatEvent::KNOCKBACK_APPLIED);
    EXPECT_EQ(grunt->health, 2);
    EXPECT_TRUE(hero()->is_hit_stopped());
    EXPECT_TRUE(sounding("sfx_attack_hit"));
    // The hit feel of the packaged jab: a camera kick toward the grunt, and the contact marker.
    const CombatEvent& hit = events[events.size() - 3];
    EXPECT_EQ(hit.camera_impulse_id, "jab_impact");
    EXPECT_EQ(hit.contact_marker_id, "contact_jab");
    // The hero draws over the grunt it hits, so the blade shows on it.
    EXPECT_GT(hero()->effective_z_index(), grunt->effective_z_index());
    // Hit stop (0.045 s) freezes the grunt for the three ticks after contact; its tint can only
    // change once a tick runs unfrozen, and the 0.1 s flash starts on a white step of its 1/40 s
    // blink, so the first red shows on the fifth tick after contact.
    std::vector<bool> red, frozen;
    for (int k = 1; k <= 5; ++k) {
        tick();
        frozen.push_back(grunt->sprite->play_speed() == 0.0);
        red.push_back(grunt->sprite->tint() == EnemyActor::FLASH_TINT);
        if (k == 1) {
            EXPECT_GT(stage->camera_rig().impulse_offset().x, 0.0f);
        }
    }
    EXPECT_EQ(frozen, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(red, (std::vector<bool>{false, false, false, false, true}));
}

}  // namespace
}  // namespace kel::test
