#pragma once
// A HUD with its story presenter over a copy of the packaged data (scenes, content, the HUD's art
// and the sample pictures), with helpers that write broken or edited story contracts and marker
// manifests into the copy, and stage 01's definition as the default stage.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "hud_world.h"

#include "content/stage_definition.h"
#include "engine/io/json_value.h"
#include "engine/text/string_tables.h"
#include "ui/stage_narrative_presenter.h"

namespace kel::test {

using P = StageNarrativePresenter;
constexpr const char* CONTRACT01 = "content/stage01_home_ward.narrative.v1.json";
constexpr const char* PICTURE = "assets/samples/marker_cell.png";

struct StoryWorld : HudWorld {
    void SetUp() override {
        HudWorld::SetUp();
        use_data_copy();
        namespace fs = std::filesystem;
        fs::create_directories(fs::path(data.path()) / "assets");
        for (const char* dir : {"assets/ui", "assets/samples", "assets/bonus"})
            fs::copy(fs::path(KELVARO_DEFAULT_DATA_ROOT) / dir, fs::path(data.path()) / dir,
                     fs::copy_options::recursive);
        StringTables::clear();
    }
    void TearDown() override {
        HudWorld::TearDown();
        StringTables::clear();
    }

    P* presenter() { return hud->part<P>("StoryPresenter"); }

    static Value packaged(const std::string& path) {
        JsonRead r = read_json(path);
        EXPECT_TRUE(r.ok()) << path;
        return r.value;
    }
    void write_json(const std::string& path, const Value& v) { data.write(path, print_ordered_json(v)); }
    // The phase09 manifest with one picture per marker id.
    void write_manifest(const std::string& path, const std::vector<std::string>& ids, const std::string& picture = PICTURE) {
        List assets;
        for (const auto& id : ids) assets.push_back(Value(Dict{{"asset_id", Value(id)}, {"runtime_texture", Value(picture)}}));
        write_json(path, Value(Dict{{"runtime_assets", Value(assets)}}));
    }
    void write_stage01_markers() {
        write_manifest(P::HAZARD_ART_MANIFEST_PATH, {"home_ward_empty_hook", "raider_track_marker", "blackwater_ward_glint"});
    }
    // Stage 01's contract with one edit written over the packaged one.
    void edit_contract01(const std::function<void(Dict& contract, List& events)>& edit) {
        // Always from the packaged original, whatever the copy holds now.
        std::ifstream in(std::string(KELVARO_DEFAULT_DATA_ROOT) + "/" + CONTRACT01);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Value v;
        ASSERT_TRUE(parse_json(text, v));
        Dict* c = v.dict_ptr();
        List* events = c->find("events")->list_ptr();
        edit(*c, *events);
        write_json(CONTRACT01, v);
    }
    static Dict& event(List& events, size_t i) { return *events[i].dict_ptr(); }

    // The sentence the stage's ready breaks, or "".
    std::string ready(std::shared_ptr<const StageDefinition> def) {
        return broken_contract([&] { bus->stage_ready.emit(def); });
    }
    static std::shared_ptr<StageDefinition> stage01() { return std::make_shared<StageDefinition>(); }
};

}  // namespace kel::test
