#pragma once
// PlaceholderStage: the stand-in root of a stage scene until that stage's real builder or director
// exists. It plays the stage's part in the campaign so the whole flow runs end to end:
//  - start: takes the campaign's lives and the stage's entry score from CampaignFlow and creates
//    its "StageLifecycle";
//  - entry: with an entry pending for its stage it plays a short scripted entry (ENTRY_SECONDS)
//    and then acknowledges it through the lifecycle;
//  - play: an accept or attack press, or a tap, wins the stage for run_points points (paid in as
//    coins);
//  - exit: arms the lifecycle's successful exit with the stage's banner, reports stage_completed,
//    plays a short exit (EXIT_SECONDS) and starts the automatic hand-off; the fallback shows the
//    HUD's CONTINUE panel as the stage's director would (a button of its own without a HUD).
// The two lane stages follow their directors' order (stage_completed before the banner, "SCORE %d",
// CONTINUE through the lifecycle); the side-scrolling ones theirs (banner first, "SCORE %03d",
// CONTINUE over the bus).
//
// A "HUD" child (StageHUD) gets the stage's vitals, coins and status as a director would push them.
// The stand-in hands the story presenter its definition (the prop, or the catalog's) and
// asks for the story route as the directors do: the first event when play begins, the middle one
// STORY_BEAT_SECONDS into play, the rest at the win. The swamp stand-ins carry the touch controls,
// the lane ones the swipe zone (MotorControls/LaneSwipeControls), whose steps move the lane glyph.
//
// Props: "stage_id" (one of the five stages), "stage_title" (shown on screen), "run_points",
// "stage_definition" (the lane and mud stages' definitions; the swamp stages' come from the catalog).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/object.h"

namespace kel {

class Button;
class CampaignFlow;
class InputEvent;
class Label;
class StageBus;
class StageDefinition;
class StageHUD;
class StageLifecycle;

class PlaceholderStage : public Node {
public:
    static constexpr double ENTRY_SECONDS = 0.6;  // the scripted walk-in or ride
    static constexpr double EXIT_SECONDS = 0.6;   // the walk or ride off screen
    static constexpr int DEFAULT_RUN_POINTS = 100;
    static constexpr int DEFAULT_STARTING_LIVES = 3;
    static constexpr double STORY_BEAT_SECONDS = 3.0;  // into play, the route's middle event

    enum class RunState { ENTERING, PLAYING, EXITING, COMPLETE };

    explicit PlaceholderStage(std::string name = "PlaceholderStage");

    const std::string& stage_id() const { return _stage_id; }
    RunState run_state() const { return _state; }
    int score() const { return _score; }
    int lives() const { return _lives; }
    StageLifecycle* lifecycle() const;
    // The CONTINUE of the fallback: the HUD's primary outcome button, or the stand-in's own.
    Button* continue_button() const;
    // Lane stages: the bonus run and the gauntlet.
    bool is_lane_stage() const;

    // Wins the stage now (what the accept press does); ignored unless playing.
    void complete_stage();

    bool set_prop(std::string_view name, const Value& value) override;
    void on_ready() override;
    void on_frame(double delta) override;
    void on_unhandled_input(InputEvent& event) override;

private:
    CampaignFlow* _flow() const;
    StageBus* _bus() const;
    int _entry_score() const;
    void _build_screen();
    void _announce_ready();
    void _refresh_status();
    void _enter_play();
    void _on_continue_pressed();
    void _announce_story();
    void _start_story();
    void _request_story_until(size_t last);

    std::string _stage_id;
    std::string _stage_title;
    int _run_points = DEFAULT_RUN_POINTS;

    RunState _state = RunState::PLAYING;
    double _state_time = 0.0;
    double _run_elapsed = 0.0;
    int _score = 0;
    int _lives = 0;
    int _completion_cycle_id = 0;
    Handle<StageLifecycle> _lifecycle;
    Handle<Label> _status;
    Handle<Label> _hint;
    Handle<Button> _continue;
    Handle<StageHUD> _hud;
    std::shared_ptr<const StageDefinition> _definition;
    bool _story_enabled = false;
    size_t _story_next = 0;  // the next route index to ask for
    int _lane = 1;           // lane stages: the rider's lane, 0 (top) to 2  // the scene's "HUD" child, when it has one
};

}  // namespace kel
