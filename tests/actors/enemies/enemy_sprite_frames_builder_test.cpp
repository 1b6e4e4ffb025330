// The regular enemy's animation set: fixed geometry, the build from a definition's strips, the
// missing-strip assertion, one broken value per check, and the packaged strips of every kind.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "actors/enemies/enemy_sprite_frames_builder.h"
#include "content/content_types.h"
#include "content/enemy_definition.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "enemy_world.h"

namespace kel {
namespace {

using B = EnemySpriteFramesBuilder;

std::string broken_sentence(const std::function<void()>& call) {
    try {
        call();
    } catch (const ContractViolation& v) {
        return v.sentence();
    }
    return "";
}

// The record's own defaults (the mire grunt's strips) with the attack and a hurt region it needs.
std::shared_ptr<EnemyDefinition> default_definition() {
    auto def = std::make_shared<EnemyDefinition>();
    *def = *test::packaged_enemy("mire_grunt");
    const EnemyDefinition plain;
    def->animation_names = plain.animation_names;
    def->animation_frames = plain.animation_frames;
    def->animation_fps = plain.animation_fps;
    def->animation_loops = plain.animation_loops;
    def->art_directory = plain.art_directory;
    return def;
}

TEST(EnemySpriteFramesBuilder, GeometryPutsThePivotOnTheRootInBothFacings) {
    EXPECT_EQ(B::CELL, Vector2(384, 192));
    EXPECT_EQ(B::PIVOT, Vector2(128, 176));
    EXPECT_EQ(B::ROOT_OFFSET, Vector2(192, 96) - B::PIVOT);
    EXPECT_EQ(B::root_offset_for_facing(true), Vector2(64, -80));
    EXPECT_EQ(B::root_offset_for_facing(false), Vector2(-64, -80));
}

TEST(EnemySpriteFramesBuilder, DefaultDefinitionBuildsItsFiveStripsInOrder) {
    ContractModeScope strict(ContractMode::THROW);
    const auto set = B::build(*default_definition());
    const struct {
        const char* name;
        int frames;
        double fps;
        bool loop;
    } expected[] = {{"idle", 4, 6, true},
                    {"walk", 6, 10, true},
                    {"attack", 4, 10, false},
                    {"hurt", 3, 11, false},
                    {"defeat", 4, 6, false}};
    ASSERT_EQ(set->animation_count(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(set->animation_names()[i], e.name);
        EXPECT_EQ(set->frame_count(e.name), e.frames);
        EXPECT_DOUBLE_EQ(set->fps(e.name), e.fps);
        EXPECT_EQ(set->loops(e.name), e.loop);
        EXPECT_EQ(set->frame(e.name, 0)->atlas->path(), std::string("assets/enemies/mire_grunt/") + e.name + ".png");
    }
    EXPECT_EQ(set->frame("walk", 3)->region, Rect2(1152, 0, 384, 192));
    // Each call builds a new set.
    EXPECT_NE(B::build(*default_definition()), set);
}

TEST(EnemySpriteFramesBuilder, MissingStripAssertsWithItsPath) {
    ContractModeScope strict(ContractMode::THROW);
    auto def = default_definition();
    def->art_directory = "assets/enemies/nobody";
    EXPECT_EQ(broken_sentence([&] { B::build(*def); }), "Missing enemy atlas: assets/enemies/nobody/idle.png");
    // Play goes on without the missing frames when contracts only log.
    LogCapture log;
    ContractModeScope lenient(ContractMode::CONTINUE);
    const auto set = B::build(*def);
    EXPECT_EQ(set->animation_count(), 5u);
    EXPECT_EQ(set->frame_count("idle"), 0);
    EXPECT_EQ(log.errors().size(), 5u);
}

// A strip must hold the frames its definition draws from it: a fifth idle frame would be empty.
TEST(EnemySpriteFramesBuilder, AStripTooShortForItsFramesAssertsWithItsSize) {
    ContractModeScope strict(ContractMode::THROW);
    auto def = default_definition();
    def->animation_frames[0] = 5;
    EXPECT_EQ(broken_sentence([&] { B::build(*def); }),
              "Texture assets/enemies/mire_grunt/idle.png measures 1536 x 192: it must hold 5 cells of 384 x 192 in "
              "one row (1920 x 192)");
}

TEST(EnemySpriteFramesBuilder, BrokenDefinitionFailsBeforeAnyStripLoads) {
    ContractModeScope strict(ContractMode::THROW);
    const struct {
        const char* sentence;
        std::function<void(EnemyDefinition&)> brake;
    } cases[] = {
        {"animation frame metadata mismatch", [](EnemyDefinition& d) { d.animation_frames.pop_back(); }},
        {"animation FPS metadata mismatch", [](EnemyDefinition& d) { d.animation_fps.push_back(4.0f); }},
        {"animation loop metadata mismatch", [](EnemyDefinition& d) { d.animation_loops.pop_back(); }},
        {"EnemyDefinition 'mire_grunt' animation 'walk' frame count must be positive",
         [](EnemyDefinition& d) { d.animation_frames[1] = 0; }},
        {"EnemyDefinition 'mire_grunt' animation 'hurt' FPS must be positive",
         [](EnemyDefinition& d) { d.animation_fps[3] = 0.0f; }},
    };
    for (const auto& c : cases) {
        auto def = default_definition();
        def->art_directory = "assets/enemies/nobody";  // a load would assert "Missing enemy atlas"
        c.brake(*def);
        EXPECT_EQ(broken_sentence([&] { B::build(*def); }), c.sentence);
    }
}

// The packaged strips: exact sizes from the records, a figure standing on the pivot in every frame,
// every frame its own pose, and tell frames that differ from idle in outline.
struct Silhouette {
    std::string mask;  // one character per pixel of the cell: opaque or not
    int opaque = 0, top = 192, bottom = -1, left = 384, right = -1;
};

Silhouette silhouette_of(const AtlasRegion& frame) {
    Silhouette s;
    const Rect2 r = frame.region;
    const Texture& t = *frame.atlas;
    for (int y = 0; y < int(r.size.y); ++y)
        for (int x = 0; x < int(r.size.x); ++x) {
            const bool on = (t.pixel_word(int(r.position.x) + x, y) >> 24) >= 128;
            s.mask.push_back(on ? '#' : '.');
            if (!on) continue;
            ++s.opaque;
            s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
            s.left = std::min(s.left, x), s.right = std::max(s.right, x);
        }
    return s;
}

int mask_difference(const Silhouette& a, const Silhouette& b) {
    int n = 0;
    for (size_t i = 0; i < a.mask.size(); ++i) n += a.mask[i] != b.mask[i];
    return n;
}

TEST(PackagedEnemyStrips, EveryKindsStripsHaveTheRecordedSizesAndStandOnThePivot) {
    ContractModeScope strict(ContractMode::THROW);
    const struct {
        const char* kind;
        int min_height, max_height;
    } kinds[] = {{"leech_hound", 40, 62}, {"mire_grunt", 90, 118}};  // hound about half the hero's height
    for (const auto& k : kinds) {
        const auto def = test::packaged_enemy(k.kind);
        const auto set = B::build(*def);
        for (size_t i = 0; i < def->animation_names.size(); ++i) {
            const std::string& name = def->animation_names[i];
            const AnimationSet::Animation* a = set->find(name);
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(int(a->frames.size()), def->animation_frames[i]);
            const Texture& strip = *a->frames.front().atlas;
            EXPECT_EQ(strip.width(), 384 * def->animation_frames[i]) << k.kind << "/" << name;
            EXPECT_EQ(strip.height(), 192) << k.kind << "/" << name;
            std::set<std::string> distinct;
            for (size_t f = 0; f < a->frames.size(); ++f) {
                const Silhouette s = silhouette_of(a->frames[f]);
                const std::string where = std::string(k.kind) + "/" + name + "[" + std::to_string(f) + "]";
                ASSERT_GT(s.opaque, 600) << where;
                EXPECT_LE(s.bottom, 177) << where << ": nothing below the ground line";
                EXPECT_GE(s.bottom, 170) << where << ": stands on the root's line";
                EXPECT_LE(s.left, 128) << where;
                EXPECT_GE(s.right, 128) << where;
                if (name == "idle") {
                    EXPECT_GE(176 - s.top, k.min_height) << where;
                    EXPECT_LE(176 - s.top, k.max_height) << where;
                }
                distinct.insert(s.mask);
            }
            EXPECT_EQ(distinct.size(), a->frames.size()) << k.kind << "/" << name << ": every frame a pose";
        }
        // The first attack frame is the tell: its outline, not only its colour, differs from idle.
        const Silhouette idle = silhouette_of(set->find("idle")->frames[0]);
        const Silhouette tell = silhouette_of(set->find("attack")->frames[0]);
        EXPECT_GT(mask_difference(idle, tell), 300) << k.kind;
    }
}

}  // namespace
}  // namespace kel
