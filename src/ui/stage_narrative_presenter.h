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
// Presentation: directors ask for the events of their route strictly in order with
// story_event_requested and start again with story_run_reset_requested. A transient event shows
// emphasized, collapses after its authored hold (or as soon as a gameplay input starts or is held,
// once it has been emphasized MINIMUM_EMPHASIS_SECONDS) and is dismissed; the last event is the
// completion event, shown persistently in its own rectangle when it opts in, else not at all. The
// settings panel hides the banner and stops its clock; focus loss and application pause stop the
// clock only; a held scene stops everything.
//
// Children, found by name: "Backplate" (filled rectangle), "Marker" (texture rect), "StoryLabel".
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "ui/stage_hud.h"

namespace kel {

class ColorRect;
class InputEvent;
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
    static constexpr const char* EMPHASIZED = "EMPHASIZED";
    static constexpr const char* CURRENT_COMPACT = "CURRENT_COMPACT";
    static constexpr const char* DISMISSED = "DISMISSED";
    static constexpr const char* SUPERSEDED = "SUPERSEDED";
    static constexpr const char* COMPLETION_PERSISTENT = "COMPLETION_PERSISTENT";

    static constexpr double MINIMUM_EMPHASIS_SECONDS = 0.35;
    static constexpr double AUTO_COLLAPSE_SECONDS = 4.5;
    static constexpr double COLLAPSE_TRANSITION_SECONDS = 0.15;
    static constexpr float STORY_SIDE_MARGIN = 72, STORY_TOP_OFFSET = 68, STORY_HEIGHT = 56;
    static constexpr float COMPLETION_STORY_SIDE_MARGIN = 100, COMPLETION_STORY_TOP_OFFSET = 168,
                           COMPLETION_STORY_HEIGHT = 44;
    static constexpr float TOUCH_CONTROL_RESERVED_BOTTOM = 144;
    static constexpr float STORY_TOUCH_CLEARANCE = 8, COMPLETION_TOUCH_CLEARANCE = 4;
    static constexpr float TEXTURED_STORY_LEFT_OFFSET = 52, MARKERLESS_STORY_LEFT_OFFSET = 12;
    static constexpr int BACKPLATE_EMPHASIZED_ALPHA = 235, BACKPLATE_COMPACT_ALPHA = 196;  // of 255
    // Smallest font a raised completion banner steps its text down to so that it keeps to one line.
    static constexpr int COMPLETION_MIN_FONT_SIZE = 11;
    // Least gap between the completion backplate and the lifecycle's completion banner above it.
    static constexpr float COMPLETION_PLATE_GAP = 8.0f;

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

    // --- presentation state ---
    const std::string& get_current_event_id() const { return _current_event_id; }
    const std::string& get_state_name() const { return _current_state; }
    int get_present_count(std::string_view event_id) const;
    double get_emphasis_elapsed_seconds() const { return _emphasis_elapsed; }
    bool is_completion_layout_active() const { return _completion_layout_active; }
    double collapse_remaining() const { return _collapse_remaining; }
    // Backplate alpha now, 0..1.
    float backplate_alpha() const;

    // --- layout ---
    // Recomputes the banner's rectangle (the HUD calls it after each of its layout passes).
    void refresh_layout();
    static Rect2 compute_story_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_completion_story_rect(Vector2 logical_size, const SafeInsets& insets);

    void on_enter() override;
    void on_exit() override;
    void on_frame(double delta) override;
    void on_unhandled_input(InputEvent& event) override;
    // A gameplay input that reaches the banner as no action and no unhandled event: a lane step
    // made by a swipe, whose touch the swipe zone consumes. It counts as a started input.
    void note_gameplay_input();
    void on_notice(Notice notice) override;

    // The events of a stage's story contract at a packaged path, in route order, each a copy of its
    // JSON object, after checking the contract against the definition's route; every rule is an
    // assertion, and a broken one answers no events. The presenter loads its stage's story through
    // it, and so does the content check.
    static std::vector<std::pair<std::string, Dict>> load_story_contract(const StageDefinition& definition,
                                                                         const std::string& path);

    // Loading steps (also called directly by tests).
    void _on_stage_ready(std::shared_ptr<const StageDefinition> stage_definition);
    void _load_externalized_events(const std::string& path);
    void _load_marker_textures();
    void _on_story_event_requested(const std::string& event_id, const std::string& localization_key,
                                   const std::string& marker_id);
    void _on_story_run_reset_requested();
    void _on_settings_visibility_changed(bool is_open);

private:
    StageBus* _bus() const;
    Label* _hook_label() const;
    void _register_string_tables();
    void _clear_events();
    bool _is_live() const;
    void _set_state(const std::string& state);
    void _begin_collapse();
    void _dismiss_current_event();
    void _reset_input_tracking_to_current_state();
    void _set_marker_presentation(const Dict& event);
    void _set_completion_layout_enabled(bool on);
    void _apply_profile_layout();
    void _set_backplate_alpha(float alpha);
    void _set_text(const std::string& text);
    void _apply_text();
    float _completion_top_unraised() const;  // the completion banner's top when no inset lifts it

    std::vector<std::shared_ptr<const StringTable>> _tables;
    std::vector<std::string> _route;  // event ids in route order
    std::map<std::string, Dict, std::less<>> _events_by_id;
    std::map<std::string, std::string, std::less<>> _event_states;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> _marker_textures;
    std::map<std::string, bool, std::less<>> _previous_action_pressed;

    std::set<std::string, std::less<>> _seen_events;
    std::map<std::string, int, std::less<>> _lifetime_present_counts;
    std::string _current_event_id;
    std::string _current_state = UNSEEN;
    double _emphasis_elapsed = 0.0;
    double _current_max_hold_seconds = AUTO_COLLAPSE_SECONDS;
    bool _explicit_max_hold = false;
    double _collapse_remaining = 0.0;
    bool _settings_open = false;
    std::set<std::string, std::less<>> _lifecycle_blockers;
    bool _input_started_since_process = false;
    std::set<std::string, std::less<>> _active_pointer_inputs;  // "touch:<index>", "button:<n>"
    bool _completion_layout_active = false;
    std::string _text;  // the banner text before it is broken into lines
    int _story_font_size = 0;             // the label's font size as the scene gives it
    VAlign _story_v_align = VAlign::CENTER;  // and its vertical alignment
};

}  // namespace kel
