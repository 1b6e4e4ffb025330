// The hero's animation set: fixed geometry, every check of the attack metadata (each failing on one
// broken value of a valid fixture), the build rules, and the manifest files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "actors/player/sprite_frames_builder.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/math/rect2.h"
#include "engine/os/os.h"
#include "engine/render/textures.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using B = SpriteFramesBuilder;

// Tests that need other files work on a temporary copy of this folder, so the shared fixture stays
// valid for the rest.
const std::string VALID_ROOT = std::string(KELVARO_TEST_FIXTURES) + "/actors/player_art/valid";
const std::string ANIMATIONS = "assets/animations/";

// The sentence a call breaks (strict contracts throw it), or "" when it passes.
std::string broken_sentence(const std::function<void()>& call) {
    // Only a broken contract is caught, and any other exception fails the test. Since the first
    // broken check throws, the sentence also shows which check ran first when several would fail.
    try {
        call();
    } catch (const ContractViolation& v) {
        return v.sentence();
    }
    return "";
}

TEST(SpriteFramesBuilderGeometry, FixedValuesAgree) {
    EXPECT_EQ(B::CELL, Vector2(512, 320));
    EXPECT_EQ(B::PIVOT, Vector2(190, 296));
    // The cell's centre is (256, 160). Less the pivot (190, 296) that gives (66, -136), the shift
    // that puts the pivot on the root when the sprite is drawn centred.
    EXPECT_EQ(B::ROOT_OFFSET, B::CELL * 0.5f - B::PIVOT);
    EXPECT_EQ(B::ROOT_OFFSET, Vector2(66, -136));
    EXPECT_EQ(B::BODY_CENTER_ROOT_RELATIVE, Vector2(0, -48));
    EXPECT_EQ(B::BODY_HALF_EXTENTS, Vector2(22, 48));
    EXPECT_EQ(B::root_offset_for_facing(true), Vector2(66, -136));
    // Facing left mirrors the cell, so only x changes sign and the height stays the same.
    EXPECT_EQ(B::root_offset_for_facing(false), Vector2(-66, -136));
    EXPECT_EQ(B::MANIFEST_PATH, "assets/animations/manifest.json");
    EXPECT_EQ(B::ATTACK_RUNTIME_PATH, "assets/animations/player-attacks.json");
    EXPECT_EQ(B::RUNTIME_PATH, "assets/animations/character_runtime.json");
}

TEST(SpriteFramesBuilderGeometry, BodyBoxStandsOnTheRoot) {
    const Vector2 root(100, 704);
    // The centre is (100, 656), and the half extents (22, 48) spread it from (78, 608) to (122,
    // 704), so the box's bottom is exactly the root's y.
    const Rect2 body = Rect2::from_center(root + B::BODY_CENTER_ROOT_RELATIVE, B::BODY_HALF_EXTENTS);
    EXPECT_EQ(body, Rect2(78, 608, 44, 96));
    EXPECT_EQ(body.bottom(), root.y);
}

TEST(SpriteFramesBuilderGeometry, PivotLandsOnTheRootEitherFacing) {
    // A centred sprite's cell spans offset +- CELL/2 around the root.
    const Vector2 right_left_edge = B::root_offset_for_facing(true) - B::CELL * 0.5f;
    // The cell's top left corner is (66 - 256, -136 - 160) = (-190, -296), and adding the pivot
    // returns to the root at (0, 0).
    EXPECT_EQ(right_left_edge + B::PIVOT, Vector2(0, 0));
    // Mirrored, the pivot sits CELL.x - PIVOT.x = 322 from the cell's left edge.
    const Vector2 left_left_edge = B::root_offset_for_facing(false) - B::CELL * 0.5f;
    // Here the left edge is -66 - 256 = -322, so the mirrored pivot at 322 also lands on 0.
    EXPECT_EQ(left_left_edge.x + 322.0f, 0.0f);
    EXPECT_EQ(B::CELL.x - B::PIVOT.x, 322.0f);
}

// Gives every test a fresh OS, a development build and the valid fixture as data root. The helpers
// hand out new metadata and sets, so a test can break its own without touching another's.
class PlayerArtFixture : public ::testing::Test {
protected:
    void SetUp() override {
        OS::reset();
        // Without this flag the digests would not be compared, and the wrong digest cases would
        // pass validation.
        OS::get().set_development_build(true);
        PackagedData::set_data_root(VALID_ROOT);
    }
    void TearDown() override {
        PackagedData::reset_data_root();
        OS::reset();
    }
    // Reads the file again on every call, so what one case breaks is gone in the next.
    static Dict valid_metadata() {
        const JsonRead r = read_json(ANIMATIONS + "player-attacks.json");
        EXPECT_TRUE(r.ok()) << r.message;
        return r.value.as_dict();
    }
    // Returns a reference into the metadata passed in, so edits land there. It must not be kept
    // across a change to the attacks list. In the fixture's order 0 is the jab, 1 the tackle and 2
    // the duck jab.
    static Dict& attack(Dict& metadata, size_t i) {
        return *metadata.find("attacks")->list_ptr()->at(i).dict_ptr();
    }
    static Dict& stance(Dict& metadata) { return *metadata.find("stances")->list_ptr()->at(0).dict_ptr(); }
    // The base set as build() makes it from the fixture manifest: idle 2 and jab 2 from their atlases.
    static AnimationSet base_set() {
        // The jab's 12 fps, no loop and 2 frames must equal its metadata entry, or even the valid
        // fixture would fail validation.
        AnimationSet set;
        for (const char* name : {"idle", "jab"}) {
            // The name is a C string, so it is compared through std::string; a plain == between
            // two C strings would compare addresses.
            set.add_animation(name, name == std::string("jab") ? 12.0 : 6.0, name != std::string("jab"));
            set.add_strip_frames(name, Textures::load(ANIMATIONS + name + ".png"), B::CELL, 2);
        }
        return set;
    }
};

TEST_F(PlayerArtFixture, ValidFixturePasses) {
    EXPECT_TRUE(B::validate_attack_runtime(valid_metadata(), base_set()));
    // An empty set passes too: an attack's base animation is compared with its entry only when the
    // set has one.
    EXPECT_TRUE(B::validate_attack_runtime(valid_metadata(), AnimationSet()));
}

// One row of the table: a label for failures, an edit to a valid copy of the metadata, and the
// exact sentence the validation must then give.
struct MetadataCase {
    const char* what;
    std::function<void(Dict&)> breaks;
    const char* sentence;
};

// Takes anything that converts to a Value, so a case can mix text with numbers or pass infinity
// while the list keeps the required length of two.
Value pair(Value a, Value b) { return Value(List{std::move(a), std::move(b)}); }

// Most rows break one value, so the sentence can come only from the check meant. Rows that break
// two also pin the order of the checks.
TEST_F(PlayerArtFixture, EachMetadataCheckFailsOnOneBrokenValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<MetadataCase> cases = {
        {"no cell", [](Dict& m) { m.erase("cell"); },
         "Player attack metadata cell must be exactly two finite numbers"},
        {"three cell numbers",
         [](Dict& m) {
             // All three numbers are finite and the first two are right, so only the length can be
             // at fault.
             m.set("cell", List{512, 320, 1});
         },
         "Player attack metadata cell must be exactly two finite numbers"},
        {"text cell", [](Dict& m) { m.set("cell", pair("512", 320)); },
         "Player attack metadata cell must be exactly two finite numbers"},
        {"cell height", [](Dict& m) { m.set("cell", pair(512, 321)); }, "Player attack cell drift"},
        {"infinite pivot", [&](Dict& m) { m.set("pivot", pair(190, inf)); },
         "Player attack metadata pivot must be exactly two finite numbers"},
        {"pivot x", [](Dict& m) { m.set("pivot", pair(190.5, 296)); }, "Player attack pivot drift"},
        {"no attacks", [](Dict& m) { m.erase("attacks"); }, "Player attack metadata requires attacks"},
        {"attacks object", [](Dict& m) { m.set("attacks", Dict{}); },
         "Player attack metadata requires attacks"},
        {"fourth attack",
         [](Dict& m) {
             // Its atlas is missing too: the count fails before any atlas is looked at.
             Dict extra = attack(m, 0);
             extra.set("runtime_texture", "assets/animations/none.png");
             m.find("attacks")->list_ptr()->push_back(extra);
         },
         "Player attack metadata must contain exactly the expected attack entries"},
        {"two attacks", [](Dict& m) { m.find("attacks")->list_ptr()->pop_back(); },
         "Player attack metadata must contain exactly the expected attack entries"},
        {"entry not an object", [](Dict& m) { m.find("attacks")->list_ptr()->at(1) = Value("tackle"); },
         "Player attack entry must be a dictionary"},
        {"entry without fps", [](Dict& m) { attack(m, 0).erase("fps"); }, "Player attack entry missing fps"},
        {"entry without two keys",
         [](Dict& m) {
             // Two keys are missing but only frames is reported, which pins that the key check
             // looks for frames before atlas_sha256.
             attack(m, 0).erase("atlas_sha256");
             attack(m, 0).erase("frames");
         },
         "Player attack entry missing frames"},
        {"entry without digest", [](Dict& m) { attack(m, 2).erase("atlas_sha256"); },
         "Player attack entry missing atlas_sha256"},
        {"numeric texture", [](Dict& m) { attack(m, 1).set("runtime_texture", 5); },
         "Player attack ID, animation, texture, and digest fields must be strings"},
        {"empty digest", [](Dict& m) { attack(m, 1).set("atlas_sha256", ""); },
         "Player attack string fields must not be empty"},
        {"duplicate id", [](Dict& m) { attack(m, 1).set("attack_id", "player_jab"); },
         "Duplicate player attack ID: player_jab"},
        {"duplicate animation", [](Dict& m) { attack(m, 1).set("animation_name", "jab"); },
         "Duplicate player attack animation: jab"},
        {"jab mapped to tackle", [](Dict& m) { attack(m, 0).set("animation_name", "tackle"); },
         "Unexpected player attack ID/animation mapping: player_jab -> tackle"},
        {"unknown id", [](Dict& m) { attack(m, 2).set("attack_id", "player_kick"); },
         "Unexpected player attack ID/animation mapping: player_kick -> duck_jab"},
        {"fractional frames", [](Dict& m) { attack(m, 0).set("frames", 2.5); },
         "Player attack frames must be a finite positive integer: jab"},
        {"zero frames", [](Dict& m) { attack(m, 1).set("frames", 0); },
         "Player attack frames must be a finite positive integer: tackle"},
        {"bool frames", [](Dict& m) { attack(m, 0).set("frames", true); },
         "Player attack frames must be a finite positive integer: jab"},
        {"zero fps", [](Dict& m) { attack(m, 2).set("fps", 0.0); },
         "Player attack FPS must be a finite positive number: duck_jab"},
        {"text loop", [](Dict& m) { attack(m, 0).set("loop", "false"); },
         "Player attack loop must be a bool: jab"},
        {"one pivot number", [](Dict& m) { attack(m, 1).set("pivot", List{190}); },
         "Player attack pivot must be exactly two finite numbers: tackle"},
        {"entry pivot", [](Dict& m) { attack(m, 1).set("pivot", pair(190, 297)); },
         "Attack pivot drift: tackle"},
        {"missing atlas", [](Dict& m) { attack(m, 2).set("runtime_texture", "assets/animations/gone.png"); },
         "Missing attack atlas: assets/animations/gone.png"},
        {"wrong digest", [](Dict& m) { attack(m, 1).set("atlas_sha256", std::string(64, 'a')); },
         "Attack atlas SHA-256 disagrees with metadata: tackle"},
        {"atlas narrower than frames", [](Dict& m) { attack(m, 1).set("frames", 4); },
         "Attack atlas dimensions disagree with metadata: tackle"},
        {"base jab fps", [](Dict& m) { attack(m, 0).set("fps", 12.001); },
         "Existing attack FPS disagrees with metadata: jab"},
        {"base jab loop", [](Dict& m) { attack(m, 0).set("loop", true); },
         "Existing attack loop disagrees with metadata: jab"},
        {"no stances", [](Dict& m) { m.erase("stances"); },
         "Player runtime metadata requires exactly one duck stance entry"},
        {"two stances", [](Dict& m) { m.find("stances")->list_ptr()->push_back(stance(m)); },
         "Player runtime metadata requires exactly one duck stance entry"},
        {"stance not an object", [](Dict& m) { m.find("stances")->list_ptr()->at(0) = Value(1); },
         "Player duck stance entry must be a dictionary"},
        {"stance without pivot", [](Dict& m) { stance(m).erase("pivot"); },
         "Player duck stance entry missing pivot"},
        {"stance without digest", [](Dict& m) { stance(m).erase("atlas_sha256"); },
         "Player duck stance entry missing atlas_sha256"},
        {"stance id", [](Dict& m) { stance(m).set("stance_id", "player_crouch"); },
         "Unexpected player duck stance identity or loop policy"},
        {"stance animation", [](Dict& m) { stance(m).set("animation_name", "crouch"); },
         "Unexpected player duck stance identity or loop policy"},
        {"stance not looping", [](Dict& m) { stance(m).set("loop", false); },
         "Unexpected player duck stance identity or loop policy"},
        {"stance pivot", [](Dict& m) { stance(m).set("pivot", pair(190, 290)); },
         "Player duck stance pivot drift"},
        {"stance of five frames", [](Dict& m) { stance(m).set("frames", 5); },
         "Player duck stance atlas contract drift"},
        {"stance fps", [](Dict& m) { stance(m).set("fps", -6); }, "Player duck stance atlas contract drift"},
        {"stance atlas size", [](Dict& m) { stance(m).set("runtime_texture", "assets/animations/jab.png"); },
         "Player duck stance atlas contract drift"},
        {"stance atlas missing",
         [](Dict& m) { stance(m).set("runtime_texture", "assets/animations/gone.png"); },
         "Player duck stance atlas contract drift"},
        {"stance digest", [](Dict& m) { stance(m).set("atlas_sha256", std::string(64, 'b')); },
         "Player duck stance atlas SHA-256 disagrees with metadata"},
    };
    // One base set serves all the cases, since validation only reads it. The metadata is made anew
    // inside the loop because each case edits it.
    const AnimationSet base = base_set();
    for (const MetadataCase& c : cases) {
        Dict metadata = valid_metadata();
        c.breaks(metadata);
        // Runs under strict contracts, where the broken check throws. This must come before the
        // lenient scope opens, or nothing would be thrown and the sentence would be empty.
        EXPECT_EQ(broken_sentence([&] { B::validate_attack_runtime(metadata, base); }), c.sentence) << c.what;
        // Without strict contracts the same check answers false, with its sentence in the error log.
        ContractModeScope lenient(ContractMode::CONTINUE);
        // Must exist before the next call to catch its error. The capture and the lenient scope
        // both end with the loop body, so the next case starts strict again with an empty log.
        LogCapture log;
        EXPECT_FALSE(B::validate_attack_runtime(metadata, base)) << c.what;
        EXPECT_TRUE(log.has_error(c.sentence)) << c.what;
    }
}

// The counterpart of MetadataCase: here the metadata stays valid and the base set is edited, so
// the two disagree from the other side.
struct BaseSetCase {
    const char* what;
    std::function<void(AnimationSet&)> breaks;
    const char* sentence;
};

TEST_F(PlayerArtFixture, BaseAnimationMustAgreeWithItsAttackEntry) {
    // The off-cell case below reaches the region check only because a jab atlas loaded here passes
    // the identity check against the one named in the metadata.
    const auto jab_atlas = Textures::load(ANIMATIONS + "jab.png");
    const auto idle_atlas = Textures::load(ANIMATIONS + "idle.png");
    const std::vector<BaseSetCase> cases = {
        {"one frame short",
         [&](AnimationSet& s) {
             // The animation is rebuilt with its valid rate and loop and one frame instead of two,
             // so the count is the only difference.
             s.remove_animation("jab"), s.add_animation("jab", 12.0, false),
                 s.add_strip_frames("jab", jab_atlas, B::CELL, 1);
         },
         "Existing attack frame count disagrees with metadata: jab"},
        {"other rate", [](AnimationSet& s) { s.set_fps("jab", 10.0); },
         "Existing attack FPS disagrees with metadata: jab"},
        {"looping", [](AnimationSet& s) { s.set_loop("jab", true); },
         "Existing attack loop disagrees with metadata: jab"},
        {"frame without atlas",
         [&](AnimationSet& s) {
             s.remove_animation("jab"), s.add_animation("jab", 12.0, false);
             s.add_strip_frames("jab", jab_atlas, B::CELL, 1);
             // The count is right and the region is where frame 1 belongs, so validation gets as
             // far as the frames and stops at the missing atlas of index 1.
             s.add_frame("jab", AtlasRegion(nullptr, Rect2(512, 0, 512, 320)));
         },
         "Existing attack frame is not an atlas region: jab[1]"},
        {"frame from another atlas",
         [&](AnimationSet& s) {
             s.remove_animation("jab"), s.add_animation("jab", 12.0, false);
             // Two cells of the idle atlas have the same count and regions as the jab's, so only
             // the atlas differs, and the first frame already reports it.
             s.add_strip_frames("jab", idle_atlas, B::CELL, 2);
         },
         "Existing attack frame atlas identity disagrees with metadata: jab[0]"},
        {"frame off its cell",
         [&](AnimationSet& s) {
             s.remove_animation("jab"), s.add_animation("jab", 12.0, false);
             s.add_strip_frames("jab", jab_atlas, B::CELL, 1);
             // Frame 1 starts at the right x of 512 but is 256 wide, half a cell, so a check of
             // the position alone would miss it.
             s.add_frame("jab", AtlasRegion(jab_atlas, Rect2(512, 0, 256, 320)));
         },
         "Existing attack frame region disagrees with fixed cell: jab[1]"},
    };
    for (const BaseSetCase& c : cases) {
        // Each case edits a new set, because the edits remove and replace the jab.
        AnimationSet set = base_set();
        c.breaks(set);
        EXPECT_EQ(broken_sentence([&] { B::validate_attack_runtime(valid_metadata(), set); }), c.sentence)
            << c.what;
    }
    // A rate inside the approximate-equality tolerance still agrees.
    AnimationSet close = base_set();
    // Off by 0.00001 is accepted, while the 12.001 fps of the metadata table is refused, so the
    // tolerance at this rate lies between the two.
    close.set_fps("jab", 12.0 + 0.00001);
    EXPECT_TRUE(B::validate_attack_runtime(valid_metadata(), close));
}

TEST_F(PlayerArtFixture, AttackEntriesInAnyOrderAreAccepted) {
    Dict metadata = valid_metadata();
    List& attacks = *metadata.find("attacks")->list_ptr();
    // The two swaps turn jab, tackle, duck jab into duck jab, jab, tackle. No entry keeps its
    // place, so a check that went by position would fail on all three.
    std::swap(attacks[0], attacks[2]);
    std::swap(attacks[1], attacks[2]);
    EXPECT_TRUE(B::validate_attack_runtime(metadata, base_set()));
}

TEST_F(PlayerArtFixture, DigestsAreComparedOnlyInADevelopmentBuild) {
    // Overrides the flag the fixture has just set; everything else stays as in the other tests.
    OS::get().set_development_build(false);
    Dict metadata = valid_metadata();
    attack(metadata, 0).set("atlas_sha256", "not-a-digest");
    // A number is accepted here because the stance's digest is not checked for its type. For the
    // attacks the digest must be a string even in this mode.
    stance(metadata).set("atlas_sha256", 7);
    EXPECT_TRUE(B::validate_attack_runtime(metadata, base_set()));
    // The strings must still be there and non-empty for the attacks, and the stance's key present.
    Dict empty_digest = valid_metadata();
    // Only the comparison of digests is tied to the development build. The checks on the fields
    // themselves still run, so an emptied or erased one is refused here as well.
    attack(empty_digest, 1).set("atlas_sha256", "");
    EXPECT_EQ(broken_sentence([&] { B::validate_attack_runtime(empty_digest, base_set()); }),
              "Player attack string fields must not be empty");
    Dict no_stance_digest = valid_metadata();
    stance(no_stance_digest).erase("atlas_sha256");
    EXPECT_EQ(broken_sentence([&] { B::validate_attack_runtime(no_stance_digest, base_set()); }),
              "Player duck stance entry missing atlas_sha256");
}

TEST_F(PlayerArtFixture, BuildTakesTheHeroNamesAndFillsInFromTheMetadata) {
    // Built from the unchanged fixture: the manifest's animations go in first, then the metadata
    // fills in the hero names still missing.
    const auto set = B::build();
    // "idle_transition" and "sparkle" are not hero names; jab comes from the manifest, the others
    // from the stance and attack entries, in that order.
    EXPECT_EQ(set->animation_names(),
              (std::vector<std::string>{"idle", "jab", "duck", "tackle", "duck_jab"}));
    EXPECT_EQ(set->frame_count("idle"), 2);
    EXPECT_EQ(set->fps("idle"), 6.0);
    EXPECT_TRUE(set->loops("idle"));
    EXPECT_EQ(set->frame_count("duck"), 4);
    EXPECT_TRUE(set->loops("duck"));
    // The manifest gives no tackle, so its rate, loop and frames can come only from its attack
    // entry.
    EXPECT_EQ(set->fps("tackle"), 14.0);
    EXPECT_FALSE(set->loops("tackle"));
    // Asserted so that the loop below does not read through a frame that is not there.
    ASSERT_EQ(set->frame_count("tackle"), 3);
    for (int i = 0; i < 3; ++i) {
        const AtlasRegion* f = set->frame("tackle", i);
        EXPECT_EQ(f->atlas->path(), "assets/animations/tackle.png");
        // Frames are cut from left to right, so the three regions start at x = 0, 512 and 1024.
        EXPECT_EQ(f->region, Rect2(512.0f * float(i), 0, 512, 320));
    }
}

// A copy of the valid fixture with some files replaced, as the data root.
class PlayerArtVariant : public PlayerArtFixture {
protected:
    // The base SetUp() points the data root at the shared fixture, so it must run first; called
    // last, it would undo the switch to the copy. The inherited TearDown() resets the root.
    void SetUp() override {
        PlayerArtFixture::SetUp();
        // The whole tree is copied, so a test replaces only the files it is about and the rest
        // stay valid.
        fs::copy(VALID_ROOT, _root.path(), fs::copy_options::recursive);
        PackagedData::set_data_root(_root.path());
    }
    // Writes only into the copy. Call it before the load or build that should see the new text.
    void replace(const std::string& name, const std::string& text) { _root.write(ANIMATIONS + name, text); }
    void remove(const std::string& name) { fs::remove(_root.file(ANIMATIONS + name)); }
    // Lives as long as the test object, so the files are still there when TearDown() runs.
    test::TempFolder _root;
};

TEST_F(PlayerArtVariant, BaseAnimationDisagreeingWithItsAttackLeavesTheSetEmpty) {
    // The jab has one frame here while its attack entry says two. The idle entry is sound, so an
    // empty set below shows that one disagreement discards the whole set and not just the jab.
    replace("manifest.json", R"({"animations": [{"name": "idle", "fps": 6, "loop": true, "frames": 2},
                                                {"name": "jab", "fps": 12, "loop": false, "frames": 1}]})");
    EXPECT_EQ(broken_sentence([] { B::build(); }),
              "Existing attack frame count disagrees with metadata: jab");
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    // With lenient contracts build() still returns a set, so a caller gets an empty one and not a
    // null pointer.
    EXPECT_EQ(B::build()->animation_count(), 0u);
    EXPECT_TRUE(log.has_error("Existing attack frame count disagrees with metadata: jab"));
}

TEST_F(PlayerArtVariant, BaseDuckWinsOverTheStanceWhateverItsFrameCount) {
    // This duck differs from the stance entry in rate, loop and frame count, and none of it is
    // reported. That is unlike an attack, whose base animation must agree with its entry.
    replace("manifest.json", R"({"animations": [{"name": "duck", "fps": 3, "loop": false, "frames": 2}]})");
    const auto set = B::build();
    EXPECT_EQ(set->frame_count("duck"), 2);
    EXPECT_EQ(set->fps("duck"), 3.0);
    EXPECT_FALSE(set->loops("duck"));
    // The manifest no longer lists the jab, so it is filled in from its attack entry just as the
    // tackle is.
    EXPECT_EQ(set->frame_count("jab"), 2);  // the attack entry's own atlas
}

TEST_F(PlayerArtVariant, ManifestNamingAHeroNameTwiceIsABrokenContract) {
    // The two entries differ in rate and frame count, so the result shows which of them was kept.
    replace("manifest.json", R"({"animations": [{"name": "idle", "fps": 6, "loop": true, "frames": 2},
                                                {"name": "idle", "fps": 9, "loop": true, "frames": 1}]})");
    EXPECT_EQ(broken_sentence([] { B::build(); }), "Animation manifest lists idle more than once");
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    const auto set = B::build();
    // A rate of 9 would mean the repeated entry had replaced the first. Under lenient contracts
    // the repeat is reported and the build goes on.
    EXPECT_EQ(set->fps("idle"), 6.0);  // the first entry stands
}

// The steps build on one another in the same folder and rely on the loaders reading the file again
// on every call.
TEST_F(PlayerArtVariant, UnreadableFilesAreBrokenContracts) {
    remove("manifest.json");
    EXPECT_EQ(broken_sentence([] { B::load_manifest(); }), "Animation manifest did not parse");
    // This is valid JSON but a list at the top. It is refused with the same sentence as a missing
    // file, so the loader asks for an object and not just for text that parses.
    replace("manifest.json", "[1, 2]");
    EXPECT_EQ(broken_sentence([] { B::build(); }), "Animation manifest did not parse");
    // Cut off in the middle of a value, so this one fails in the JSON reader itself.
    replace("player-attacks.json", "{\"cell\": ");
    EXPECT_EQ(broken_sentence([] { B::load_attack_runtime(); }),
              "Player attack runtime metadata did not parse");
    remove("character_runtime.json");
    EXPECT_EQ(broken_sentence([] { B::load_runtime(); }), "Character runtime metadata did not parse");
    // Any object will do: the key is made up, and load_runtime() hands it back without checking
    // what it holds.
    replace("character_runtime.json", "{\"anything\": 1}");
    EXPECT_EQ(B::load_runtime().size(), 1u);
}

TEST_F(PlayerArtVariant, MissingBaseAtlasIsNamed) {
    // The fixture has no atlas for run, so the build stops at this entry and names the path it
    // looked for.
    replace("manifest.json", R"({"animations": [{"name": "run", "fps": 12, "loop": true, "frames": 8}]})");
    EXPECT_EQ(broken_sentence([] { B::build(); }), "Missing atlas: assets/animations/run.png");
}

TEST_F(PlayerArtVariant, BrokenMetadataFileLeavesTheSetEmpty) {
    // An empty object parses, so the load succeeds and the validation fails at its first check,
    // the cell. The fixture's manifest is untouched, so the empty set shows that sound base
    // animations are dropped as well.
    replace("player-attacks.json", "{}");
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    EXPECT_EQ(B::build()->animation_count(), 0u);
    EXPECT_TRUE(log.has_error("Player attack metadata cell must be exactly two finite numbers"));
}

}  // namespace
}  // namespace kel
