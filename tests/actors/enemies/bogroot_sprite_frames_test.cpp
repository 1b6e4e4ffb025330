// The boss's animation set from its production sheet: the packaged sheet, and one broken sheet for
// every check the builder makes.
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "actors/enemies/bogroot_sprite_frames_builder.h"
#include "actors/enemies/boss_fixture.h"
#include "engine/io/packaged_data.h"
#include "engine/render/png_file.h"
#include "engine/render/textures.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

using json = nlohmann::json;

TEST(BogrootSpriteFrames, PackagedSheetBuildsEveryReviewedAnimationFromSharedPages) {
    // With THROW a broken contract in the builder ends the test with its own exception. Under
    // CONTINUE it would come back as an empty set and show up only as missing names.
    ContractModeScope strict(ContractMode::THROW);
    const auto set = BogrootSpriteFramesBuilder::build(*reviewed_boss());
    // Compares order as well as content, and asserts because the loop below looks each name up in
    // the set.
    ASSERT_EQ(set->animation_names(),
              std::vector<std::string>(std::begin(BossDefinition::REVIEWED_ANIMATION_NAMES),
                                       std::end(BossDefinition::REVIEWED_ANIMATION_NAMES)));
    for (const std::string& name : set->animation_names()) {
        SCOPED_TRACE(name);
        ASSERT_GT(set->frame_count(name), 0);
        for (int i = 0; i < set->frame_count(name); ++i) {
            const AtlasRegion* f = set->frame(name, i);
            // Must hold before the lines below follow the atlas pointer.
            ASSERT_TRUE(f->is_valid());
            EXPECT_EQ(f->size(), BogrootSpriteFramesBuilder::CELL);
            // Right and bottom edges may equal the page size, since a region ends one past its
            // last pixel.
            EXPECT_LE(f->region.position.x + f->region.size.x, float(f->atlas->width()));
            EXPECT_LE(f->region.position.y + f->region.size.y, float(f->atlas->height()));
        }
    }
    // Frames of different animations share a page at different regions.
    EXPECT_EQ(set->frame("idle", 0)->atlas, set->frame("lumber", 0)->atlas);
    EXPECT_NE(set->frame("idle", 0)->region, set->frame("lumber", 0)->region);
    EXPECT_TRUE(set->loops("idle"));
    EXPECT_FALSE(set->loops("defeat"));
}

// A small sheet under a temporary data root: one 1024 x 512 page (four cells), one frame an
// animation, cycling through the cells.
class BogrootSheet : public ::testing::Test {
protected:
    // Paths such as boss/page.png resolve against the data root, so it points at the temporary
    // folder before a test builds anything.
    void SetUp() override {
        PackagedData::set_data_root(folder.path());
        // No test here compares pixels, so one flat colour will do.
        std::vector<uint32_t> pixels(1024 * 512, 0xff00ff00u);
        std::filesystem::create_directories(folder.file("boss"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs against a
        // page that was never written.
        ASSERT_TRUE(PngFile::save(folder.file("boss/page.png"), 1024, 512, pixels));
        sheet = {{"enemy_id", "bogroot_matriarch"},
                 {"cell", {512, 256}},
                 {"pivot", {256, 232}},
                 {"runtime_scale", {1, 1}},
                 {"animations", json::array()}};
        int cell = 0;
        for (const std::string& name : definition->required_animation_names) {
            // Column is cell % 2 and row is cell / 2 % 2: cell 3 gives (512, 256), and cell 4
            // wraps back to (0, 0).
            json frame = {{"runtime_texture", "boss/page.png"},
                          {"page_region", {cell % 2 * 512, cell / 2 % 2 * 256, 512, 256}}};
            // The braces around frame make an array of one entry, which has to agree with frames =
            // 1.
            sheet["animations"].push_back(
                {{"name", name}, {"fps", 8}, {"loop", true}, {"frames", 1}, {"frame_metadata", {frame}}});
            ++cell;
        }
    }
    // The data root is set through static calls and outlives the fixture, so it is put back for
    // the tests that read packaged data.
    void TearDown() override { PackagedData::reset_data_root(); }

    // Builds from the sheet as edited; answers the sentence of the broken contract, or "".
    std::string build_sentence(const std::function<void(json&)>& edit, std::string raw = "") {
        // Edits work on a copy, so one case cannot leak into the next.
        json s = sheet;
        edit(s);
        // When raw is given, the edited sheet is dropped and raw is written as it stands.
        folder.write("boss/sheet.json", raw.empty() ? s.dump() : raw);
        // The sentence travels in the exception. Without THROW a broken sheet would return
        // normally and be answered as "".
        ContractModeScope strict(ContractMode::THROW);
        try {
            BogrootSpriteFramesBuilder::build_from(*definition, "boss/sheet.json");
        } catch (const ContractViolation& e) {
            // The first broken contract ends the build, so with two faults in a sheet the answer
            // shows which check runs first.
            return e.sentence();
        }
        return "";
    }

    TempFolder folder;
    // GoogleTest makes a new fixture for each test, so a test may change this definition freely.
    std::shared_ptr<BossDefinition> definition = reviewed_boss();
    json sheet;
};

// The reference points into the array of s and is good only until entries are added or erased. An
// unknown name throws outside build_sentence's try, so a mistyped case fails instead of testing
// nothing.
json& animation(json& s, const std::string& name) {
    for (json& a : s["animations"])
        if (a["name"] == name) return a;
    throw std::runtime_error("no animation " + name);
}

// The baseline for the cases below: since the unedited sheet builds, a sentence there comes from
// the edit.
TEST_F(BogrootSheet, TheSmallSheetBuilds) {
    EXPECT_EQ(build_sentence([](json&) {}), "");
}

TEST_F(BogrootSheet, EveryBrokenSheetFailsWithItsSentence) {
    const auto missing_page = [](json& s) { animation(s, "idle")["frame_metadata"][0]["runtime_texture"] = "boss/none.png"; };
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        std::string raw;  // replaces the whole file when set
        std::string sentence;
    };
    // Renaming hurt also leaves the sheet without it, yet the bad name is what gets reported, as
    // missing animations are looked for last. The region off its page spans x 768 to 1280 on a
    // width of 1024, while 256 + 256 just meets the height of 512, so only the width is exceeded.
    const std::vector<Case> cases = {
        {"not JSON", [](json&) {}, "{\"enemy_id\": ", "Bogroot production sheet did not parse"},
        {"not an object", [](json&) {}, "[1, 2]", "Bogroot production sheet did not parse"},
        // Checked before any page is loaded: the missing page never gets its turn.
        {"another enemy id",
         [&](json& s) {
             missing_page(s);
             s["enemy_id"] = "bogroot_elder";
         },
         "", "Bogroot production sheet enemy_id does not match the boss definition"},
        {"cell", [](json& s) { s["cell"] = {512, 255}; }, "", "Bogroot production sheet cell must be [512, 256]"},
        {"pivot", [](json& s) { s["pivot"] = {256, 230}; }, "", "Bogroot production sheet pivot must be [256, 232]"},
        {"scale", [](json& s) { s["runtime_scale"] = {2, 2}; }, "",
         "Bogroot production sheet runtime_scale must be [1, 1]"},
        {"no animations", [](json& s) { s.erase("animations"); }, "",
         "Bogroot production sheet needs an animations array"},
        {"an animation the definition does not list",
         [](json& s) { animation(s, "hurt")["name"] = "roar"; }, "", "Unexpected Bogroot animation 'roar'"},
        {"a name twice", [](json& s) { animation(s, "hurt")["name"] = "idle"; }, "",
         "Bogroot animation 'idle' is listed twice"},
        {"no loop flag", [](json& s) { animation(s, "lumber").erase("loop"); }, "",
         "Bogroot animation 'lumber' needs a positive fps and a boolean loop"},
        {"frames above the metadata, before its pages load",
         [&](json& s) {
             missing_page(s);
             animation(s, "idle")["frames"] = 2;
         },
         "", "Bogroot animation 'idle' frames must equal its frame_metadata entries"},
        {"a page that is not there", missing_page, "", "Missing Bogroot runtime page 'boss/none.png'"},
        {"a region of 512 x 255",
         [](json& s) { animation(s, "defeat")["frame_metadata"][0]["page_region"] = {0, 0, 512, 255}; }, "",
         "Bogroot animation 'defeat' frame region must measure 512 x 256"},
        {"a region off its 1024 x 512 page",
         [](json& s) { animation(s, "defeat")["frame_metadata"][0]["page_region"] = {768, 256, 512, 256}; }, "",
         "Bogroot animation 'defeat' frame region at (768.0, 256.0) lies outside its page boss/page.png (1024 x 512)"},
        {"no phase_shift, after every listed one is built",
         [](json& s) {
             auto& list = s["animations"];
             // The size is read again on each pass, so the index stays in range after the erase.
             // The entry that slides into the gap is skipped, which is harmless because the name
             // occurs once.
             for (size_t i = 0; i < list.size(); ++i)
                 if (list[i]["name"] == "phase_shift") list.erase(i);
         },
         "", "Bogroot production sheet missing 'phase_shift'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build_sentence(c.edit, c.raw), c.sentence);
    }
    // A missing sheet reads as empty text.
    ContractModeScope strict(ContractMode::THROW);
    // Called directly because build_sentence would write a sheet first, and its own THROW scope
    // has ended by now.
    EXPECT_THROW(BogrootSpriteFramesBuilder::build_from(*definition, "boss/absent.json"), ContractViolation);
}

TEST_F(BogrootSheet, AnEleventhNamePassesOnceTheDefinitionListsIt) {
    const auto add_roar = [](json& s) {
        // A copy, not a reference: renaming must leave idle alone, and push_back may move the
        // array's entries.
        json roar = animation(s, "idle");
        roar["name"] = "roar";
        s["animations"].push_back(roar);
    };
    EXPECT_EQ(build_sentence(add_roar), "Unexpected Bogroot animation 'roar'");
    // The definition's list decides both which names are allowed and which are required, so this
    // one line turns the first result around and makes the plain sheet fail.
    definition->required_animation_names.push_back("roar");
    EXPECT_EQ(build_sentence(add_roar), "");
    // And the sheet must then hold it.
    EXPECT_EQ(build_sentence([](json&) {}), "Bogroot production sheet missing 'roar'");
}

TEST_F(BogrootSheet, AFailedBuildAnswersNothingPartial) {
    folder.write("boss/sheet.json", [&] {
        json s = sheet;
        // Only defeat is broken. The other animations stay valid, so any already built could show
        // in the result if the failure did not discard them.
        animation(s, "defeat")["frame_metadata"][0]["page_region"] = {0, 0, 512, 255};
        return s.dump();
    }());
    // CONTINUE lets the build return after the broken contract, so there is a result to inspect.
    ContractModeScope lenient(ContractMode::CONTINUE);
    // The result is dereferenced at once: a failed build has to answer an empty set, not null.
    EXPECT_EQ(BogrootSpriteFramesBuilder::build_from(*definition, "boss/sheet.json")->animation_count(), 0u);
}

}  // namespace
}  // namespace kel::test
