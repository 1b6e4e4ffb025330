// The story presenter's preparation: the string tables it keeps registered, the gameplay actions
// it needs, and at stage_ready the story contract (every rule, each with a small broken copy of
// stage 01's contract) and the marker pictures from the hazard art manifests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "story_world.h"

#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "engine/io/json_value.h"
#include "engine/text/string_tables.h"
#include "engine/ui/label.h"
#include "ui/stage_narrative_presenter.h"

namespace kel::test {
namespace {

using Story = StoryWorld;
using P = StageNarrativePresenter;

// ready() hands the definition to the presenter through stage_ready and returns the broken
// contract's sentence, so "" means the stage was accepted. The marker manifest has to be in the
// data copy before that signal.
TEST_F(Story, Stage01LoadsItsPinnedRouteAndMarkers) {
    write_stage01_markers();
    make(profile());
    EXPECT_EQ(ready(stage01()), "");
    P* p = presenter();
    ASSERT_EQ(p->event_count(), 3u);
    for (const char* id : {"home_ward_missing", "raider_trail_reveal", "blackwater_ward_hook"}) {
        // Stops the test on a missing event, because find_event's result is dereferenced further
        // down.
        ASSERT_NE(p->find_event(id), nullptr) << id;
        EXPECT_EQ(p->get_event_state(id), P::UNSEEN);
    }
    EXPECT_EQ(p->find_event("blackwater_ward_hook")->find("persistent")->as_bool(), true);
    EXPECT_EQ(p->marker_texture_count(), 3u);
    EXPECT_NE(p->marker_texture("raider_track_marker"), nullptr);
    EXPECT_FALSE(p->is_visible());
    // The tables are registered while the presenter is in the scene.
    EXPECT_EQ(StringTables::lookup("story.stage01.home_ward_missing"),
              "The home ward stone is gone. Only its empty hook is left.");
}

// Each row makes one edit to a fresh copy of the packaged stage 01 contract and names the sentence
// that must come back; "" marks a row that must still load. The edits are kept small so that the
// rule named by the row is the one reached. When a rule is added or the order of checks changes, a
// row may start to meet another sentence first.
TEST_F(Story, EachBrokenContractRuleFailsWithItsSentence) {
    struct Case {
        const char* want;
        std::function<void(Dict&, List&)> edit;
    };
    // Sits exactly on the length limit: the row using it as it stands loads, and the row adding
    // one more "a" (43 code points) is refused. The two-byte characters show that code points are
    // counted, since a 42-byte limit would refuse the 44 bytes of the accepted row.
    const std::string forty_two = std::string(40, 'a') + "\xC3\xA9\xC3\xA9";  // 42 code points, 44 bytes
    // Two rows capture forty_two by reference, so the string has to be declared before this table
    // and outlive it. Events 0 and 1 are the transient ones in the packaged contract and event 2
    // is the persistent final one, which decides the index each edit uses.
    const std::vector<Case> cases = {
        {"", [](Dict&, List&) {}},
        {"", [&](Dict&, List& e) { event(e, 0).set("source_lines", Value(List{Value(forty_two)})); }},
        {"Narrative source_lines must fit the reviewed two-line strip",
         [&](Dict&, List& e) { event(e, 0).set("source_lines", Value(List{Value(forty_two + "a")})); }},
        {"Narrative source_lines must fit the reviewed two-line strip",
         [](Dict&, List& e) { event(e, 1).set("source_lines", Value(List{Value("   ")})); }},
        {"Narrative source_lines must be an array", [](Dict&, List& e) { event(e, 1).set("source_lines", Value("x")); }},
        {"Narrative persistence must be authored explicitly", [](Dict&, List& e) { event(e, 0).erase("persistent"); }},
        {"Only the final narrative event may use persistent presentation",
         [](Dict&, List& e) { event(e, 1).set("persistent", Value(true)); }},
        {"Persistent completion narrative must not have an auto-collapse hold",
         [](Dict&, List& e) { event(e, 2).set("max_hold_seconds", Value(2.0)); }},
        {"Transient narrative must declare a bounded maximum hold",
         [](Dict&, List& e) { event(e, 0).erase("max_hold_seconds"); }},
        {"Transient narrative hold must remain within the authored presentation cap",
         [](Dict&, List& e) { event(e, 0).set("max_hold_seconds", Value(3.01)); }},
        {"", [](Dict&, List& e) { event(e, 0).set("max_hold_seconds", Value(0.5)); }},
        {"render_on_completion must be a boolean opt-in",
         [](Dict&, List& e) { event(e, 2).set("render_on_completion", Value("yes")); }},
        {"Only a final markerless event may opt into completion rendering",
         [](Dict&, List& e) { event(e, 2).set("render_on_completion", Value(true)); }},
        {"Markerless narrative must explicitly declare text redundancy",
         [](Dict&, List& e) { event(e, 0).set("markerless", Value(true)); }},
        {"Markerless narrative collapse policy must match persistence",
         [](Dict&, List& e) {
             // Turning a textured event markerless trips the text redundancy rule first, so
             // text_redundant is set as well. Event 0 is transient, and a collapse_eligible of
             // false then contradicts its persistence.
             Dict& ev = event(e, 0);
             ev.set("markerless", Value(true));
             ev.set("text_redundant", Value(true));
             ev.set("collapse_eligible", Value(false));
         }},
        {"Markerless transient narrative must keep gameplay controls live",
         [](Dict&, List& e) {
             // Same preparation as the row above, but collapse_eligible keeps its packaged state,
             // so the check gets past the collapse rule and stops at the empty list of live
             // controls.
             Dict& ev = event(e, 0);
             ev.set("markerless", Value(true));
             ev.set("text_redundant", Value(true));
             ev.set("controls_remain_live", Value(List{}));
         }},
        {"Narrative event IDs, localization keys, and logical markers must be nonempty",
         [](Dict&, List& e) { event(e, 1).set("marker_id", Value("")); }},
        {"Narrative event entries must be dictionaries", [](Dict&, List& e) { e[1] = Value(7); }},
        {"Narrative contract must match the typed StageDefinition route", [](Dict&, List& e) { e.pop_back(); }},
        {"Narrative contract events must be an array", [](Dict& c, List&) { c.set("events", Value(Dict{})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // The previous row's tree goes first, then the cached resources, and then the new contract
        // is written, so nothing loaded for one row can answer for the next.
        tree.reset();
        ResourceLoader::clear_cache();
        edit_contract01(c.edit);
        // With the pictures in place, the accepted rows can load fully and a refusal comes from
        // the contract edit, not from a missing manifest.
        write_stage01_markers();
        make(profile());
        EXPECT_EQ(ready(stage01()), c.want);
        // Tests the first character of the sentence, not the pointer, so the accepted rows skip
        // this check.
        if (*c.want) {
            EXPECT_EQ(presenter()->event_count(), 0u);  // nothing half-loaded
        }
    }
}

// One presenter receives stage_ready four times here, so a refused stage must not keep the next
// definition from being checked. A path that leaves the project and a path to no file give the
// same sentence.
TEST_F(Story, AContractThatCannotBeReadFails) {
    make(profile());
    auto def = stage01();
    def->narrative_contract_path = "../outside.narrative.v1.json";
    EXPECT_EQ(ready(def), "Narrative contract path must resolve inside the project");
    def->narrative_contract_path = "content/missing.narrative.v1.json";
    EXPECT_EQ(ready(def), "Narrative contract path must resolve inside the project");
    // The JSON breaks off inside the events array, so the path resolves and the failure comes from
    // parsing.
    data.write(CONTRACT01, "{\"events\": [");
    def->narrative_contract_path = CONTRACT01;
    EXPECT_EQ(ready(def), "Phase 09 narrative contract failed to parse");
    // A definition whose route lists differ in length.
    edit_contract01([](Dict& c, List&) { c.set("schema_version", Value(1)); });
    // A new definition drops the path edits made above. Removing one marker leaves two markers
    // against three event ids and three keys.
    def = stage01();
    def->story_marker_ids.pop_back();
    EXPECT_EQ(ready(def), "Narrative IDs, logical markers, and localization keys must have equal lengths");
}

// An empty contract path is legal only together with empty story lists: the first signal is
// refused because the lists are still filled, the second is accepted and leaves the strip hidden.
TEST_F(Story, AStageWithoutAContractLoadsNothingAndMayDeclareNoStory) {
    make(profile());
    auto def = stage01();
    def->narrative_contract_path.clear();
    EXPECT_EQ(ready(def), "A stage without a narrative contract cannot declare story events");
    // All three lists are emptied together, which also keeps their lengths equal.
    def->story_event_ids.clear();
    def->story_marker_ids.clear();
    def->story_localization_keys.clear();
    EXPECT_EQ(ready(def), "");
    EXPECT_EQ(presenter()->event_count(), 0u);
    EXPECT_FALSE(presenter()->is_visible());
}

// The contract stays as packaged in this test; what varies is the manifest each setup writes, from
// none at all to one with a surplus entry.
TEST_F(Story, MarkerPicturesComeFromTheManifestsTheStageReads) {
    struct Case {
        const char* what;
        std::function<void(StoryWorld&)> setup;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"missing manifest", [](Story&) {}, "Narrative marker manifest is missing"},
        {"unparseable", [](StoryWorld& s) { s.data.write(P::HAZARD_ART_MANIFEST_PATH, "[1,"); },
         "Narrative marker manifest failed to parse"},
        {"assets not an array",
         [](StoryWorld& s) { s.write_json(P::HAZARD_ART_MANIFEST_PATH, Value(Dict{{"runtime_assets", Value(3)}})); },
         "Narrative marker manifest assets must be an array"},
        {"an entry that is not an object",
         [](StoryWorld& s) {
             s.write_json(P::HAZARD_ART_MANIFEST_PATH, Value(Dict{{"runtime_assets", Value(List{Value("x")})}}));
         },
         "Narrative marker asset must be a dictionary"},
        {"a needed picture that does not load",
         [](StoryWorld& s) {
             // The entry is well formed and its id is needed, but its path names no picture, so
             // the failure arrives at loading and the sentence carries the marker id.
             s.write_manifest(P::HAZARD_ART_MANIFEST_PATH, {"home_ward_empty_hook"}, "assets/samples/nothing.png");
         },
         "Narrative marker failed to load: home_ward_empty_hook"},
        {"an unneeded entry is not loaded",
         [](StoryWorld& s) {
             // Built by hand because write_manifest gives all ids the same picture. The "spare"
             // entry points to a picture that does not exist, yet the stage loads, which shows
             // that pictures are fetched just for the markers the stage names.
             List assets;
             for (const char* id : {"home_ward_empty_hook", "raider_track_marker", "blackwater_ward_glint"})
                 assets.push_back(Value(Dict{{"asset_id", Value(id)}, {"runtime_texture", Value(PICTURE)}}));
             assets.push_back(Value(Dict{{"asset_id", Value("spare")}, {"runtime_texture", Value("assets/none.png")}}));
             s.write_json(P::HAZARD_ART_MANIFEST_PATH, Value(Dict{{"runtime_assets", Value(assets)}}));
         },
         ""},
        {"a marker found only in the stage-02 manifest",
         [](StoryWorld& s) {
             // Stage 01 needs three markers and finds two in the first manifest. The third is
             // listed in the other one, which must not be consulted for this stage.
             s.write_manifest(P::HAZARD_ART_MANIFEST_PATH, {"home_ward_empty_hook", "raider_track_marker"});
             s.write_manifest(P::STAGE02_HAZARD_ART_MANIFEST_PATH, {"blackwater_ward_glint"});
         },
         "Every textured narrative event must resolve one reviewed marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.reset();
        // Clears manifests left by the previous row, so each row sees what its own setup wrote. On
        // the first row the folder does not exist yet, and remove_all accepts that.
        std::filesystem::remove_all(std::filesystem::path(data.path()) / "assets/stages");
        c.setup(*this);
        make(profile());
        EXPECT_EQ(ready(stage01()), c.want);
    }
}

// The duplicate marker goes into both the contract and the definition. Changing one side alone
// would break the route match instead, and the rule on shared markers would not be reached.
TEST_F(Story, TwoTexturedEventsMayNotShareAMarker) {
    edit_contract01([](Dict&, List& e) { event(e, 1).set("marker_id", Value("home_ward_empty_hook")); });
    write_stage01_markers();
    make(profile());
    auto def = stage01();
    def->story_marker_ids[1] = "home_ward_empty_hook";
    EXPECT_EQ(ready(def), "Every textured narrative event must resolve one reviewed marker");
}

// No manifest is written into the data copy, so a presenter that looked for one would fail with
// the missing manifest sentence instead of returning "".
TEST_F(Story, PackagedMarkerlessStagesLoadTheirStories) {
    // The markerless lane and mud stages read no manifest at all.
    struct Case {
        const char* stage;
        const char* definition;
        size_t events;
    };
    for (const Case& c : {Case{"blackwater_bonus_run_01", "content/bonus/blackwater_bonus_run_01_stage_definition.res.json", 2},
                          Case{"rootway_gauntlet_04", "content/stage04/rootway_gauntlet_04_stage_definition.res.json", 3},
                          Case{"mire_crossing_05", "content/stage05/mire_crossing_05_stage_definition.res.json", 3}}) {
        SCOPED_TRACE(c.stage);
        tree.reset();
        std::string msg;
        auto def = ResourceLoader::load_as<StageDefinition>(c.definition, &msg);
        ASSERT_NE(def, nullptr) << msg;
        make(profile());
        EXPECT_EQ(ready(def), "");
        EXPECT_EQ(presenter()->event_count(), c.events);
        EXPECT_EQ(presenter()->marker_texture_count(), 0u);
    }
}

TEST_F(Story, PackagedSwampStagesLoadTheirMarkers) {
    // The swamp stages need the stage art's manifests, from the packaged data itself.
    PackagedData::set_data_root(KELVARO_DEFAULT_DATA_ROOT);
    // The copy and the packaged root use the same relative paths, so resources cached from the
    // copy must go before loading from the new root.
    ResourceLoader::clear_cache();
    if (!PackagedData::exists(P::HAZARD_ART_MANIFEST_PATH) || !PackagedData::exists(P::STAGE02_HAZARD_ART_MANIFEST_PATH))
        GTEST_SKIP() << "the stage art manifests are not packaged yet";
    std::string msg;
    auto catalog = ResourceLoader::load_as<StageCatalog>("production/content/catalogs/kelvaro_stage_catalog.res.json", &msg);
    ASSERT_NE(catalog, nullptr) << msg;
    for (const char* id : {"swamp_walk_01", "swamp_walk_02"}) {
        SCOPED_TRACE(id);
        tree.reset();
        make(profile());
        EXPECT_EQ(ready(catalog->get_stage_definition(id)), "");
        EXPECT_EQ(presenter()->event_count(), 3u);
        EXPECT_EQ(presenter()->marker_texture_count(), 3u);
    }
}

// Two presenters register the same tables, and the departure of one must not take them from the
// other. The tables go when the last user has left. lookup returns the key itself for an unknown
// key, so comparing the result with the key tells whether a table is registered.
TEST_F(Story, SharedStringTablesSurviveALeavingSceneAfterTheNextRegisteredThem) {
    // The next stage's HUD enters before the old one leaves, as in a scene switch.
    make(profile());
    // Keeps hold of the first HUD, which has to be the one freed later.
    StageHUD* old_hud = hud;
    auto next = instance(profile());
    StageHUD* next_hud = tree->current_scene()->add_owned(std::move(next));
    EXPECT_EQ(StringTables::lookup("story.stage02.blackwater_reach_arrival"),
              packaged("content/localization/stage02_blackwater_reach.en.res.json")
                  .as_dict().find("messages")->as_dict().find("story.stage02.blackwater_reach_arrival")->as_text());
    // free_later only queues the removal; the step carries it out, so the lookup below runs after
    // the old presenter has left.
    old_hud->free_later();
    step();
    ASSERT_TRUE(next_hud->in_tree());
    EXPECT_NE(StringTables::lookup("story.stage02.blackwater_reach_arrival"), "story.stage02.blackwater_reach_arrival");
    // And through a real switch between two stage scenes (stage 01 is the stage runtime's own scene,
    // which needs the whole packaged data).
    tree.reset();
    PackagedData::set_data_root(KELVARO_DEFAULT_DATA_ROOT);
    ResourceLoader::clear_cache();
    // Scenes are cached apart from other resources, so both caches are emptied after the root
    // changes.
    SceneFile::clear_cache();
    open("stages/swamp_walk_01/swamp_walk_01.scene.json");
    open("stages/swamp_walk_02/swamp_walk_02.scene.json");
    step();
    EXPECT_EQ(scene_name(), "SwampWalk02");
    // Stage 02 is current by now, yet a stage 01 sentence still resolves, so the tables are shared
    // and not tied to the stage being shown.
    EXPECT_NE(StringTables::lookup("story.stage01.home_ward_missing"), "story.stage01.home_ward_missing");
    // Destroying the tree removes the last presenter, after which the lookup falls back to the
    // key.
    tree.reset();
    EXPECT_EQ(StringTables::lookup("story.stage01.home_ward_missing"), "story.stage01.home_ward_missing");
}

// Both conditions are checked as the presenter enters the tree, before any stage_ready is sent.
TEST_F(Story, EnteringNeedsTheHudAndTheGameplayActions) {
    boot();
    // The action must be erased between boot and make, since the presenter looks for it on
    // entering.
    tree->ext<Input>().map().erase_action("runner_shoot");
    EXPECT_EQ(broken_contract([&] { make(profile()); }), "Narrative collapse action is not registered: runner_shoot");
    tree.reset();
    boot();
    // The presenter hangs directly under a plain node with no HUD layer above it. Building the
    // branch is harmless; the contract breaks when set_current_scene brings it into the tree.
    auto root = std::make_unique<Node>("Stage");
    root->add<P>();
    EXPECT_EQ(broken_contract([&] { tree->set_current_scene(std::move(root)); }),
              "Shared narrative presenter must stay owned by the HUD overlay layer");
}

}  // namespace
}  // namespace kel::test
