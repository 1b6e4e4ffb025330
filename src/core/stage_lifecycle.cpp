/*
 * Carries a stage from its completion to the next scene and shows the completion banner meanwhile.
 * begin_successful_exit arms the exit and shows the banner, then finish_successful_exit starts the
 * hand-off, which does nothing unless armed. From there on_frame waits out the hold, asks the
 * campaign flow to continue and retries after a refusal or a lost change. A skip input shortens
 * the waits, and a failsafe time ends the hand-off with the caller's fallback. Frame processing is
 * on only while the banner or the hand-off needs time.
 */
#include "core/stage_lifecycle.h"

#include <algorithm>
#include <memory>

#include "core/campaign_flow.h"
#include "engine/core/contract.h"
#include "engine/core/tick_time.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/v_box_container.h"

namespace kel {

namespace {

// The actions that skip the hand-off's wait, each tested only when the input map has it.
constexpr const char* SKIP_ACTIONS[] = {"ui_accept", "attack", "jump", "runner_jump"};

StyleBoxFlat banner_style() {
    StyleBoxFlat box(Color(0.03f, 0.07f, 0.05f, 0.94f));
    box.border_color = Color(0.86f, 0.92f, 0.72f, 1.0f);
    box.set_border_width_all(2).set_corner_radius_all(8);
    return box;
}

}  // namespace

StageLifecycle::StageLifecycle(std::string name) : Node(std::move(name)) {}

// Looked up on each use rather than kept, so callers must handle null: there is none outside a
// tree or when the tree has no campaign flow.
CampaignFlow* StageLifecycle::_flow() const { return tree() ? CampaignFlow::find(*tree()) : nullptr; }

// May run more than once for the same node. The banner is built only if it is gone, and the
// remembered flow id with the is_connected test keeps the failure handler from being connected
// twice.
void StageLifecycle::on_enter() {
    set_run_mode(RunMode::KEEPS_RUNNING);
    if (!_banner) _build_banner();
    if (CampaignFlow* flow = _flow(); flow && _connected_flow != flow->object_id()) {
        if (!flow->scene_change_failed.is_connected(this, &StageLifecycle::_on_scene_change_failed))
            flow->scene_change_failed.connect(this, &StageLifecycle::_on_scene_change_failed);
        _connected_flow = flow->object_id();
    }
    set_frame_processing(false);
}

void StageLifecycle::_build_banner() {
    // A layer whose panel was freed by someone else is rebuilt whole.
    if (CanvasLayer* stale = _banner_layer.get(); stale && !stale->is_freeing()) stale->free_later();
    auto* layer = add<CanvasLayer>("CompletionBannerLayer");
    layer->set_layer(BANNER_LAYER);

    auto* panel = layer->add<Panel>("CompletionBanner");
    panel->join_group(BANNER_GROUP);
    // The panel and its containers ignore the mouse and the panel takes no focus, so the banner
    // does not take input meant for the game.
    panel->set_mouse_filter(MouseFilter::IGNORE);
    panel->set_focus_mode(FocusMode::NONE);
    panel->set_style_override("panel", banner_style());
    // Top centre of the screen: 252 x 96, its left edge 126 left of the centre, 70 below the top.
    panel->set_anchors(0.5f, 0.0f, 0.5f, 0.0f);
    panel->set_offsets(-BANNER_SIZE.x / 2, BANNER_TOP, BANNER_SIZE.x / 2, BANNER_TOP + BANNER_SIZE.y);

    auto* margin = panel->add<MarginContainer>("Margin");
    margin->set_mouse_filter(MouseFilter::IGNORE);
    margin->set_margins(12, 10, 12, 10);
    margin->set_layout_preset(LayoutPreset::FULL_RECT);

    auto* rows = margin->add<VBoxContainer>("Rows");
    rows->set_mouse_filter(MouseFilter::IGNORE);
    rows->set_alignment(BoxContainer::Alignment::CENTER);
    rows->set_separation(2);

    auto* title = rows->add<Label>("Title");
    title->set_font_size(22);
    title->set_h_align(HAlign::CENTER);
    title->set_font_color(Color(0.96f, 0.9f, 0.62f, 1.0f));
    title->set_shadow_color(Color(0, 0, 0, 0.8f));
    title->set_shadow_offset({2, 2});
    auto* detail = rows->add<Label>("Detail");
    detail->set_font_size(14);
    detail->set_h_align(HAlign::CENTER);
    detail->hide();

    panel->hide();
    // The handles are set once the whole banner stands. They read as empty when the nodes are
    // freed, which is why other methods test _banner before using it.
    _banner_layer = layer;
    _banner = panel;
    _title = title;
    _detail = detail;
}

bool StageLifecycle::acknowledge_entry(std::string_view stage_id) {
    CampaignFlow* flow = _flow();
    return flow && flow->acknowledge_stage_entry(stage_id);
}

Error StageLifecycle::request_manual_handoff() {
    CampaignFlow* flow = _flow();
    return flow ? flow->_on_continue_requested() : Error::UNAVAILABLE;
}

// The exit stays armed until show_fallback or cancel, so a second call answers false and leaves
// the first call's banner and fallback alone.
bool StageLifecycle::begin_successful_exit(const std::string& title, const std::string& detail,
                                           Fallback fallback) {
    if (_exit_armed) return false;
    _exit_armed = true;
    _reset_handoff();
    _fallback = std::move(fallback);
    _attempt_count = 0;
    show_completion_banner(title, detail);
    set_frame_processing(true);
    return true;
}

// A repeated call returns early, so it cannot restart the hold or the failsafe clock.
void StageLifecycle::finish_successful_exit() {
    if (!_exit_armed || _handoff_active) return;
    _reset_handoff();
    _handoff_active = true;
    set_frame_processing(true);
}

// Also works without an armed exit. Calling it again replaces the text and starts the visible time
// afresh.
void StageLifecycle::show_completion_banner(const std::string& title, const std::string& detail) {
    if (!_banner) _build_banner();
    _title->set_text(title);
    _detail->set_text(detail);
    _detail->set_visible(!detail.empty());
    _banner->show();
    _banner_time_left = BANNER_VISIBLE_SECONDS;
    set_frame_processing(true);
}

Panel* StageLifecycle::banner() const { return _banner.get(); }
Label* StageLifecycle::banner_title() const { return _title.get(); }
Label* StageLifecycle::banner_detail() const { return _detail.get(); }

bool StageLifecycle::is_completion_banner_visible() const { return _banner && _banner->is_visible(); }

void StageLifecycle::_hide_banner() {
    if (_banner) _banner->hide();
}

// Leaves the armed flag, the fallback and the attempt count alone. It also refills the hold, so
// show_fallback and cancel set that to zero afterwards.
void StageLifecycle::_reset_handoff() {
    _handoff_active = false;
    _handoff_elapsed = 0.0;
    _hold_left = AUTO_ADVANCE_HOLD_SECONDS;
    _retry_left = 0.0;
    _request_accepted = false;
}

void StageLifecycle::on_frame(double delta) {
    if (!contract_check(delta >= 0.0, "StageLifecycle: frame delta must not be negative")) return;

    // The banner's time runs apart from the hand-off, so the banner may vanish while the hand-off
    // is still waiting.
    if (_banner_time_left > 0.0 && count_down(_banner_time_left, delta)) _hide_banner();
    if (!_handoff_active) {
        set_frame_processing(_banner_time_left > 0.0);
        return;
    }

    // This clock starts at finish_successful_exit and also runs through the hold, the retries and
    // an accepted change. A flow that stays busy therefore cannot keep the stage waiting forever.
    _handoff_elapsed += delta;
    if (time_reached(_handoff_elapsed, HANDOFF_FAILSAFE_SECONDS)) {
        show_fallback();
        return;
    }
    // A wait that ends in this frame falls through to the next step, so the request can go out in
    // the same frame.
    if (_hold_left > 0.0 && !count_down(_hold_left, delta)) return;
    if (_request_accepted) {
        CampaignFlow* flow = _flow();
        if (flow && flow->is_scene_transition_busy()) return;  // the change is under way
        // The flow went idle and this stage is still here: the change was lost.
        _request_accepted = false;
        _retry_left = HANDOFF_RETRY_SECONDS;
    }
    if (_retry_left > 0.0 && !count_down(_retry_left, delta)) return;
    _attempt_handoff();
}

// An accepted request blocks further ones until the change fails or is found lost. The flag is set
// before the signal, so a listener already sees the request as accepted.
void StageLifecycle::_attempt_handoff() {
    if (!_handoff_active || _request_accepted) return;
    ++_attempt_count;
    const Error answer = request_manual_handoff();
    if (answer == Error::OK) {
        _request_accepted = true;
        handoff_accepted.emit();
    } else {
        _retry_left = HANDOFF_RETRY_SECONDS;
    }
}

// A failure matters only while this stage's own accepted request is pending. It then waits out the
// retry time and on_frame asks again.
void StageLifecycle::_on_scene_change_failed(Error /*error*/) {
    if (!_handoff_active || !_request_accepted) return;
    _request_accepted = false;
    _retry_left = HANDOFF_RETRY_SECONDS;
}

// A touch press counts without looking at the input map; the named actions need the tree's Input
// to define them.
bool StageLifecycle::_is_skip_event(const InputEvent& event) const {
    if (event.is_touch() && event.is_pressed()) return true;
    if (!tree()) return false;
    const Input& input = tree()->ext<Input>();
    for (const char* action : SKIP_ACTIONS)
        if (input.defines(action) && event.is_press_of(action)) return true;
    return false;
}

// Presses during the grace time are ignored and left unconsumed, so one made just as the stage
// ends does not skip the wait.
void StageLifecycle::on_unhandled_input(InputEvent& event) {
    if (!_handoff_active || !time_reached(_handoff_elapsed, AUTO_ADVANCE_INPUT_GRACE_SECONDS)) return;
    if (!_is_skip_event(event)) return;
    // Both waits are cleared before the attempt, because a refused attempt sets a new retry wait
    // that must survive. With a request already accepted, the attempt does nothing but the event
    // is still consumed.
    _hold_left = 0.0;
    _retry_left = 0.0;
    _attempt_handoff();
    event.consume();
}

void StageLifecycle::show_fallback() {
    if (!_exit_armed) return;
    _exit_armed = false;
    _reset_handoff();
    _hold_left = 0.0;
    _hide_banner();
    // The callback is moved out and the member cleared before the call, so a callback that arms a
    // new exit keeps the fallback it passes in.
    Fallback fallback = std::move(_fallback);
    _fallback = nullptr;
    if (fallback) fallback();
    fallback_shown.emit();
    set_frame_processing(_banner_time_left > 0.0);
}

// Drops the exit without running the fallback or emitting a signal. The banner's time is cleared
// too, so no timer is left when frame processing stops.
void StageLifecycle::cancel() {
    _exit_armed = false;
    _reset_handoff();
    _hold_left = 0.0;
    _fallback = nullptr;
    _attempt_count = 0;
    _hide_banner();
    _banner_time_left = 0.0;
    set_frame_processing(false);
}

}  // namespace kel
