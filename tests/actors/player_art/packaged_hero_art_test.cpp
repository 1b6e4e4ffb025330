// The packaged hero art: the committed manifests build the complete set in a development build, the
// attack animations match the attack data, every atlas is a row of whole cells, and the poses are
// drawn where the body stands. The generator writes the same bytes every run, and they are the
// committed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "actors/player/sprite_frames_builder.h"
#include "content/attack_definition.h"
#include "content/content_types.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/os/os.h"
#include "engine/resource/resource_loader.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using B = SpriteFramesBuilder;

// These ids serve twice: as file names under content/attacks and as the attack_id values looked up
// in the attack metadata, so both must spell them alike.
const char* const ATTACK_IDS[] = {"player_jab", "player_tackle", "player_duck_jab"};

// The set is built once for the whole suite and shared by its tests, which only read it. A test
// that changed it would change what later tests see.
class PackagedHeroArt : public ::testing::Test {
protected:
    // The development flag must be set before build(), because digests are compared only in a
    // development build. The content types are registered before any test loads an attack
    // definition through attack().
    static void SetUpTestSuite() {
        PackagedData::reset_data_root();
        OS::reset();
        OS::get().set_development_build(true);  // the digests are compared with the atlases
        register_content_types();
        set = B::build();
    }
    // Drops the suite's reference to the set here, since a static pointer would otherwise keep the
    // atlases until the process ends.
    static void TearDownTestSuite() {
        set.reset();
        OS::reset();
    }
    // A failed load is recorded with the loader's message but does not stop the test, so the
    // result may be null and the caller must assert it before use.
    static std::shared_ptr<const AttackDefinition> attack(const std::string& id) {
        std::string message;
        auto def = ResourceLoader::load_as<AttackDefinition>("content/attacks/" + id + ".res.json", &message);
        EXPECT_TRUE(def) << message;
        return def;
    }
    static inline std::shared_ptr<AnimationSet> set;
};

TEST_F(PackagedHeroArt, BuildsEveryHeroAnimation) {
    // Both lists are sorted, so the comparison ignores build order but still fails on a missing,
    // extra or repeated name.
    std::vector<std::string> expected(B::PLAYER_ANIMATIONS.begin(), B::PLAYER_ANIMATIONS.end());
    std::vector<std::string> names = set->animation_names();
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    // What each state of the hero plays (its plain names; the "_transition" art is optional).
    for (const char* state_animation : {"idle", "run", "duck", "landing", "jump", "fall", "hurt", "defeat"})
        EXPECT_GT(set->frame_count(state_animation), 0) << state_animation;
    // A duck listed in the manifest wins over the stance entry whatever its frame count, so the
    // four frames and the loop are pinned here on the finished set.
    EXPECT_EQ(set->frame_count("duck"), 4);
    EXPECT_TRUE(set->loops("duck"));
    for (const char* looping : {"idle", "run", "fall"}) EXPECT_TRUE(set->loops(looping)) << looping;
    for (const char* once : {"jump", "landing", "hurt", "defeat"}) EXPECT_FALSE(set->loops(once)) << once;
}

TEST_F(PackagedHeroArt, AttackAnimationsMatchTheAttackData) {
    const Dict metadata = B::load_attack_runtime();
    for (const char* id : ATTACK_IDS) {
        const auto def = attack(id);
        ASSERT_TRUE(def);
        const std::string name = def->animation_names.at(0);
        const int count = set->frame_count(name);
        EXPECT_EQ(count, def->authored_animation_frame_count) << id;
        EXPECT_TRUE(def->assert_animation_frame_count(count)) << id;
        EXPECT_GE(def->animation_frame_at(0.0, count), 0) << id;
        // At exactly the end time the answer must be the last index, not one past it: with 3
        // frames that is 2, where plain scaling of time to frames would give 3.
        EXPECT_EQ(def->animation_frame_at(def->total_seconds, count), count - 1)
            << id << ": last frame reached";
        EXPECT_FALSE(set->loops(name)) << id;
        // The metadata may list its attacks in any order, so the entry is found by id and not by
        // position.
        for (const Value& entry : metadata.find("attacks")->as_list()) {
            if (entry.as_dict().find("attack_id")->as_text() == id) {
                EXPECT_EQ(json_number(*entry.as_dict().find("frames")),
                          double(def->authored_animation_frame_count));
            }
        }
    }
}

TEST_F(PackagedHeroArt, EveryFrameIsAWholeCellOfItsAtlas) {
    for (const std::string& name : set->animation_names()) {
        const AnimationSet::Animation* a = set->find(name);
        // Stops the test on an empty animation, because the next step reads frame 0.
        ASSERT_FALSE(a->frames.empty()) << name;
        const auto& atlas = a->frames[0].atlas;
        // The builder does not measure base atlases; the packaged ones must still be exactly n cells.
        EXPECT_EQ(atlas->width(), 512 * int(a->frames.size())) << name;
        EXPECT_EQ(atlas->height(), 320) << name;
        EXPECT_EQ(atlas->path(), "assets/animations/" + name + ".png");
        for (size_t i = 0; i < a->frames.size(); ++i) {
            // Compares the atlas pointers, so the frames must share one loaded texture and not
            // merely equal pictures.
            EXPECT_EQ(a->frames[i].atlas, atlas) << name;
            EXPECT_EQ(a->frames[i].region, Rect2(512.0f * float(i), 0, 512, 320)) << name << "[" << i << "]";
        }
    }
}

// The opaque pixels of one frame: their bounding box and a fingerprint of the picture.
struct FramePicture {
    // The box starts inside out, so the first opaque pixel sets all four sides. With no opaque
    // pixel it stays that way, and opaque == 0 tells the caller.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    size_t opaque = 0;
    std::string bytes;
};

// Reads a full 512 by 320 cell from the region's x and from row 0. The region's own size and y are
// not consulted, so it relies on the layout checked in EveryFrameIsAWholeCellOfItsAtlas.
FramePicture picture_of(const AtlasRegion& frame) {
    FramePicture p;
    const int x0 = int(frame.region.position.x);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 512; ++x) {
            const uint32_t w = frame.atlas->pixel_word(x0 + x, y);
            // Appended before the alpha test, so frames that differ only in faint pixels still
            // count as different. The bytes are compared only within one run, so the machine's
            // byte order does not matter.
            p.bytes.append(reinterpret_cast<const char*>(&w), sizeof w);
            // The top byte is alpha. Pixels under half opacity are left out of the box, so soft
            // edges do not widen it.
            if ((w >> 24) < 128) continue;
            ++p.opaque;
            p.left = std::min(p.left, x), p.right = std::max(p.right, x);
            p.top = std::min(p.top, y), p.bottom = std::max(p.bottom, y);
        }
    return p;
}

TEST_F(PackagedHeroArt, PosesStandOnThePivotAndDifferFrameToFrame) {
    for (const std::string& name : set->animation_names()) {
        const AnimationSet::Animation* a = set->find(name);
        std::set<std::string> distinct;
        for (size_t i = 0; i < a->frames.size(); ++i) {
            const FramePicture p = picture_of(a->frames[i]);
            const std::string where = name + "[" + std::to_string(i) + "]";
            ASSERT_GT(p.opaque, 1500u) << where << ": a figure is drawn";
            // Together with the next check this makes the figure straddle x = 190, the pivot's
            // column in the cell.
            EXPECT_LE(p.left, 190) << where;
            EXPECT_GE(p.right, 190) << where;
            EXPECT_LE(p.bottom, 297) << where << ": nothing below the ground line";
            EXPECT_GE(p.top, 40) << where;
            const bool on_the_ground = name != "jump" && name != "fall";
            if (on_the_ground) {
                // The root's line is y = 296, so the lowest opaque row may lie from 292 to 297.
                // Jump and fall are exempt from the lower limit only.
                EXPECT_GE(p.bottom, 292) << where << ": stands on the root's line";
            }
            // A standing pose is about as tall as the movement body (96 px) plus the hood.
            if (name == "idle" || name == "run") {
                // Allows heights from 90 to 118 px, which puts the top row between 178 and 206.
                EXPECT_NEAR(296 - p.top, 104, 14) << where;
            }
            distinct.insert(p.bytes);
        }
        // The set keeps one copy of equal pictures, so four frames with one repeated would give 3
        // and fail.
        EXPECT_EQ(distinct.size(), a->frames.size()) << name << ": every frame a pose of its own";
    }
}

// Only an object with some content is asked for, because load_runtime() accepts any keys.
TEST_F(PackagedHeroArt, CharacterRuntimeMetadataIsAnObject) { EXPECT_FALSE(B::load_runtime().empty()); }

// --- the generator ---

const std::string TOOL = std::string(KELVARO_BIN_DIR) + "/kelvaro-assetgen";

// A file that cannot be opened reads as an empty string, so a missing counterpart shows up as a
// mismatch and not as an exception.
std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run_generator(const std::string& out) {
    return std::system((TOOL + " --out " + out + " > /dev/null 2>&1").c_str());
}

TEST(HeroArtGenerator, WritesTheCommittedBytesEveryRun) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-assetgen not built";
    // Two separate folders, so the second run cannot pick up anything the first one left.
    test::TempFolder a, b;
    ASSERT_EQ(run_generator(a.path()), 0);
    ASSERT_EQ(run_generator(b.path()), 0);
    const fs::path committed = fs::path(KELVARO_DEFAULT_DATA_ROOT) / "assets/animations";
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(a.path()) / "assets/animations")) {
        ++files;
        const fs::path name = e.path().filename();
        EXPECT_EQ(bytes_of(e.path()), bytes_of(fs::path(b.path()) / "assets/animations" / name)) << name;
        EXPECT_EQ(bytes_of(e.path()), bytes_of(committed / name))
            << name << " differs from the committed file";
    }
    // The loop sees only what the first run wrote, so a generator that wrote fewer files would
    // pass it. The count closes that gap.
    EXPECT_EQ(files, 14);  // 11 atlases and 3 metadata files
    EXPECT_EQ(bytes_of(fs::path(a.path()) / "preview/hero_animations.png"),
              bytes_of(fs::path(KELVARO_DEFAULT_DATA_ROOT).parent_path() / "docs/hero_animations.png"));
}

}  // namespace
}  // namespace kel
