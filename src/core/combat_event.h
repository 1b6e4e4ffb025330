#pragma once
// CombatEvent: the plain record of one combat occurrence, carried by StageBus.combat_event.
// Source and target are weak handles: a node freed since the record was built reads as none.
#include <string>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/math/vector2.h"

namespace kel {

class CombatEvent {
public:
    enum Type : int {
        ATTACK_STARTED = 0,     // an attack's active window opened
        HIT_ACCEPTED = 1,       // a hit or body contact was accepted by its target
        DAMAGE_APPLIED = 2,     // the damage of that hit was applied
        KNOCKBACK_APPLIED = 3,  // the knockback of that hit was applied
        ENEMY_DEFEATED = 4,     // an enemy's defeat was counted
    };

    explicit CombatEvent(Type event_type, Handle<Node> source = {}, Handle<Node> target = {},
                         std::string attack_name = {}, int attack_cycle_id = 0, int amount = 0,
                         int health_after = 0, Vector2 knockback = {}, int score = 0,
                         Vector2 contact_point = {}, std::string attack_shape_id = {},
                         std::string hurtbox_id = {}, double hit_stop_seconds = 0.0,
                         std::string camera_impulse_id = {}, std::string contact_marker_id = {},
                         std::string cue_id = {});

    // "ATTACK_STARTED", ... ("UNKNOWN" for a value outside the enumeration).
    static const char* type_name(Type type);

    // The record as a dictionary in field order, for the bus trace: nodes as their tree path (nil
    // once freed), vectors as [x, y].
    Dict to_dict() const;

    Type event_type;
    Handle<Node> source;      // the attacker or contact source
    Handle<Node> target;      // the one attacked or hit
    std::string attack_name;  // attack id, contact id of a body contact, or cause of a defeat
    int attack_cycle_id;      // attacker's cycle id; for body contacts the director's counter
    int amount;               // damage (DAMAGE_APPLIED)
    int health_after;         // target's health after the hit; attacker's own on ATTACK_STARTED
    Vector2 knockback;        // horizontal, signed by direction (KNOCKBACK_APPLIED)
    int score;                // points of the defeated enemy (ENEMY_DEFEATED)
    Vector2 contact_point;    // world point of contact (HIT_ACCEPTED)
    std::string attack_shape_id;
    std::string hurtbox_id;
    double hit_stop_seconds;
    std::string camera_impulse_id;  // non-empty asks for a camera impulse
    std::string contact_marker_id;
    std::string cue_id;  // swing cue on ATTACK_STARTED, hit cue on HIT_ACCEPTED
};

}  // namespace kel
