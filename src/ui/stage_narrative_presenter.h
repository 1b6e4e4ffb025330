#pragma once
// StageNarrativePresenter: the story banner of every stage, the child "StoryPresenter" of the HUD.
// Each time the stage's director asks for the next story event it shows a short English text, with
// a marker picture beside it or without one.
//
// Preparation: while in the scene it keeps the three story string tables registered; at enter it
// checks that the eight gameplay actions exist; at stage_ready it loads the stage's story contract
// (narrative_contract_path of the stage definition), checks it again by assertions (and requires a
// little more than the content check: `persistent` authored on every event, one marker picture of
// its own for every textured event, no story route without a contract) and loads the marker
// pictures from the hazard art manifests.
//
// Children, found by name: "Backplate" (filled rectangle), "Marker" (texture rect), "StoryLabel".
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/ui/control.h"

namespace kel {

class ColorRect;
class Label;
class StageBus;
class StageDefinition;
class StringTable;
class Texture;
class TextureRect;

class StageNarrativePresenter : public Control {
public:
    static constexpr const char* HAZARD_ART_MANIFEST_PATH =
        "assets/stages/phase09_hazards/phase09_hazard_art_manifest.json";
    static constexpr const char* STAGE02_HAZARD_ART_MANIFEST_PATH =
        "assets/stages/stage02_hazards/stage02_hazard_art_manifest.json";
    static constexpr const char* HOME_WARD_TRANSLATION = "content/localization/stage01_home_ward.en.res.json";
    static constexpr const char* STAGE02_TRANSLATION = "content/localization/stage02_blackwater_reach.en.res.json";
    static constexpr const char* KV9_CONTINUITY_TRANSLATION =
        "content/localization/kv9_narrative_continuity.en.res.json";
    static constexpr std::array<const char*, 8> GAMEPLAY_ACTIONS = {
        "move_left", "move_right", "jump", "attack", "lane_up", "lane_down", "runner_jump", "runner_shoot"};
    static constexpr double MINIMUM_AUTHORED_HOLD_SECONDS = 0.5;
    static constexpr double MAXIMUM_AUTHORED_HOLD_SECONDS = 3.0;
    static constexpr int MAX_SOURCE_LINE_CODE_POINTS = 42;
    static constexpr const char* STAGE02_ID = "swamp_walk_02";
    static constexpr const char* HOOK_LABEL_PATH = "../Outcome/Panel/VBox/Hook";

    // States.
    static constexpr const char* UNSEEN = "UNSEEN";

    explicit StageNarrativePresenter(std::string name = "StoryPresenter");
    ~StageNarrativePresenter() override;

    // The stage definition received with stage_ready; null until then.
    std::shared_ptr<const StageDefinition> definition;

    // --- loaded story ---
    size_t event_count() const { return _route.size(); }
    // The event's authored object, or null when the contract has no such event.
    const Dict* find_event(std::string_view event_id) const;
    // The per-event state ("" for an event the contract lacks).
    std::string get_event_state(std::string_view event_id) const;
    // The loaded marker picture of a marker id, or null.
    std::shared_ptr<Texture> marker_texture(std::string_view marker_id) const;
    size_t marker_texture_count() const { return _marker_textures.size(); }

    void on_enter() override;
    void on_exit() override;

    // Loading steps (also called directly by tests).
    void _on_stage_ready(std::shared_ptr<const StageDefinition> stage_definition);
    void _load_externalized_events(const std::string& path);
    void _load_marker_textures();

private:
    StageBus* _bus() const;
    Label* _hook_label() const;
    void _register_string_tables();
    void _clear_events();

    std::vector<std::shared_ptr<const StringTable>> _tables;
    std::vector<std::string> _route;  // event ids in route order
    std::map<std::string, Dict, std::less<>> _events_by_id;
    std::map<std::string, std::string, std::less<>> _event_states;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> _marker_textures;
    std::map<std::string, bool, std::less<>> _previous_action_pressed;
};

}  // namespace kel
