/*
 * Holds one combat event as sixteen values and turns it into a dictionary of plain values. Source
 * and target are kept as handles and resolved when to_dict runs, so the same event can name a node
 * by path now, by bare name after it leaves the tree, and as nil once it is freed.
 */
#include "core/combat_event.h"

#include <utility>

namespace kel {

// Strings arrive by value and are moved into place, so a temporary is not copied. Neighbouring
// integers such as attack_cycle_id, amount and health_after can be swapped in a call without a
// compile error, so check their order.
CombatEvent::CombatEvent(Type event_type_, Handle<Node> source_, Handle<Node> target_,
                         std::string attack_name_, int attack_cycle_id_, int amount_, int health_after_,
                         Vector2 knockback_, int score_, Vector2 contact_point_, std::string attack_shape_id_,
                         std::string hurtbox_id_, double hit_stop_seconds_, std::string camera_impulse_id_,
                         std::string contact_marker_id_, std::string cue_id_)
    : event_type(event_type_),
      source(source_),
      target(target_),
      attack_name(std::move(attack_name_)),
      attack_cycle_id(attack_cycle_id_),
      amount(amount_),
      health_after(health_after_),
      knockback(knockback_),
      score(score_),
      contact_point(contact_point_),
      attack_shape_id(std::move(attack_shape_id_)),
      hurtbox_id(std::move(hurtbox_id_)),
      hit_stop_seconds(hit_stop_seconds_),
      camera_impulse_id(std::move(camera_impulse_id_)),
      contact_marker_id(std::move(contact_marker_id_)),
      cue_id(std::move(cue_id_)) {}

const char* CombatEvent::type_name(Type type) {
    switch (type) {
        case ATTACK_STARTED:
            return "ATTACK_STARTED";
        case HIT_ACCEPTED:
            return "HIT_ACCEPTED";
        case DAMAGE_APPLIED:
            return "DAMAGE_APPLIED";
        case KNOCKBACK_APPLIED:
            return "KNOCKBACK_APPLIED";
        case ENEMY_DEFEATED:
            return "ENEMY_DEFEATED";
    }
    // Reached by a value outside the five cases, such as an integer cast to Type.
    return "UNKNOWN";
}

namespace {
// A node reads as its tree path (its name when outside a tree), or nil once freed.
Value node_value(const Handle<Node>& h) {
    // The handle is resolved once and tested before use, since an event may outlive its nodes.
    const Node* n = h.get();
    if (!n) return Value();
    return Value(n->in_tree() ? n->path() : n->name());
}
// A vector becomes a two-element list, x first: (1.5, -2) gives [1.5, -2.0].
Value point_value(Vector2 v) { return Value(List{Value(double(v.x)), Value(double(v.y))}); }
}  // namespace

// The type is written by name, so readers of the dictionary do not depend on the enumerators'
// numbers.
Dict CombatEvent::to_dict() const {
    return Dict{
        {"event_type", Value(type_name(event_type))},
        {"source", node_value(source)},
        {"target", node_value(target)},
        {"attack_name", Value(attack_name)},
        {"attack_cycle_id", Value(attack_cycle_id)},
        {"amount", Value(amount)},
        {"health_after", Value(health_after)},
        {"knockback", point_value(knockback)},
        {"score", Value(score)},
        {"contact_point", point_value(contact_point)},
        {"attack_shape_id", Value(attack_shape_id)},
        {"hurtbox_id", Value(hurtbox_id)},
        {"hit_stop_seconds", Value(hit_stop_seconds)},
        {"camera_impulse_id", Value(camera_impulse_id)},
        {"contact_marker_id", Value(contact_marker_id)},
        {"cue_id", Value(cue_id)},
    };
}

}  // namespace kel
