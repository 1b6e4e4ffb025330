#pragma once
// StageLifecycle: the small node every stage director owns as its child "StageLifecycle".
//
// - Completion banner: begin_successful_exit() shows "STAGE COMPLETE" (or the director's title) for
//   BANNER_VISIBLE_SECONDS on its own drawing layer.
// - Automatic hand-off: once the hero has left the screen the director calls
//   finish_successful_exit(); the lifecycle waits AUTO_ADVANCE_HOLD_SECONDS (a tap or an accept,
//   attack or jump press from AUTO_ADVANCE_INPUT_GRACE_SECONDS on skips the wait), asks CampaignFlow
//   to continue, retries every HANDOFF_RETRY_SECONDS while refused or after a lost change, and
//   HANDOFF_FAILSAFE_SECONDS after the hand-off began runs the director's fallback (its CONTINUE
//   panel) instead.
// - Entry and manual CONTINUE: acknowledge_entry() and request_manual_handoff() pass straight to
//   CampaignFlow.
//
// Runs on the frame update, also while the game is held; per-frame processing is on only while
// the banner or a hand-off needs it.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/math/vector2.h"

namespace kel {

class CampaignFlow;
class CanvasLayer;
class Label;
class Panel;

class StageLifecycle : public Node {
public:
    static constexpr const char* NODE_NAME = "StageLifecycle";

    static constexpr double AUTO_ADVANCE_HOLD_SECONDS = 0.6;          // wait before the first request
    static constexpr double AUTO_ADVANCE_INPUT_GRACE_SECONDS = 0.15;  // before this a tap can't skip
    static constexpr double HANDOFF_RETRY_SECONDS = 0.5;              // after a refused or lost request
    static constexpr double HANDOFF_FAILSAFE_SECONDS = 5.0;           // then the fallback shows
    static constexpr double BANNER_VISIBLE_SECONDS = 1.8;
    static constexpr Vector2 BANNER_SIZE{252.0f, 96.0f};  // screen pixels
    static constexpr float BANNER_TOP = 70.0f;            // below the top of the screen
    static constexpr int BANNER_LAYER = 30;               // under the fade overlay (1000)
    static constexpr const char* BANNER_GROUP = "completion_banner";

    using Fallback = std::function<void()>;

    explicit StageLifecycle(std::string name = NODE_NAME);

    // Passes to CampaignFlow.acknowledge_stage_entry; false without the service.
    bool acknowledge_entry(std::string_view stage_id);
    // Passes to CampaignFlow._on_continue_requested and answers it (UNAVAILABLE without the service).
    Error request_manual_handoff();
    // Arms the exit and shows the banner; false, changing nothing, when an exit is already armed.
    bool begin_successful_exit(const std::string& title, const std::string& detail, Fallback fallback);
    // Starts the automatic hand-off; ignored unless armed and not yet handing off.
    void finish_successful_exit();
    void show_completion_banner(const std::string& title, const std::string& detail = "");
    bool is_completion_banner_visible() const;
    // Ends the armed exit and runs the fallback once.
    void show_fallback();
    // Forgets everything (a director calls it whenever its run restarts).
    void cancel();

    Signal<> handoff_accepted;  // a hand-off request was accepted
    Signal<> fallback_shown;    // the fallback ran

    // --- read-only state (tests, tools) ---
    bool is_exit_armed() const { return _exit_armed; }
    bool is_handoff_active() const { return _handoff_active; }
    double handoff_elapsed() const { return _handoff_elapsed; }
    int attempt_count() const { return _attempt_count; }
    bool is_request_accepted() const { return _request_accepted; }
    // The banner's panel and rows; null until built (or after the banner was freed).
    Panel* banner() const;
    Label* banner_title() const;
    Label* banner_detail() const;

    void on_enter() override;
    void on_frame(double delta) override;
    void on_unhandled_input(InputEvent& event) override;

private:
    CampaignFlow* _flow() const;
    void _build_banner();
    void _hide_banner();
    void _attempt_handoff();
    void _on_scene_change_failed(Error error);
    bool _is_skip_event(const InputEvent& event) const;
    void _reset_handoff();

    Handle<CanvasLayer> _banner_layer;
    Handle<Panel> _banner;
    Handle<Label> _title;
    Handle<Label> _detail;

    double _banner_time_left = 0.0;
    bool _exit_armed = false;
    bool _handoff_active = false;
    double _handoff_elapsed = 0.0;
    double _hold_left = 0.0;
    double _retry_left = 0.0;
    Fallback _fallback;
    int _attempt_count = 0;
    bool _request_accepted = false;
    ObjectId _connected_flow = 0;  // the CampaignFlow whose scene_change_failed we hear
};

}  // namespace kel
