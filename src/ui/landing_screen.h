#pragma once
// LandingScreen: the root behaviour of the landing scene "ui/landing_screen", the front end from
// which the player starts a campaign and the scene the campaign returns to after its last stage.
//
// The scene provides, inside the safe-area container "SafeArea": "PlayButton" (a new campaign from
// stage 01), "RecordLabel" (the best campaign record) and, on the stage-select plate, one button
// per stage ("Stage01Button", "Stage02Button", "BonusButton", "Stage04Button", "Stage05Button"),
// each carrying its stage id as metadata "stage_id". Every stage can be chosen at any time.
//
// Ready (buttons enabled, PLAY focused) -> start pending (buttons disabled) -> refused (back to
// ready, focus on the button used) or accepted (the fade replaces the scene). A switch that
// CampaignFlow accepted but the platform refused after the fade-out also returns to ready.
// Whenever a stage could not be opened, the line "NoticeLabel" names it until the next start.
#include <array>
#include <string>
#include <string_view>

#include "core/campaign_record.h"
#include "engine/core/error.h"
#include "engine/core/node.h"
#include "engine/core/object.h"

namespace kel {

class Button;
class CampaignFlow;
class InputEvent;
class Label;

class LandingScreen : public Node {
public:
    static constexpr const char* SCENE_PATH = "ui/landing_screen.scene.json";
    static constexpr const char* PLAY_BUTTON = "PlayButton";
    static constexpr const char* RECORD_LABEL = "RecordLabel";
    static constexpr const char* NOTICE_LABEL = "NoticeLabel";
    static constexpr const char* STAGE_ID_META = "stage_id";

    struct StageButtonBinding {
        const char* button_name;
        const char* stage_id;
    };
    static constexpr std::array<StageButtonBinding, 5> STAGE_BUTTONS = {{
        {"Stage01Button", "swamp_walk_01"},
        {"Stage02Button", "swamp_walk_02"},
        {"BonusButton", "blackwater_bonus_run_01"},
        {"Stage04Button", "rootway_gauntlet_04"},
        {"Stage05Button", "mire_crossing_05"},
    }};

    explicit LandingScreen(std::string name = "LandingScreen");

    // "BEST  %05d   •   COINS  %05d", or "" when both values are 0 or less.
    static std::string record_line(const CampaignRecord& record);

    bool is_start_pending() const { return _start_pending; }
    Button* play_button() const;
    Button* stage_button(std::string_view stage_id) const;
    Label* record_label() const;
    Label* notice_label() const;
    // "<stage> COULD NOT BE OPENED", the stage named as its button names it ("STAGE 05 MIRE
    // CROSSING"), or by its id when it has no button.
    std::string open_failure_line(std::string_view stage_id) const;

    void on_ready() override;
    void on_unhandled_input(InputEvent& event) override;

private:
    CampaignFlow* _flow() const;
    Node* _find_named(std::string_view name) const;
    void _on_play_pressed();
    void _on_stage_pressed(Button* button);
    void _on_stage_widget_input(Button* button, InputEvent& event);
    void _start(Button* used);
    void _settle(Error answer);
    void _set_buttons_disabled(bool disabled);
    void _return_to_ready();
    void _on_scene_change_failed(Error error);
    void _on_stage_open_failed(const std::string& stage_id);

    Handle<Button> _play;
    std::array<Handle<Button>, STAGE_BUTTONS.size()> _stages;
    Handle<Label> _record;
    Handle<Label> _notice;
    Handle<Button> _used;  // the button of the pending start
    bool _start_pending = false;
};

}  // namespace kel
