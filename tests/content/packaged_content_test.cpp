// Every packaged fighting, hazard, enemy, difficulty and boss record loads and validates, and the
// authored geometry makes the fights work: who can reach whom at the distances the enemies attack from.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/boss_definition.h"
#include "content/combat_definition.h"
#include "content/contact_only_attack_definition.h"
#include "content/content_types.h"
#include "content/difficulty_profile.h"
#include "content/enemy_archetype.h"
#include "content/stage02_hazard_set.h"
#include "content_builders.h"
#include "engine/resource/resource_loader.h"

namespace kel {
namespace {

using test::violation_of;

// Loads the packaged records through the resource loader, validates them, and then plays attack
// shapes against hurt regions to see who can hit whom. The fixture registers the content types
// before its first test and gives the tests a typed load and two reach checks. The reach checks
// put attacker and target on the ground line at 704 and move the attacker along its own root
// motion, so an edit to timing, shape, motion or hurt regions in the records can change a result.
class PackagedContent : public ::testing::Test {
protected:
    // Runs once before the suite's first test, since the loader has to know the content types by
    // the time a record is read.
    static void SetUpTestSuite() { register_content_types(); }

    template <class T>
    static std::shared_ptr<const T> load(const char* path) {
        std::string message;
        auto r = ResourceLoader::load_as<T>(path, &message);
        // A gtest ASSERT needs a function returning void, so a failed load is recorded here and a
        // null pointer still goes back. Callers therefore assert on the result before using it.
        EXPECT_TRUE(r) << path << ": " << message;
        return r;
    }

    // Whether an attack's window shape, with the attacker at attacker_x facing the target, meets any of
    // the target's regions at the target's root.
    static bool reaches(const AttackDefinition& attack, double elapsed, float attacker_x, bool facing_right,
                        float target_x, const std::vector<std::shared_ptr<const HurtRegion>>& regions,
                        bool target_facing_right) {
        const AttackWindow* window = attack.active_window_at(elapsed);
        // Moments outside an active window cannot hit, and there is no shape to place.
        if (window == nullptr) return false;
        // The attack carries its attacker along: the distance travelled by this moment is added in
        // the facing direction. A left-facing attacker that starts at 72 and has moved 10 is
        // tested at 62.
        const float root_x =
            attacker_x + float(facing_right ? 1 : -1) * float(attack.sample_root_distance(elapsed));
        // Only the window's first shape is tested, so reach given by a further shape would not
        // show up here.
        const Rect2 hit = window->first_shape()->world_rect({root_x, 704}, facing_right, elapsed);
        return std::any_of(regions.begin(), regions.end(), [&](const auto& r) {
            return hit.overlaps(r->world_rect({target_x, 704}, target_facing_right));
        });
    }
    // Whether any moment of the window reaches.
    static bool window_reaches(const AttackDefinition& attack, float attacker_x, bool facing_right,
                               float target_x,
                               const std::vector<std::shared_ptr<const HurtRegion>>& regions) {
        // Walks the timeline in steps of a sixtieth of a second, stopping before total_seconds.
        // The target stands still and faces the attacker throughout.
        for (double t = 0.0; t < attack.total_seconds; t += 1.0 / 60.0) {
            if (reaches(attack, t, attacker_x, facing_right, target_x, regions, !facing_right)) return true;
        }
        return false;
    }
};

TEST_F(PackagedContent, HeroCombatDefinitionAndMovesValidate) {
    auto combat = load<CombatDefinition>("content/combat/kelvaro_combat_definition.res.json");
    auto catalog = load<MoveCatalog>("content/combat/kelvaro_move_catalog.res.json");
    ASSERT_TRUE(combat && catalog);
    EXPECT_EQ(combat->move_catalog, catalog);  // one shared record through the cache
    EXPECT_TRUE(catalog->get_validation_errors().empty());
    EXPECT_EQ(violation_of([&] { catalog->validate(); }), "");
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(combat->player_hurt_regions.empty());
    ASSERT_FALSE(combat->player_duck_hurt_regions.empty());
    // The root is at the feet, so the body spans x from -22 to 22 and y from -96 up to 0.
    const Rect2 body(-22, -96, 44, 96);  // the hero's movement body around a root at (0, 0)
    for (const auto* list : {&combat->player_hurt_regions, &combat->player_duck_hurt_regions}) {
        for (const auto& r : *list) {
            ASSERT_TRUE(r);
            EXPECT_EQ(violation_of([&] { r->validate(); }), "");
            // Both facings are tried because a region set off centre lands on the other side of
            // the root when mirrored.
            EXPECT_TRUE(body.encloses(r->world_rect({0, 0}, true))) << r->region_id;
            EXPECT_TRUE(body.encloses(r->world_rect({0, 0}, false))) << r->region_id;
        }
    }
    // The hero's art is drawn to these frame counts; changing one means redrawing the atlas.
    EXPECT_EQ(catalog->get_move("player_jab")->authored_animation_frame_count, 6);
    EXPECT_EQ(catalog->get_move("player_tackle")->authored_animation_frame_count, 8);
    EXPECT_EQ(catalog->get_move("player_duck_jab")->authored_animation_frame_count, 6);
    EXPECT_EQ(catalog->get_move("player_jab")->animation_names, std::vector<std::string>{"jab"});
    EXPECT_EQ(catalog->get_move("player_tackle")->animation_names, std::vector<std::string>{"tackle"});
    EXPECT_EQ(catalog->get_move("player_duck_jab")->animation_names, std::vector<std::string>{"duck_jab"});
    // A check that the packaged catalog, not just the built one, turns a running stick and speed
    // into the tackle.
    EXPECT_EQ(catalog->select_ground_attack(1.0, 200.0, 0.0)->attack_id, "player_tackle");
    // Every move of the hero that lands kicks the camera and names its own contact marker, the
    // jab and the duck jab (the hits used most) as much as the tackle.
    ASSERT_FALSE(catalog->moves.empty());
    for (const auto& move : catalog->moves) {
        ASSERT_TRUE(move);
        EXPECT_FALSE(move->camera_impulse_id.empty()) << move->attack_id;
        EXPECT_NE(move->contact_marker_id, "contact_default") << move->attack_id;
    }
}

TEST_F(PackagedContent, DifficultyBossAndHazardsValidate) {
    auto normal = load<DifficultyProfile>("content/difficulties/normal.res.json");
    auto boss = load<BossDefinition>("content/boss/bogroot_matriarch.res.json");
    auto hazards = load<Stage02HazardSet>("content/hazards/swamp_walk_02_hazards.res.json");
    ASSERT_TRUE(normal && boss && hazards);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the sentences.
    EXPECT_EQ(normal->get_validation_errors(), ValidationErrors{});
    EXPECT_EQ(normal->applies_to_stage_ids, (std::vector<std::string>{"swamp_walk_01", "swamp_walk_02"}));
    EXPECT_EQ(normal->simultaneous_attack_limit, 1);
    EXPECT_EQ(boss->get_validation_errors(), ValidationErrors{});
    // This stage's roots run from 198 to 6198, and the hazards are judged against those bounds and
    // the 704 ground line.
    EXPECT_EQ(hazards->get_validation_errors(198, 6198, 704), ValidationErrors{});
    // The pit is optional as far as the pointer goes, so it is asserted before the two checks that
    // use it.
    ASSERT_TRUE(hazards->causeway_pit);
    EXPECT_EQ(violation_of([&] { hazards->causeway_pit->validate(); }), "");
    EXPECT_EQ(hazards->causeway_pit->gap_width(), 80);
}

TEST_F(PackagedContent, EnemyKindsValidateWithTheStripsTheyPlay) {
    for (const char* path : {"content/enemies/leech_hound_archetype.res.json",
                             "content/enemies/mire_grunt_archetype.res.json"}) {
        auto archetype = load<EnemyArchetype>(path);
        ASSERT_TRUE(archetype);
        EXPECT_EQ(archetype->get_validation_errors(), ValidationErrors{}) << path;
        EXPECT_EQ(violation_of([&] { archetype->validate(); }), "") << path;
        const EnemyDefinition& d = *archetype->definition;
        const auto& names = d.animation_names;
        auto has = [&](const std::string& n) {
            return std::find(names.begin(), names.end(), n) != names.end();
        };
        // The movement and attack strips are named by the record itself, so renaming one in the
        // definition without its entry in animation_names fails here.
        for (const std::string& n : {std::string("idle"), std::string("hurt"), std::string("defeat"),
                                     d.movement_animation, d.attack_definition->animation_names.front()})
            EXPECT_TRUE(has(n)) << d.enemy_id << " lacks strip " << n;
        EXPECT_EQ(d.attack_definition->input_kind, "enemy");
        // The attack's frames stay inside its strip over the whole timeline.
        const auto strip =
            std::find(names.begin(), names.end(), d.attack_definition->animation_names.front());
        // animation_frames runs parallel to animation_names, so the strip's position in one list
        // picks its frame count in the other.
        const int frames = d.animation_frames[size_t(strip - names.begin())];
        // The product is the frame index reached at the end of the attack. At 12 frames a second
        // for 0.5 seconds it would be 6, which needs a strip of at least 7 frames because indices
        // start at 0.
        EXPECT_LT(int(d.attack_definition->animation_fps * d.attack_definition->total_seconds), frames)
            << d.enemy_id;
    }
    auto hound = load<EnemyDefinition>("content/enemies/leech_hound.res.json");
    ASSERT_TRUE(hound);
    EXPECT_TRUE(hound->uses_attack_queue);
}

TEST_F(PackagedContent, MudSpiderHurtsOnlyByContact) {
    auto spider = load<EnemyDefinition>("content/stage05/mud_spider.res.json");
    ASSERT_TRUE(spider);
    EXPECT_EQ(violation_of([&] { spider->validate(); }), "");
    // The cast checks the concrete type of the loaded attack; a plain AttackDefinition in the
    // record would give null and fail.
    EXPECT_TRUE(std::dynamic_pointer_cast<const ContactOnlyAttackDefinition>(spider->attack_definition));
    ASSERT_TRUE(spider->contact_damage_profile);
    EXPECT_FALSE(spider->uses_attack_queue);
    // The spider has its own strip list, walk and push among them, so it is not held to the idle
    // strip asked of the archetypes.
    for (const char* n : {"walk", "push", "hurt", "defeat"}) {
        EXPECT_NE(std::find(spider->animation_names.begin(), spider->animation_names.end(), n),
                  spider->animation_names.end())
            << n;
    }
}

// Pins a rule of the fight: a standing jab misses the hound at each tested distance, while the
// duck jab and the tackle land. Raising the hound's hurt regions or lowering the jab's shape can
// break it.
TEST_F(PackagedContent, LowHoundsNeedTheDuckJab) {
    auto catalog = load<MoveCatalog>("content/combat/kelvaro_move_catalog.res.json");
    auto hound = load<EnemyDefinition>("content/enemies/leech_hound.res.json");
    ASSERT_TRUE(catalog && hound);
    // A hound queued at its commit distance, and closer, to the hero's right.
    for (float d : {72.0f, 60.0f, 40.0f}) {
        // The hero stands at 0 facing right and the hound at d facing left, so d is the distance
        // between their roots when the attack starts.
        EXPECT_FALSE(window_reaches(*catalog->get_move("player_jab"), 0, true, d, hound->hurt_regions)) << d;
        EXPECT_TRUE(window_reaches(*catalog->get_move("player_duck_jab"), 0, true, d, hound->hurt_regions))
            << d;
        EXPECT_TRUE(window_reaches(*catalog->get_move("player_tackle"), 0, true, d, hound->hurt_regions))
            << d;
    }
}

TEST_F(PackagedContent, EnemiesReachTheHeroFromWhereTheyAttack) {
    auto combat = load<CombatDefinition>("content/combat/kelvaro_combat_definition.res.json");
    auto hound = load<EnemyDefinition>("content/enemies/leech_hound.res.json");
    auto grunt = load<EnemyDefinition>("content/enemies/mire_grunt.res.json");
    ASSERT_TRUE(combat && hound && grunt);
    // The distance comes from the record, so a larger commit distance is tested against the
    // attack's reach without editing this test.
    const float commit = float(hound->attack_commit_max_root_distance);
    // The hound stands at its commit distance facing left towards the hero at 0. Its attack has to
    // land on the standing regions and, in the next check, on the ducking ones.
    EXPECT_TRUE(window_reaches(*hound->attack_definition, commit, false, 0, combat->player_hurt_regions));
    EXPECT_TRUE(
        window_reaches(*hound->attack_definition, commit, false, 0, combat->player_duck_hurt_regions));
    const float range = float(grunt->preferred_range_max);
    // The grunt is held to the far end of its preferred range, and only against the standing hero.
    EXPECT_TRUE(window_reaches(*grunt->attack_definition, range, false, 0, combat->player_hurt_regions));
    // The hero answers a grunt from the grunt's own attack range with a jab.
    EXPECT_TRUE(
        window_reaches(*combat->move_catalog->get_move("player_jab"), 0, true, range, grunt->hurt_regions));
}

TEST_F(PackagedContent, MalformedShapeSampleIsRefusedByValidation) {
    // The centre sample has two numbers where three are needed, while the half extents are well
    // formed, so the sentence expected below comes from the centre sample alone.
    auto r = ResourceLoader::parse_text(R"({"type": "AttackShape", "shape_id": "s", "socket_id": "k",
        "visual_contact_landmark": "l", "center_samples": [[0.0, 1.0]], "half_extents_samples": [[0.0, 4, 4]]})");
    // Parsing accepts the short sample; the count of numbers is a matter for validate, not for the
    // parser.
    ASSERT_TRUE(r.ok()) << r.message;
    auto shape = std::dynamic_pointer_cast<const AttackShape>(r.resource);
    ASSERT_TRUE(shape);
    EXPECT_EQ(violation_of([&] { shape->validate(); }), "AttackShape samples must be three finite numbers");
    // A bare number in place of the list is a different failure: the parser itself turns it down,
    // and validation is never reached.
    auto bad = ResourceLoader::parse_text(R"({"type": "AttackShape", "center_samples": 3})");
    EXPECT_FALSE(bad.ok());
}

}  // namespace
}  // namespace kel
