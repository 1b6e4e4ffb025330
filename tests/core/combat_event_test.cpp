// CombatEvent: constructor defaults and weak node references.
#include "core/combat_event.h"

#include <gtest/gtest.h>

#include <memory>

namespace kel {
namespace {

// Builds const CombatEvent records directly and reads their public fields back. The first two
// tests cover both ends of the constructor, the type alone and every argument given. The third
// shows that source and target observe nodes without owning them, so a record can outlive a node
// it names.
TEST(CombatEvent, OnlyTheTypeIsRequiredAndTheRestDefaultsToEmpty) {
    const CombatEvent e(CombatEvent::KNOCKBACK_APPLIED);
    EXPECT_EQ(e.event_type, CombatEvent::KNOCKBACK_APPLIED);
    // Pins the number as well as the name, so reordering the enumerators in a way that shifts this
    // one fails here.
    EXPECT_EQ(int(CombatEvent::KNOCKBACK_APPLIED), 3);
    EXPECT_TRUE(e.source.is_null());
    EXPECT_TRUE(e.target.is_null());
    EXPECT_EQ(e.attack_name, "");
    EXPECT_EQ(e.attack_cycle_id, 0);
    EXPECT_EQ(e.amount, 0);
    EXPECT_EQ(e.health_after, 0);
    EXPECT_EQ(e.knockback, Vector2());
    EXPECT_EQ(e.score, 0);
    EXPECT_EQ(e.contact_point, Vector2());
    EXPECT_EQ(e.hit_stop_seconds, 0.0);
    EXPECT_TRUE(e.attack_shape_id.empty() && e.hurtbox_id.empty() && e.camera_impulse_id.empty() &&
                e.contact_marker_id.empty() && e.cue_id.empty());
}

TEST(CombatEvent, ArgumentsLandInConstructorOrder) {
    Node hero("Hero"), enemy("Enemy");
    // The numbers run 4 to 10 without repeats, so swapped arguments show up, such as amount
    // reading 6 instead of 5.
    const CombatEvent e(CombatEvent::HIT_ACCEPTED, &hero, &enemy, "player_jab", 4, 5, 6, Vector2(7, 0), 8,
                        Vector2(9, 10), "jab_box", "torso", 0.05, "impulse_light", "marker_hit", "sfx_hit");
    EXPECT_EQ(e.source.get(), &hero);
    EXPECT_EQ(e.target.get(), &enemy);
    EXPECT_EQ(e.attack_name, "player_jab");
    EXPECT_EQ(e.attack_cycle_id, 4);
    EXPECT_EQ(e.amount, 5);
    EXPECT_EQ(e.health_after, 6);
    EXPECT_EQ(e.knockback, Vector2(7, 0));
    EXPECT_EQ(e.score, 8);
    EXPECT_EQ(e.contact_point, Vector2(9, 10));
    EXPECT_EQ(e.attack_shape_id, "jab_box");
    EXPECT_EQ(e.hurtbox_id, "torso");
    EXPECT_EQ(e.hit_stop_seconds, 0.05);
    EXPECT_EQ(e.camera_impulse_id, "impulse_light");
    EXPECT_EQ(e.contact_marker_id, "marker_hit");
    EXPECT_EQ(e.cue_id, "sfx_hit");
}

TEST(CombatEvent, SourceFreedAfterTheRecordWasBuiltReadsAsNone) {
    auto enemy = std::make_unique<Node>("Enemy");
    Node hero("Hero");
    const CombatEvent e(CombatEvent::HIT_ACCEPTED, enemy.get(), &hero);
    ASSERT_TRUE(e.source.alive());
    enemy.reset();
    EXPECT_FALSE(e.source.alive());
    EXPECT_EQ(e.source.get(), nullptr);
    // A new node never inherits the dead one's identity.
    Node newcomer("Enemy");
    EXPECT_EQ(e.source.get(), nullptr);
    // The fallback 1 is not nil, so a nil result means the key is present and holds nil.
    EXPECT_TRUE(e.to_dict().get("source", Value(1)).is_nil());
    EXPECT_EQ(e.target.get(), &hero);
}

}  // namespace
}  // namespace kel
