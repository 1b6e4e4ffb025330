// Every record kind loaded from its least file ({"type": ...}) carries the defaults its fields have
// when a file leaves them out: the loader must fill in exactly these, none zeroed or swapped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/attack_definition.h"
#include "content/attack_window.h"
#include "content/combat_definition.h"
#include "content/contact_damage_profile.h"
#include "content/contact_policy.h"
#include "content/content_types.h"
#include "content/directional_pit_definition.h"
#include "content/encounter_definition.h"
#include "content/move_catalog.h"
#include "content/spore_vent_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "content/wave_definition.h"
#include "engine/resource/resource_loader.h"

namespace kel {
namespace {

// Builds the smallest text that names a kind, parses it and casts the result to T, so whatever the
// fields hold was put there by loading and not by the text. T and the string are not tied together
// by the compiler: a pair that disagrees shows up at run time, when the cast gives null.
template <class T>
std::shared_ptr<const T> least(const char* type) {
    // The raw literal ends just after the quote that opens the value, and the last piece closes
    // the string and the object, so "WaveDefinition" gives {"type": "WaveDefinition"}. The name is
    // pasted in unescaped and must hold no quote or backslash.
    ResourceLoadResult r = ResourceLoader::parse_text(std::string(R"({"type": ")") + type + "\"}", type);
    EXPECT_TRUE(r.ok()) << r.message;
    // The cast pointer shares ownership with r.resource, so the record stays alive after r is
    // gone.
    auto typed = std::dynamic_pointer_cast<const T>(r.resource);
    EXPECT_NE(typed, nullptr) << type;
    return typed;
}

// Walks a table of kinds in one test. The checks use EXPECT macros, which record a failure and go
// on, so one run can report several wrong fields.
TEST(RecordDefaults, ALeastRecordOfEachKindCarriesItsDefaults) {
    // Runs before the first check, because a record's kind reaches the loader only as text.
    register_content_types();
    // Used for the failure trace alone; each check names its kind again when it calls least().
    struct Case {
        const char* type;
        // Each lambda has a type of its own, so std::function is what lets them share one vector.
        // Building the table parses nothing; a record is loaded when its check is called.
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"AttackDefinition",
         [] {
             auto a = least<AttackDefinition>("AttackDefinition");
             EXPECT_EQ(a->animation_fps, 10.0);
             EXPECT_EQ(a->interrupt_priority, 40);
             // Compared exactly, without a tolerance. 0.045 has no exact binary form, so a value
             // narrowed to float on the way would come back as a different double and fail here,
             // as would the other decimal fractions below.
             EXPECT_EQ(a->hit_stop_seconds, 0.045);
         }},
        {"AttackWindow",
         [] { EXPECT_EQ(least<AttackWindow>("AttackWindow")->knockback, Vector2(16.0f, 0.0f)); }},
        {"ContactPolicy",
         [] {
             auto p = least<ContactPolicy>("ContactPolicy");
             EXPECT_EQ(p->mode, "current_frame");
             EXPECT_TRUE(p->block_through_movement_bodies);
         }},
        {"MoveCatalog",
         [] {
             auto m = least<MoveCatalog>("MoveCatalog");
             EXPECT_EQ(m->schema_version, 1);
             EXPECT_EQ(m->actor_id, "kelvaro");
             EXPECT_EQ(m->input_action, "attack");
             // The running thresholds lie above the neutral ones, 0.65 over 0.25 and 120 over 72,
             // so a swap between the pairs fails here.
             EXPECT_EQ(m->running_analog_threshold, 0.65);
             EXPECT_EQ(m->running_velocity_threshold, 120.0);
             EXPECT_EQ(m->neutral_analog_threshold, 0.25);
             EXPECT_EQ(m->neutral_velocity_threshold, 72.0);
             EXPECT_EQ(m->run_intent_grace_seconds, 0.1);
             EXPECT_EQ(m->input_buffer_seconds, 0.12);
         }},
        {"TraversalObstacleDefinition",
         [] {
             auto o = least<TraversalObstacleDefinition>("TraversalObstacleDefinition");
             // The schema default belongs to the kind: 3 here, 1 for MoveCatalog and 2 for
             // EncounterDefinition.
             EXPECT_EQ(o->schema_version, 3);
             EXPECT_EQ(o->collision_size, Vector2i(48, 40));
             EXPECT_EQ(o->required_root_clearance_px, 44);
             EXPECT_EQ(o->approach_clear_px_each_side, 96);
             EXPECT_TRUE(o->player_only);
         }},
        {"CombatDefinition",
         [] {
             auto c = least<CombatDefinition>("CombatDefinition");
             EXPECT_EQ(c->version_name, "0.7.0");
             EXPECT_EQ(c->version_code, 9);
             EXPECT_EQ(c->player_max_health, 5);
             EXPECT_EQ(c->jab_startup_seconds, 0.1);
             EXPECT_EQ(c->jab_active_seconds, 0.12);
             EXPECT_EQ(c->jab_recovery_end_seconds, 0.42);
             EXPECT_EQ(c->jab_damage, 1);
             // Read with the half extents on the next line, this is a box from x 0 to 84 and y -88
             // to -28.
             EXPECT_EQ(c->jab_hitbox_center, Vector2(42.0f, -58.0f));
             EXPECT_EQ(c->jab_hitbox_half_extents, Vector2(42.0f, 30.0f));
             EXPECT_EQ(c->wave_complete_score, 250);
             EXPECT_EQ(c->max_successful_wave_score, 600);
             EXPECT_EQ(c->player_damage_cooldown_seconds, 0.45);
             EXPECT_EQ(c->player_respawn_invulnerability_seconds, 2.0);
             EXPECT_EQ(c->player_defeat_delay_seconds, 1.0);
         }},
        {"EncounterDefinition",
         [] {
             auto e = least<EncounterDefinition>("EncounterDefinition");
             EXPECT_EQ(e->schema_version, 2);
             // Zero is the real default here, while the field of the same name in WaveDefinition
             // starts at 0.35.
             EXPECT_EQ(e->stage_complete_delay_seconds, 0.0);
             EXPECT_EQ(e->actor_inset_policy, "movement_body_half_width_only");
             // The dictionary must hold this one entry and not be empty. The parentheses around
             // Dict are needed because the preprocessor would otherwise split the macro's
             // arguments at the comma inside the braces.
             EXPECT_EQ(e->touch_composition, (Dict{{"actor_movement_authority", Value(false)}}));
         }},
        {"WaveDefinition",
         [] {
             auto w = least<WaveDefinition>("WaveDefinition");
             EXPECT_EQ(w->wave_id, "phase03_mire_leech_lock_01");
             // The defaults agree with each other: the trigger at 1450 lies between the lock edges
             // 1280 and 2360, and the checkpoint has the same x.
             EXPECT_EQ(w->trigger_x, 1450);
             EXPECT_EQ(w->lock_min_x, 1280);
             EXPECT_EQ(w->lock_max_x, 2360);
             EXPECT_EQ(w->checkpoint, Vector2i(1450, 704));
             EXPECT_EQ(w->stage_complete_delay_seconds, 0.35);
         }},
        {"ContactDamageProfile",
         [] {
             auto p = least<ContactDamageProfile>("ContactDamageProfile");
             EXPECT_EQ(p->knockback_x, 24.0);
             EXPECT_EQ(p->hit_stop_seconds, 0.035);
         }},
        {"SporeVentDefinition",
         [] {
             auto v = least<SporeVentDefinition>("SporeVentDefinition");
             EXPECT_EQ(v->schema_version, 1);
             EXPECT_EQ(v->cycle_period_seconds, 3.8);
             EXPECT_EQ(v->tell_seconds, 0.8);
             EXPECT_EQ(v->active_seconds, 0.35);
             EXPECT_EQ(v->recovery_seconds, 0.4);
             EXPECT_EQ(v->damage, 1);
             EXPECT_EQ(v->knockback_px, 48.0);
             EXPECT_EQ(v->knockback_seconds, 0.18);
             EXPECT_EQ(v->source_cooldown_seconds, 0.65);
             EXPECT_EQ(v->player_invulnerability_seconds, 1.0);
             EXPECT_EQ(v->retry_reset_state, "dormant");
             EXPECT_EQ(v->tell_cue_id, "sfx_boss_mire_mark");
         }},
        {"DirectionalPitDefinition",
         [] {
             auto p = least<DirectionalPitDefinition>("DirectionalPitDefinition");
             EXPECT_EQ(p->schema_version, 1);
             EXPECT_EQ(p->hazard_id, "collapsed_causeway_gap_01");
             EXPECT_EQ(p->beat_id, "collapsed_causeway");
             // The recovery roots lie on either side of this gap: 800 is 240 before its left edge,
             // and 1280 is 160 past its right edge.
             EXPECT_EQ(p->floor_gap_x, Vector2i(1040, 1120));
             EXPECT_EQ(p->forward_recovery_root, Vector2i(800, 704));
             EXPECT_EQ(p->reverse_recovery_root, Vector2i(1280, 704));
             EXPECT_EQ(p->right_anchor_minimum_x, 1142);
             EXPECT_EQ(p->fall_minimum_root_y, 800);
             EXPECT_EQ(p->damage_per_fall, 1);
             EXPECT_EQ(p->recovery_delay_seconds, 0.45);
             EXPECT_EQ(p->recovery_invulnerability_seconds, 1.0);
             EXPECT_EQ(p->asset_id, "collapsed_causeway_gap_01_art");
         }},
    };
    for (const Case& c : cases) {
        // Adds the kind's name to failures raised inside the lambda, until the end of this loop
        // pass.
        SCOPED_TRACE(c.type);
        c.check();
    }
}

}  // namespace
}  // namespace kel
