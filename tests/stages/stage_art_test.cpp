// The stage art step: the panels, placements, markers and vents the packaged art gives, and the
// checks that refuse art disagreeing with itself, with the typed manifest or with the stage data.
// Broken cases run on a copy of the packaged data with one file changed, in release mode (the
// check logs its sentence and the start-up stops there).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "content/pit_hazard_definition.h"
#include "engine/core/log.h"
#include "engine/io/json_value.h"
#include "engine/io/sha256.h"
#include "engine/os/os.h"
#include "engine/render/png_file.h"
#include "engine/render/sprite2d.h"
#include "engine/render/texture.h"
#include "engine/render/textures.h"
#include "engine/resource/scene_file.h"
#include "stage_world.h"
#include "stages/pit_hazard_cue.h"
#include "stages/stage_art_loader.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;
using Art = StageArtLoader;

// Paths are relative to the data root. CHUNK_04 is also compared as text with the entries of the
// manifest's runtime_assets list, so its spelling must match the one used there.
constexpr const char* CHUNK_01 = "assets/stages/phase08_expansion/panorama_chunk_01_x0000.png";
constexpr const char* CHUNK_04 = "assets/stages/phase08_expansion/panorama_chunk_04_x4047.png";
constexpr const char* S02_CHUNK_01 = "assets/stages/stage02_environment/panorama_chunk_01_x0000.png";

// A copy of the packaged data that a test may change; the real data root comes back afterwards.
class StageArt : public ::testing::Test {
protected:
    // The order matters: the copy must be complete before the data root points at it, and the
    // caches are emptied before the catalog loads, so nothing read from the real root is reused.
    // The development flag is saved here because tests change it.
    void SetUp() override {
        fs::copy(KELVARO_DEFAULT_DATA_ROOT, data.path(), fs::copy_options::recursive);
        PackagedData::set_data_root(data.path());
        ResourceLoader::clear_cache();
        SceneFile::clear_cache();
        _dev = OS::get().is_development_build();
        catalog = packaged_catalog_here();
    }
    // Puts the process-wide state back for the next test. The caches are emptied after the root is
    // reset, since entries loaded from the temporary copy would otherwise outlive it. gtest
    // destroys the fixture, and the folder with it, after this runs.
    void TearDown() override {
        OS::get().set_development_build(_dev);
        PackagedData::reset_data_root();
        ResourceLoader::clear_cache();
        SceneFile::clear_cache();
    }
    // Both registrations come before the load. The fixture keeps the returned pointer, so the
    // catalog object survives a later ResourceLoader::clear_cache and each start in the test
    // shares that one object.
    std::shared_ptr<const StageCatalog> packaged_catalog_here() {
        register_content_types();
        register_actor_types();
        return ResourceLoader::load_as<StageCatalog>(CATALOG_PATH);
    }

    // A parse failure is recorded without stopping the test, and the call goes on to take a
    // dictionary from whatever v then holds.
    Dict read(const std::string& path) {
        Value v;
        EXPECT_TRUE(parse_json(data.read(path), v)) << path;
        return v.as_dict();
    }
    void write(const std::string& path, const Dict& d) { data.write(path, print_ordered_json(Value(d))); }
    // Changes one JSON file through fn.
    void edit(const std::string& path, const std::function<void(Dict&)>& fn) {
        // The whole document is parsed, changed and printed again, so the text on disk may differ
        // from the packaged text beyond the edited value. Tests that need the file back keep the
        // raw text from data.read and write that, instead of undoing the edit.
        Dict d = read(path);
        fn(d);
        write(path, d);
    }

    // Hands back the world whether or not the stage started, so a caller must look at
    // loader->is_started() before using its layers.
    std::unique_ptr<StageWorld> start(const std::string& stage_id) {
        StageSetup setup;
        setup.catalog = catalog;
        setup.stage_id = stage_id;
        return std::make_unique<StageWorld>(setup);
    }
    // The first error of a start-up in release mode ("" when it started).
    std::string first_error(const std::string& stage_id) {
        // Must be in force before the world is built, so that a broken check logs and returns
        // instead of stopping the test. The log capture is likewise opened before the start, and
        // both end with this call.
        ContractModeScope release(ContractMode::CONTINUE);
        LogCapture log;
        auto w = start(stage_id);
        if (w->loader->is_started()) {
            // A start that succeeds must also be free of logged errors, so a test expecting an
            // empty result checks both things.
            EXPECT_TRUE(log.errors().empty());
        }
        // The test for an empty log guards front(), which needs at least one element. A start that
        // stopped without logging an error therefore gives an empty string too.
        return w->loader->is_started() || log.errors().empty() ? "" : log.errors().front();
    }

    // gtest builds a new fixture for each test, so each test gets its own copy and edits do not
    // leak from one test to the next.
    TempFolder data;
    std::shared_ptr<const StageCatalog> catalog;

private:
    bool _dev = true;
};

// Gives a reference into d, not a copy, so a set on the result changes the document that edit
// writes back. The list must exist and entry i must be a dictionary, because each lookup is
// dereferenced at once.
Dict& row(Dict& d, const char* list, size_t i) { return *d.find(list)->list_ptr()->at(i).dict_ptr(); }
Value pair(int a, int b) { return Value(List{Value(a), Value(b)}); }

TEST(StageArtPairs, PairsAreTwoNumbersCutToWholeNumbersWithinRange) {
    struct Case {
        List value;
        std::optional<Vector2i> expected;
    };
    // Fractions are cut toward zero, not rounded: 1.9 gives 1 and -2.7 gives -2. Lists of one or
    // three values are refused, and so are a numeric string and a boolean. 3e9 and -3e9 lie
    // outside the 32-bit integer range, which ends at 2147483647 and -2147483648.
    const std::vector<Case> cases = {
        {{Value(3), Value(-4)}, Vector2i{3, -4}},
        {{Value(1.9), Value(-2.7)}, Vector2i{1, -2}},
        {{Value(1)}, std::nullopt},
        {{Value(1), Value(2), Value(3)}, std::nullopt},
        {{Value("1"), Value(2)}, std::nullopt},
        {{Value(true), Value(2)}, std::nullopt},
        {{Value(3e9), Value(0)}, std::nullopt},
        {{Value(0), Value(-3e9)}, std::nullopt},
    };
    ContractModeScope release(ContractMode::CONTINUE);
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Art::json_vector2i(Value(c.value)), c.expected);
        // Checks both directions: a refused value must log the sentence, and an accepted one must
        // not. The capture is opened anew for each case, so an earlier refusal cannot satisfy a
        // later one.
        EXPECT_EQ(log.has_error("Expected a two-value integer coordinate"), !c.expected.has_value());
    }
    LogCapture log;
    // A dictionary is refused with the same sentence as a list of the wrong length.
    EXPECT_EQ(Art::json_vector2i(Value(Dict{})), std::nullopt);
    EXPECT_TRUE(log.has_error("Expected a two-value integer coordinate"));
}

TEST_F(StageArt, Stage01PanelsLieEdgeToEdgeAndThePlacementsStandOnTheirRoots) {
    auto w = start("swamp_walk_01");
    ASSERT_TRUE(w->loader->is_started());
    StageLoader& l = *w->loader;
    ASSERT_EQ(l.panel_layer->child_count(), 4u);
    // x is the sum of the widths so far, so each panel must begin exactly where the one before it
    // ends. A gap or an overlap of one pixel fails at the panel where it occurs, and the final sum
    // is the full width of the art.
    float x = 0;
    for (size_t i = 0; i < 4; ++i) {
        auto* panel = static_cast<Sprite2D*>(l.panel_layer->child_at(i));
        EXPECT_EQ(panel->position(), Vector2(x, 0)) << panel->name();
        EXPECT_EQ(panel->texture()->height(), 941);
        x += float(panel->texture()->width());
    }
    EXPECT_EQ(x, 5396.0f);
    ASSERT_NE(l.stage_asset_manifest, nullptr);

    // Retired obstacle placements draw nothing and build nothing; Phase 09 gives the two obstacles.
    EXPECT_EQ(l.presentation_layer->child("retired_root_hop_log_01"), nullptr);
    EXPECT_EQ(l.obstacle_layer->child_count(), 2u);
    // A static_cast of a null pointer stays null, so the check on the next line still catches a
    // missing child.
    auto* log = static_cast<Sprite2D*>(l.presentation_layer->child("root_hop_log_01"));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->position(), Vector2(960, 704));
    // Moving the texture left by half its width and up by its full height puts its bottom centre
    // on the node's position, so the log stands on (960, 704) instead of hanging from it.
    EXPECT_EQ(log->offset(), -Vector2(log->texture()->width() / 2, log->texture()->height()));
    EXPECT_EQ(log->meta().get("asset_id", Value()).as_text(), "root_hop_log_01_art");
    EXPECT_NE(l.presentation_layer->child("home_ward_missing"), nullptr);  // a story marker, by event id
    EXPECT_NE(l.presentation_layer->child("guide_stake_root_hop"), nullptr);

    // Each rim holds its marker, standing on its gap's midpoint on the ground line.
    ASSERT_EQ(l.hazard_presentation_layer->child_count(), 2u);
    for (const auto& pit : l.get_pit_hazards()) {
        // The rim is looked up by the hazard's id. The dynamic_cast gives null both for a missing
        // child and for one that is not a Node2D, so one check covers both.
        auto* rim = dynamic_cast<Node2D*>(l.hazard_presentation_layer->child(pit->hazard_id));
        ASSERT_NE(rim, nullptr) << pit->hazard_id;
        auto cues = rim->children_of_type<PitHazardCue>();
        ASSERT_EQ(cues.size(), 1u);
        // The midpoint is taken in world space from the pit's own edges: edges at 1160 and 1224,
        // for example, give 1192. Reading the global position includes whatever the rim adds to
        // the marker's local one.
        EXPECT_EQ(cues[0]->global_position(),
                  Vector2(float(pit->floor_gap_x.x + pit->floor_gap_x.y) / 2, 704.0f));
        EXPECT_EQ(cues[0]->get_gap_width(), double(pit->gap_width()));
        // The hero draws over the enemies, and the pit's water over the hero falling into it.
        ASSERT_NE(l.player, nullptr);
        // The comparison is strict because equal z values would leave the order to something other
        // than z. The effective values are compared since the two nodes have different parents.
        EXPECT_GT(cues[0]->effective_z_index(), l.player->effective_z_index());
    }
}

TEST_F(StageArt, Stage02VentsStartDormantAndTheCausewayMarkerStandsOnTheGap) {
    auto w = start("swamp_walk_02");
    ASSERT_TRUE(w->loader->is_started());
    StageLoader& l = *w->loader;
    EXPECT_EQ(l.panel_layer->child_count(), 4u);
    // Unlike stage 01, this stage starts without an asset manifest, so code that reads the pointer
    // must allow for null.
    EXPECT_EQ(l.stage_asset_manifest, nullptr);
    ASSERT_EQ(l.hazard_presentation_layer->child_count(), 3u);
    auto* vent = static_cast<Sprite2D*>(l.hazard_presentation_layer->child("spore_vent_01"));
    ASSERT_NE(vent, nullptr);
    EXPECT_EQ(vent->position(), Vector2(3040, 704));
    EXPECT_EQ(vent->texture()->path(), "assets/stages/stage02_hazards/spore_vent_01_dormant.png");
    EXPECT_EQ(vent->meta().get("asset_id", Value()).as_text(), "spore_vent_01");
    // The path of each state's texture is stored on the node as text under "texture_" plus the
    // state name. The vent shows the dormant one at the start, as checked above.
    for (const char* state : {"dormant", "tell", "active", "recovery"})
        EXPECT_EQ(vent->meta().get(std::string("texture_") + state, Value()).as_text(),
                  std::string("assets/stages/stage02_hazards/spore_vent_01_") + state + ".png");
    auto* causeway = dynamic_cast<Node2D*>(l.hazard_presentation_layer->child("collapsed_causeway_gap_01_art"));
    ASSERT_NE(causeway, nullptr);
    EXPECT_EQ(causeway->position(), Vector2(1080, 704));
    auto cues = causeway->children_of_type<PitHazardCue>();
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0]->name(), "CollapsedCausewayGap01GameplayCue");
    ASSERT_NE(l.player, nullptr);
    EXPECT_GT(cues[0]->effective_z_index(), l.player->effective_z_index());
    EXPECT_NE(l.presentation_layer->child("stage01_ward_glint_echo"), nullptr);
    EXPECT_EQ(l.presentation_layer->child("stage01_ward_glint_echo")->meta().get("asset_id", Value()).as_text(), "");
}

TEST_F(StageArt, Stage01ChunksMustBeContiguousFromZeroAndEndAtTheArtExtent) {
    const std::string env = Art::PHASE08_ENVIRONMENT;
    struct Case {
        const char* label;
        std::function<void(Dict&)> change;
    };
    // Each change breaks one part of the rule. The name of chunk 04 gives its origin as 4047,
    // which is three widths of 1349, so an origin of 1350 for the second chunk leaves a one-pixel
    // gap. Swapping two entries leaves their origins correct but out of order, which shows that
    // the list order itself counts.
    const Case cases[] = {
        {"swapped", [](Dict& d) {
             auto& chunks = *d.find("chunks")->list_ptr();
             std::swap(chunks[1], chunks[2]);
         }},
        {"one px off", [](Dict& d) { row(d, "chunks", 1).set("world_origin", pair(1350, 0)); }},
        {"not top-aligned", [](Dict& d) { row(d, "chunks", 0).set("world_origin", pair(0, 1)); }},
    };
    // Kept as raw text and written back after each case, so that the changes do not pile up.
    const std::string original = data.read(env);
    for (const Case& c : cases) {
        edit(env, c.change);
        EXPECT_EQ(first_error("swamp_walk_01"), "Phase 08 panorama chunks must be ordered, contiguous, and top-aligned")
            << c.label;
        data.write(env, original);
    }

    // A last chunk one pixel narrower (with its digests brought along) ends at 5395.
    auto tex = Textures::decode_file(data.file(CHUNK_04));
    ASSERT_NE(tex, nullptr);
    // Copies the pixels row by row and leaves out the last column of each row, which takes the
    // total width from 5396 to 5395.
    std::vector<uint32_t> narrower;
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width() - 1; ++x) narrower.push_back(tex->pixel_word(x, y));
    ASSERT_TRUE(PngFile::save_indexed(data.file(CHUNK_04), tex->width() - 1, tex->height(), narrower));
    // Taken from the saved file, so it must follow the save: the digest covers the PNG's bytes,
    // not the pixel list. value() throws if no digest could be made.
    const std::string digest = sha256_file(data.file(CHUNK_04)).value();
    // The digest and the size are both brought into line with the new file, which leaves the total
    // width as the disagreement to be reported.
    edit(env, [&](Dict& d) {
        row(d, "chunks", 3).set("output_sha256", Value(digest));
        row(d, "chunks", 3).set("world_size", pair(tex->width() - 1, 941));
    });
    // runtime_assets and sha256 are parallel lists: entry i of one belongs to entry i of the
    // other. The index is found by path, so the test does not depend on where the chunk stands in
    // the list.
    edit("content/manifests/swamp_walk_01_assets.res.json", [&](Dict& d) {
        const List& paths = d.find("runtime_assets")->as_list();
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i].as_text() == CHUNK_04) (*d.find("sha256")->list_ptr())[i] = Value(digest);
    });
    // The starts above may have left the old manifest or texture in the cache, and this one has to
    // read the changed files.
    ResourceLoader::clear_cache();
    EXPECT_EQ(first_error("swamp_walk_01"), "Phase 08 panorama chunks do not reconstruct the reviewed 5396 px width");
}

TEST_F(StageArt, DigestsAgreeWithTheTypedManifestInEveryBuildAndWithTheFilesInDevelopment) {
    // Has the form of a SHA-256, 64 hexadecimal digits, but not the right value. It therefore
    // reaches the comparison with the manifest, while "abc" already fails on its form.
    const std::string other(64, 'a');
    const std::string env = Art::PHASE08_ENVIRONMENT;
    const std::string original = data.read(env);
    for (bool dev : {true, false}) {
        OS::get().set_development_build(dev);
        edit(env, [&](Dict& d) { row(d, "chunks", 0).set("output_sha256", Value(other)); });
        EXPECT_EQ(first_error("swamp_walk_01"), "panorama chunk panorama_chunk_01_x0000 manifest/catalog SHA-256 mismatch")
            << dev;
        // Overwrites the same field as the edit above, so the file need not be restored in
        // between.
        edit(env, [&](Dict& d) { row(d, "chunks", 0).set("output_sha256", Value("abc")); });
        EXPECT_EQ(first_error("swamp_walk_01"), "panorama chunk panorama_chunk_01_x0000 has an invalid SHA-256") << dev;
        data.write(env, original);
    }

    // Changed pixels under unchanged manifests: refused only in a development build, on both stages.
    for (const char* path : {CHUNK_01, S02_CHUNK_01}) {
        auto tex = Textures::decode_file(data.file(path));
        std::vector<uint32_t> px(tex->pixels(), tex->pixels() + tex->width() * tex->height());
        // Flips the lowest bit in three of the first pixel's four bytes. An XOR with a nonzero
        // mask always changes the word, so the image is sure to differ while its size stays the
        // same.
        px[0] ^= 0x00010101u;
        ASSERT_TRUE(PngFile::save_indexed(data.file(path), tex->width(), tex->height(), px));
    }
    // Set explicitly because the loop above ends with the flag off. The same two changed files
    // then serve for both settings.
    OS::get().set_development_build(true);
    EXPECT_EQ(first_error("swamp_walk_01"), "panorama chunk panorama_chunk_01_x0000 source pixels drifted");
    EXPECT_EQ(first_error("swamp_walk_02"), "Stage 02 panorama source pixels drifted");
    OS::get().set_development_build(false);
    EXPECT_EQ(first_error("swamp_walk_01"), "");
    EXPECT_EQ(first_error("swamp_walk_02"), "");

    // Outside a development build stage 02 checks the digest's form and the file's presence.
    edit(Art::STAGE02_ENVIRONMENT, [&](Dict& d) { row(d, "chunks", 0).set("output_sha256", Value("abc")); });
    EXPECT_EQ(first_error("swamp_walk_02"), "Stage 02 panorama missing/hash invalid");
    // With the file gone, the digest is given a valid form again, so the absence of the file is
    // what this start reports.
    fs::remove(data.file(S02_CHUNK_01));
    edit(Art::STAGE02_ENVIRONMENT, [&](Dict& d) { row(d, "chunks", 0).set("output_sha256", Value(other)); });
    EXPECT_EQ(first_error("swamp_walk_02"), "Stage 02 panorama missing/hash invalid");
}

TEST_F(StageArt, PlacementRulesOfStage01) {
    struct Case {
        const char* file;
        std::function<void(Dict&)> change;
        std::string sentence;
    };
    // The indices rely on the packaged order: entry 0 of the Phase 08 placements is
    // guide_stake_root_hop, entry 8 is retired_fallen_log_02, and entry 2 of the Phase 09 hazard
    // assets is the sinkhole. The gap width of 64.5 shows that a fractional width is refused
    // there, not cut to a whole number as coordinate pairs are. The last case shows the coordinate
    // reader's own sentence coming through as the first error of a start.
    const std::vector<Case> cases = {
        {Art::PHASE08_PLACEMENTS, [](Dict& d) { d.find("placements")->list_ptr()->pop_back(); },
         "Phase 08 requires exactly nine reviewed art placements"},
        {Art::PHASE08_PLACEMENTS,
         [](Dict& d) { row(d, "placements", 1).set("instance_id", row(d, "placements", 0).get("instance_id", Value())); },
         "Duplicate Phase 08 placement instance: guide_stake_root_hop"},
        {Art::PHASE08_PLACEMENTS, [](Dict& d) { row(d, "placements", 0).set("asset_id", Value("swamp_whale")); },
         "Unknown Stage 01 presentation asset: swamp_whale"},
        {Art::PHASE08_PLACEMENTS, [](Dict& d) { row(d, "placements", 8).set("world_root", pair(2901, 704)); },
         "Retired Phase 08 obstacle placement drifted: retired_fallen_log_02"},
        {Art::PHASE09_PLACEMENTS, [](Dict& d) { row(d, "placements", 0).set("pivot", pair(31, 46)); },
         "Phase 09 placement changed reviewed pivot/root for root_hop_log_01_art"},
        {Art::PHASE09_PLACEMENTS, [](Dict& d) { row(d, "placements", 1).set("asset_id", Value("root_hop_log_01_art")); },
         "Duplicate Phase 09 placement: root_hop_log_01_art"},
        {Art::PHASE09_PLACEMENTS, [](Dict& d) { d.find("placements")->list_ptr()->pop_back(); },
         "Phase 09 requires exactly seven active placements"},
        {Art::PHASE09_HAZARDS, [](Dict& d) { row(d, "runtime_assets", 0).set("dimensions", pair(60, 47)); },
         "Phase 09 runtime texture dimensions changed: assets/stages/phase09_hazards/root_hop_log_01_art.png"},
        {Art::PHASE09_HAZARDS, [](Dict& d) { row(d, "runtime_assets", 2).set("floor_gap_world_x", pair(1160, 1225)); },
         "Pit gameplay cue span must match the causal floor gap: sinkhole_gap_01"},
        {Art::PHASE09_HAZARDS, [](Dict& d) { row(d, "runtime_assets", 2).set("gap_width_px", Value(72)); },
         "Pit gameplay cue width must match causal floor gap: sinkhole_gap_01"},
        {Art::PHASE09_HAZARDS, [](Dict& d) { row(d, "runtime_assets", 2).set("gap_width_px", Value(64.5)); },
         "Pit gameplay cue width must match causal floor gap: sinkhole_gap_01"},
        {Art::PHASE09_HAZARDS, [](Dict& d) { row(d, "runtime_assets", 2).set("hazard_id", Value("dry_gap_09")); },
         "Pit presentation has no typed hazard: dry_gap_09"},
        {Art::PHASE08_ENVIRONMENT, [](Dict& d) { d.set("chunks", Value(List{})); },
         "Phase 08 chunk count disagrees with StageDefinition.panel_count"},
        {Art::PHASE08_ENVIRONMENT,
         [](Dict& d) { d.find("master")->dict_ptr()->set("size", pair(5395, 941)); },
         "Phase 08 master dimensions disagree with StageDefinition"},
        {Art::PHASE08_ENVIRONMENT,
         [](Dict& d) { d.find("import_policy")->dict_ptr()->set("texture_filter", Value("linear")); },
         "Phase 08 import policy 'texture_filter' has an unexpected value"},
        {Art::PHASE08_ENVIRONMENT, [](Dict& d) { row(d, "chunks", 0).set("world_origin", Value(List{Value(0)})); },
         "Expected a two-value integer coordinate"},
    };
    // One change is in place at a time, and the first error must equal the sentence exactly. An
    // added check that fires earlier on the same data would therefore change the results here.
    for (const Case& c : cases) {
        const std::string original = data.read(c.file);
        edit(c.file, c.change);
        EXPECT_EQ(first_error("swamp_walk_01"), c.sentence);
        data.write(c.file, original);
    }
    // An empty file and a file holding the wrong kind of JSON are told apart. "[1, 2]" is valid
    // JSON, but its top level is not an object, and that is reported as a failure to parse. The
    // file is not restored because no later start in this test needs it.
    data.write(Art::PHASE09_HAZARDS, "");
    EXPECT_EQ(first_error("swamp_walk_01"),
              std::string("Phase 09 hazard art manifest is missing or empty: ") + Art::PHASE09_HAZARDS);
    data.write(Art::PHASE09_HAZARDS, "[1, 2]");
    EXPECT_EQ(first_error("swamp_walk_01"), std::string("Phase 09 hazard art manifest did not parse: ") + Art::PHASE09_HAZARDS);
}

TEST_F(StageArt, ARimOffItsGapIsRefused) {
    // Consistent data keeps the rim on the typed root, which validation pins to the gap's middle, so
    // the step is asked directly with a rim moved off it.
    auto w = start("swamp_walk_01");
    ASSERT_TRUE(w->loader->is_started());
    const auto manifest = Art(*w->loader).read_json_object(Art::PHASE09_HAZARDS, "Phase 09 hazard art manifest");
    ASSERT_TRUE(manifest);
    // A reference into manifest, which therefore has to stay alive as long as rim_asset is used.
    const Dict& rim_asset = manifest->find("runtime_assets")->as_list()[2].as_dict();
    Sprite2D rim("SinkholeRim");
    // One pixel right of the gap's middle at 1192. The same rim with the same asset data is
    // accepted below once it is moved back, so the position alone decides the result.
    rim.set_position({1193, 704});
    EXPECT_EQ(broken_contract([&] { Art(*w->loader)._attach_pit_hazard_cue(rim, rim_asset); }),
              "Pit gameplay cue must be centered on the causal floor gap: sinkhole_gap_01");
    rim.set_position({1192, 704});
    EXPECT_TRUE(Art(*w->loader)._attach_pit_hazard_cue(rim, rim_asset));
}

TEST_F(StageArt, Stage02CausewayAndHazardLayerRules) {
    struct Case {
        const char* file;
        std::function<void(Dict&)> change;
        std::string sentence;
    };
    // A right edge of 1121 would put the middle of the gap at 1080.5, while the marker's node
    // stands at 1080. Entry 5 of the placements is the glint borrowed from stage 01. "00" is
    // hexadecimal but far too short for a SHA-256.
    const std::vector<Case> cases = {
        {Art::STAGE02_PLACEMENTS, [](Dict& d) { d.set("collapsed_causeway_gap_x", pair(1040, 1121)); },
         "Stage 02 pit affordance must match the causal collapsed-causeway gap"},
        {Art::STAGE02_PLACEMENTS, [](Dict& d) { row(d, "placements", 5).set("sha256", Value("00")); },
         "reviewed Stage 01 ward glint missing/hash invalid"},
        {Art::STAGE02_HAZARDS, [](Dict& d) { row(d, "runtime_assets", 0).set("sha256", Value("00")); },
         "Stage 02 hazard/story asset missing/hash invalid"},
        {Art::STAGE02_PLACEMENTS, [](Dict& d) { row(d, "placements", 5).set("runtime_scale", pair(2, 2)); },
         "Stage 02 art scale must remain 1:1: stage01_ward_glint_echo"},
    };
    // As in the stage 01 rules, the raw text goes back after each case, so each start sees a
    // single change.
    for (const Case& c : cases) {
        const std::string original = data.read(c.file);
        edit(c.file, c.change);
        EXPECT_EQ(first_error("swamp_walk_02"), c.sentence);
        data.write(c.file, original);
    }
}

}  // namespace
}  // namespace kel::test
