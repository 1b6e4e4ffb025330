/*
 * Builds small, valid content objects and turns a thrown contract violation into a string that
 * tests can compare. Smaller builders feed larger ones: a shape goes into a window, a window and a
 * policy into an attack, and attacks into a move catalog or an enemy. Each call allocates new
 * objects, so a test may change what it receives without affecting another test. The defaults
 * agree with one another, and a changed time or distance must be matched in the fields that depend
 * on it.
 */
#pragma once
// Minimal valid content records for tests; each test breaks one thing at a time.
#include <memory>
#include <string>

#include "content/attack_definition.h"
#include "content/contact_only_attack_definition.h"
#include "content/enemy_definition.h"
#include "content/move_catalog.h"
#include "engine/core/contract.h"

namespace kel::test {

// The sentence of the ContractViolation that f throws, or "" when it throws none.
template <class F>
std::string violation_of(F&& f) {
    // Only ContractViolation is caught. Any other exception passes through to the test framework,
    // so an unrelated failure cannot pass for a rule's sentence.
    try {
        f();
    } catch (const ContractViolation& e) {
        return e.what();
    }
    return "";
}

// The center and half extents become one sample each at time 0, so the shape has a single key and
// no motion of its own.
inline std::shared_ptr<AttackShape> make_shape(std::string id = "jab_fist", Vector2 center = {40, -50},
                                               Vector2 half = {20, 10}) {
    auto s = std::make_shared<AttackShape>();
    s->shape_id = std::move(id);
    s->socket_id = "hand_front";
    s->visual_contact_landmark = "fist";
    s->center_samples = {{0.0f, center.x, center.y}};
    s->half_extents_samples = {{0.0f, half.x, half.y}};
    return s;
}

inline std::shared_ptr<AttackWindow> make_window(double start = 0.1, double end = 0.22,
                                                 std::string id = "strike") {
    auto w = std::make_shared<AttackWindow>();
    w->window_id = std::move(id);
    w->start_seconds = start;
    w->end_seconds = end;
    w->shapes = {make_shape()};
    return w;
}

inline std::shared_ptr<ContactPolicy> make_policy(const char* mode = ContactPolicy::MODE_CURRENT_FRAME) {
    auto p = std::make_shared<ContactPolicy>();
    p->mode = mode;
    return p;
}

// A valid 0.42 s attack: startup to 0.1, active to 0.22, one window [0.1, 0.22), 12 px of travel.
inline std::shared_ptr<AttackDefinition> make_attack(std::string id = "player_jab") {
    auto a = std::make_shared<AttackDefinition>();
    a->attack_id = std::move(id);
    a->total_seconds = 0.42;
    a->startup_end_seconds = 0.1;
    a->active_end_seconds = 0.22;
    a->follow_through_end_seconds = 0.22;
    a->facing_lock_until_seconds = 0.22;
    a->buffer_open_seconds = 0.22;
    a->animation_names = {"jab"};
    // The last curve key reaches 12 at 0.22 s, matching forward_displacement and the end of the
    // active phase. Change these together.
    a->root_motion_curve = {{0.0f, 0.0f}, {0.22f, 12.0f}};
    a->forward_displacement = 12.0;
    a->contact_policy = make_policy();
    a->active_windows = {make_window()};
    return a;
}

// No active window is added, since the contact-only rules reject one. The single zero key also
// keeps root motion at nothing.
inline std::shared_ptr<ContactOnlyAttackDefinition> make_contact_only_attack() {
    auto a = std::make_shared<ContactOnlyAttackDefinition>();
    a->attack_id = "spider_body";
    a->input_kind = "enemy";
    a->total_seconds = 1.0;
    a->animation_names = {"push"};
    a->root_motion_curve = {{0.0f, 0.0f}};
    a->contact_policy = make_policy();
    return a;
}

inline std::shared_ptr<HurtRegion> make_region(std::string id = "torso", Vector2 center = {0, -40},
                                               Vector2 half = {16, 30}) {
    auto r = std::make_shared<HurtRegion>();
    r->region_id = std::move(id);
    r->anatomical_landmark = "chest";
    r->center = center;
    r->half_extents = half;
    return r;
}

inline std::shared_ptr<MoveCatalog> make_catalog() {
    auto c = std::make_shared<MoveCatalog>();
    c->catalog_id = "kelvaro_moves";
    // Every key is set to true, even input_buffer_seconds, so none of these values should be read
    // as real tuning.
    for (const char* key :
         {"one_button_contextual", "running_intent", "neutral_intent", "duck_intent", "input_buffer_seconds"})
        c->selection.set(key, true);
    // The three moves differ only in their ids; timing, window and animation are the same.
    c->moves = {make_attack("player_jab"), make_attack("player_tackle"), make_attack("player_duck_jab")};
    return c;
}

// A valid legacy-lifecycle enemy with an enemy attack and one hurt region.
inline std::shared_ptr<EnemyDefinition> make_enemy(std::string id = "mire_grunt") {
    auto e = std::make_shared<EnemyDefinition>();
    e->enemy_id = std::move(id);
    auto attack = make_attack("grunt_swipe");
    // The attack was built for this enemy alone, so turning the player defaults into enemy values
    // here leaves other attacks unchanged.
    attack->input_kind = "enemy";
    attack->buffer_open_seconds = 0.0;
    e->attack_definition = attack;
    e->hurt_regions = {make_region()};
    return e;
}

}  // namespace kel::test
