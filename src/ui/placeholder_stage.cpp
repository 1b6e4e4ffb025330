/*
 * Stands in for a playable stage with a few labels and a small state machine: entering, playing,
 * exiting, complete. on_ready builds the screen and chooses the first state by asking whether the
 * campaign is waiting for this stage's entry. on_frame advances the timed states, and a key press
 * or a tap ends the play through complete_stage. That call arms the exit with the StageLifecycle
 * child and reports the result on the bus. Story events share one cursor, _story_next, so within a
 * run each goes out once and in order.
 */
#include "ui/placeholder_stage.h"

#include <algorithm>

#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "core/music_service.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input_event.h"
#include "engine/io/packaged_data.h"
#include "engine/resource/resource_loader.h"
#include "engine/render/canvas_layer.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "ui/lane_swipe_controls.h"
#include "ui/stage_hud.h"
#include "ui/stage_narrative_presenter.h"

namespace kel {

PlaceholderStage::PlaceholderStage(std::string name) : Node(std::move(name)) {}

StageLifecycle* PlaceholderStage::lifecycle() const { return _lifecycle.get(); }
// With a HUD the outcome panel's button is the one to press; the stage's own button serves only
// when there is no HUD.
Button* PlaceholderStage::continue_button() const {
    StageHUD* hud = _hud.get();
    return hud ? hud->part<Button>("Outcome/Panel/VBox/Restart") : _continue.get();
}

// A branch takes a value only when both name and kind fit; anything else goes on to
// Node::set_prop, which decides the result.
bool PlaceholderStage::set_prop(std::string_view name, const Value& value) {
    if (name == "stage_id" && value.is_text()) return _stage_id = value.as_text(), true;
    if (name == "stage_title" && value.is_text()) return _stage_title = value.as_text(), true;
    if (name == "stage_definition" && value.kind() == Value::Kind::RESOURCE) {
        auto def = std::dynamic_pointer_cast<const StageDefinition>(value.as_resource());
        // A resource of another type is refused and the definition already held stays in place.
        if (!def) return false;
        _definition = std::move(def);
        return true;
    }
    // The range is checked on the wide integer before it is narrowed to int. A value of -1 or
    // 1000001 is not taken here.
    if (name == "run_points" && value.is_int() && value.as_int() >= 0 && value.as_int() <= 1000000)
        return _run_points = int(value.as_int()), true;
    return Node::set_prop(name, value);
}

// Null outside a tree or when the campaign is not found. The stage then runs on defaults: the
// starting lives, a score of 0 and no coins.
CampaignFlow* PlaceholderStage::_flow() const { return tree() ? CampaignFlow::find(*tree()) : nullptr; }

StageBus* PlaceholderStage::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}

// Decided by the id alone. It selects which values the HUD gets, the order of reports at
// completion and the route CONTINUE takes.
bool PlaceholderStage::is_lane_stage() const {
    return _stage_id == CampaignFlow::BONUS_STAGE_ID || _stage_id == CampaignFlow::STAGE04_ID;
}

// The score the run starts from, as the campaign recorded it on entry. Ids not listed here start
// at 0.
int PlaceholderStage::_entry_score() const {
    const CampaignFlow* flow = _flow();
    if (!flow) return 0;
    if (_stage_id == CampaignFlow::STAGE02_ID) return flow->stage02_entry_score();
    if (_stage_id == CampaignFlow::BONUS_STAGE_ID) return flow->bonus_entry_score();
    if (_stage_id == CampaignFlow::STAGE04_ID) return flow->stage04_entry_score();
    if (_stage_id == CampaignFlow::STAGE05_ID) return flow->stage05_entry_score();
    return 0;
}

void PlaceholderStage::on_ready() {
    // The id drives the entry handshake, the music, the catalog lookup and the lane test, so an
    // empty one stops here.
    contract_check(!_stage_id.empty(), "PlaceholderStage: the scene names no stage_id");
    _lifecycle = add<StageLifecycle>();
    // Has to come before _refresh_status, which writes into the labels created here.
    _build_screen();
    _hud = node_at_as<StageHUD>("HUD");
    // The lane directors narrow the motor row's switches at their start.
    if (StageHUD* hud = _hud.get(); hud && hud->hud_profile && hud->hud_profile->is_motor_row()) {
        if (_stage_id == CampaignFlow::BONUS_STAGE_ID) hud->configure_motor_mode(false, true, false);
        else hud->configure_motor_mode(true, false, true);
        hud->set_intro_visible(false);
        // Lane directors take the outcome action themselves.
        hud->set_outcome_action_callback(this, [this](const std::string& action) {
            // Only the campaign restart goes out on the bus; every other action is taken as a wish
            // to move on and goes to the lifecycle.
            if (action == StageHUD::ACTION_RESTART_CAMPAIGN) {
                if (StageBus* bus = _bus()) bus->restart_campaign_requested.emit();
            } else if (StageLifecycle* lifecycle = _lifecycle.get()) {
                lifecycle->request_manual_handoff();
            }
        });
    }

    // A lane stage's swipe zone steps the rider between the three lanes, shown on the motor row.
    if (auto* swipes = node_at_as<LaneSwipeControls>("MotorControls/LaneSwipeControls"))
        swipes->lane_step_requested.connect(this, [this](int direction) {
            // UP is -1 and DOWN is 1, so lanes count downwards from 0. A swipe up in lane 0 gives
            // -1 and is clamped back to 0; a swipe down in lane 2 stays at 2.
            _lane = std::clamp(_lane + direction, 0, 2);
            if (StageHUD* hud = _hud.get()) hud->set_lane_indicator(_lane);
        });

    CampaignFlow* flow = _flow();
    _lives = flow ? flow->current_lives_or_default(DEFAULT_STARTING_LIVES) : DEFAULT_STARTING_LIVES;
    _score = _entry_score();
    // Only an entry the campaign is waiting for passes through ENTERING. Otherwise play starts at
    // once and acknowledge_entry is never called, since on_frame treats a refusal as a broken
    // contract.
    if (flow && flow->is_stage_entry_pending(_stage_id)) {
        _state = RunState::ENTERING;
        _state_time = 0.0;
        // Drops touches and actions still held from before, so they do not carry over into the
        // lane stage.
        if (is_lane_stage())
            if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    } else {
        // Does not start the story. _announce_story does that further down, once the presenter has
        // its definition.
        _enter_play();
    }
    // Needed for the entering state, where _enter_play has not yet filled the labels and the HUD.
    _refresh_status();
    _announce_ready();
    _announce_story();
}

// Tells the music service which stage stands here, as a real stage's stage_ready would (the stand-in
// emits none: its other listeners need a real stage's data), and for a lane stage its director's own
// music call right after.
void PlaceholderStage::_announce_ready() {
    MusicService* music = tree() ? MusicService::find(*tree()) : nullptr;
    if (!music || _stage_id.empty()) return;
    music->route_stage_ready(_stage_id);
    if (_stage_id == CampaignFlow::BONUS_STAGE_ID) music->play_bonus_stage_music();
    if (_stage_id == CampaignFlow::STAGE04_ID) music->play_stage04_music();
}

// Hands the HUD's story presenter the stage's definition, as stage_ready would, and asks for the
// first event when play is already on.
void PlaceholderStage::_announce_story() {
    if (!_definition) {
        std::string message;
        // A definition set by the scene wins; the catalog is asked only when there is none. If
        // that finds nothing either, the stage still plays, without its story events.
        if (auto catalog = ResourceLoader::load_as<StageCatalog>(CampaignFlow::STAGE_CATALOG_PATH, &message))
            _definition = catalog->get_stage_definition(_stage_id);
    }
    StageHUD* hud = _hud.get();
    auto* story = hud ? hud->part<StageNarrativePresenter>("StoryPresenter") : nullptr;
    if (!story || !_definition) return;
    // The swamp stages' story markers come with their stage art; without it the stand-in tells no story.
    const bool textured = _stage_id == CampaignFlow::STAGE01_ID || _stage_id == CampaignFlow::STAGE02_ID;
    // Both manifests must exist for either of the two stages; one missing file is enough to keep
    // the story off.
    if (textured && (!PackagedData::exists(StageNarrativePresenter::HAZARD_ART_MANIFEST_PATH) ||
                     !PackagedData::exists(StageNarrativePresenter::STAGE02_HAZARD_ART_MANIFEST_PATH)))
        return;
    // Set only after every test has passed. _start_story and _request_story_until do nothing while
    // it is false, so their callers need not check.
    _story_enabled = true;
    // The presenter needs the definition before the first event is requested.
    story->_on_stage_ready(_definition);
    if (_state == RunState::PLAYING) _start_story();
}

void PlaceholderStage::_start_story() {
    if (!_story_enabled) return;
    _story_next = 0;
    // The reset goes out before the first event, so that event belongs to the new run.
    if (StageBus* bus = _bus()) bus->story_run_reset_requested.emit();
    _request_story_until(0);
}

// Asks for the route's events in order up to index last, as the directors do.
void PlaceholderStage::_request_story_until(size_t last) {
    StageBus* bus = _bus();
    if (!_story_enabled || !bus || !_definition) return;
    const StageDefinition& d = *_definition;
    // An event needs an id, a text key and a marker, so the shortest list sets the limit: lengths
    // 3, 3 and 2 give two events.
    const size_t count = std::min({d.story_event_ids.size(), d.story_localization_keys.size(), d.story_marker_ids.size()});
    // The index is inclusive and the cursor is a member, so a call resumes where the last one
    // stopped. After a request up to 0, a request up to 1 sends only event 1, and repeating it
    // sends nothing.
    for (; _story_next <= last && _story_next < count; ++_story_next)
        bus->story_event_requested.emit(d.story_event_ids[_story_next], d.story_localization_keys[_story_next],
                                        d.story_marker_ids[_story_next]);
}

void PlaceholderStage::_build_screen() {
    auto* layer = add<CanvasLayer>("Ui");
    auto* bg = layer->add<ColorRect>("Background", Color::hex(0x0c1a14));
    bg->set_layout_preset(LayoutPreset::FULL_RECT);
    // A full-screen rectangle that took the pointer would keep taps from reaching
    // on_unhandled_input.
    bg->set_mouse_filter(MouseFilter::IGNORE);
    auto* water = layer->add<ColorRect>("Water", Color::hex(0x10261f));
    // Covers the lowest 32 percent of the screen at any size.
    water->set_anchors(0, 0.68f, 1, 1);
    water->set_offsets(0, 0, 0, 0);
    water->set_mouse_filter(MouseFilter::IGNORE);

    // Falls back to the id, so a scene without a title still shows which stage it is.
    auto* title = layer->add<Label>("StageTitle", _stage_title.empty() ? _stage_id : _stage_title);
    title->set_anchors(0, 0, 1, 0);
    title->set_offsets(0, 196, 0, 236);
    title->set_font_size(28);
    title->set_h_align(HAlign::CENTER);
    title->set_font_color(Color(0.9f, 0.95f, 0.72f));
    title->set_shadow_color(Color(0, 0, 0, 0.8f));
    title->set_shadow_offset({2, 2});

    auto* hint = layer->add<Label>("Hint");
    hint->set_anchors(0, 0, 1, 0);
    hint->set_offsets(0, 240, 0, 258);
    hint->set_font_size(12);
    hint->set_h_align(HAlign::CENTER);
    hint->set_font_color(Color(0.62f, 0.72f, 0.58f));
    _hint = hint;

    auto* status = layer->add<Label>("Status");
    status->set_anchors(0, 0, 1, 0);
    status->set_offsets(0, 262, 0, 278);
    status->set_font_size(12);
    status->set_h_align(HAlign::CENTER);
    status->set_font_color(Color(0.8f, 0.86f, 0.7f));
    _status = status;

    auto* cont = layer->add<Button>("ContinueButton", "CONTINUE");
    // Both side anchors sit at the middle, so the offsets make a button 160 pixels wide, centred,
    // just below the status line that ends at 278.
    cont->set_anchors(0.5f, 0, 0.5f, 0);
    cont->set_offsets(-80, 280, 80, 320);
    // Shown by the completion fallback when there is no HUD to offer CONTINUE.
    cont->hide();
    cont->pressed.connect(this, [this] { _on_continue_pressed(); });
    _continue = cont;
}

void PlaceholderStage::_refresh_status() {
    const CampaignFlow* flow = _flow();
    const int coins = flow ? flow->get_coin_count() : 0;
    if (Label* status = _status.get()) status->set_text(strf("SCORE %d", _score));
    // What the real directors push into the HUD at every refresh.
    if (StageHUD* hud = _hud.get()) {
        if (!is_lane_stage()) {
            hud->update_vitals(5, 5, _lives);
            hud->update_economy(coins);
            hud->set_objective(_state == RunState::PLAYING ? "CLEAR THE STAGE" : "");
        } else {
            const bool bonus = _stage_id == CampaignFlow::BONUS_STAGE_ID;
            hud->update_vitals(bonus ? 0 : 5, 5, _lives);
            if (bonus) hud->update_economy(coins, _state == RunState::PLAYING ? 0 : _run_points);
            else hud->update_economy(coins);
            hud->set_lane_indicator(_lane);
            // There is no course to measure, so progress has two values: 0 until the stage is
            // cleared and 1 from then on.
            hud->set_progress(_state == RunState::PLAYING || _state == RunState::ENTERING ? 0.0 : 1.0);
            hud->set_event_legend(bonus ? "TOKENS AHEAD" : "HAZARDS AHEAD");
        }
    }
    if (Label* hint = _hint.get()) {
        switch (_state) {
            case RunState::ENTERING:
                hint->set_text("ENTERING...");
                break;
            case RunState::PLAYING:
                hint->set_text("PRESS ENTER OR J, OR TAP, TO CLEAR THE STAGE");
                break;
            // Once the exit has begun a tap no longer clears anything, so the prompt goes away.
            default:
                hint->set_text("");
                break;
        }
    }
}

// Restarts both clocks. _run_elapsed is the time reported at completion and so leaves out the
// entry.
void PlaceholderStage::_enter_play() {
    _state = RunState::PLAYING;
    _state_time = 0.0;
    _run_elapsed = 0.0;
    _refresh_status();
}

void PlaceholderStage::on_frame(double delta) {
    _state_time += delta;
    switch (_state) {
        case RunState::ENTERING:
            // Summed frame times can land a hair under the limit: ten steps of 0.1 add up to
            // slightly less than 1. The tolerance saves the extra frame that would cost.
            if (_state_time + 0.000001 >= ENTRY_SECONDS) {
                // The campaign must accept the entry before play begins. The state changes right
                // after, so this is asked once per entry.
                const bool accepted = _lifecycle && _lifecycle->acknowledge_entry(_stage_id);
                contract_check(accepted, _stage_id == CampaignFlow::BONUS_STAGE_ID
                                             ? "CampaignFlow rejected the completed bonus-stage entry"
                                         : _stage_id == CampaignFlow::STAGE04_ID
                                             ? "CampaignFlow rejected the completed Stage 4 entry"
                                             : "CampaignFlow rejected the matching completed stage entry");
                _enter_play();
                // _announce_story ran while the stage was still entering and only handed over the
                // definition, so the first event is requested here.
                _start_story();
            }
            break;
        case RunState::PLAYING:
            // Grows only during play. Past the beat the request below repeats every frame, and the
            // cursor makes the repeats harmless. A route of two events has no middle one, so its
            // second waits for completion.
            _run_elapsed += delta;
            // A mid-stage beat: the route's middle event, where it has one.
            if (_definition && _run_elapsed >= STORY_BEAT_SECONDS && _definition->story_event_ids.size() > 2)
                _request_story_until(1);
            break;
        case RunState::EXITING:
            if (_state_time + 0.000001 >= EXIT_SECONDS) {
                // The state moves on before the call, so the exit is finished once even if the
                // call leads back here.
                _state = RunState::COMPLETE;
                if (StageLifecycle* lifecycle = _lifecycle.get()) lifecycle->finish_successful_exit();
            }
            break;
        case RunState::COMPLETE:
            break;
    }
}

void PlaceholderStage::on_unhandled_input(InputEvent& event) {
    // Presses outside play are left unconsumed for others to handle.
    if (_state != RunState::PLAYING) return;
    const bool wins = event.is_press_of("ui_accept") || event.is_press_of("attack") ||
                      (event.is_touch() && event.is_pressed());
    if (!wins) return;
    // Only the press that clears the stage is consumed; everything else passes on.
    event.consume();
    complete_stage();
}

void PlaceholderStage::complete_stage() {
    // A repeated call during the exit does nothing, so points and reports cannot be given twice.
    if (_state != RunState::PLAYING) return;
    CampaignFlow* flow = _flow();
    StageBus* bus = _bus();
    StageLifecycle* lifecycle = _lifecycle.get();
    if (_run_points > 0) {
        // The run's points count both as score and as coins: entering with 300 and earning 50
        // gives a score of 350 and 50 coins.
        _score += _run_points;
        if (flow) {
            flow->award_coins(_run_points);
            // Read back after the award, so the HUD shows the campaign's count as it stands then.
            _lives = flow->campaign_lives;
        }
    }
    // Changed before any signal goes out, so a listener that calls back into this method finds the
    // stage already exiting.
    _state = RunState::EXITING;
    _state_time = 0.0;
    ++_completion_cycle_id;
    const bool lane = is_lane_stage();
    const std::string title = _stage_id == CampaignFlow::STAGE05_ID ? "MIRE CROSSED" : "STAGE COMPLETE";
    // Side-scrolling stages pad the score to three digits: 42 reads 042 there and 42 on a lane
    // stage.
    const std::string detail = lane ? strf("SCORE %d", _score) : strf("SCORE %03d", _score);
    // Handed to the lifecycle, which decides whether to run it. It captures only this and looks
    // the HUD up when it runs, so a HUD that has gone by then leads to the plain button.
    auto fallback = [this] {
        if (StageHUD* hud = _hud.get()) {
            // The directors' CONTINUE panels.
            if (_stage_id == CampaignFlow::STAGE02_ID) hud->show_stage02_complete(_score);
            else if (_stage_id == CampaignFlow::STAGE05_ID) hud->show_outcome("MIRE CROSSED", "CONTINUE");
            else hud->show_outcome("", "CONTINUE");
        } else if (Button* cont = _continue.get()) {
            cont->show();
            cont->take_focus();
        }
    };
    // Stays 0 without a definition. The tests below matter because route - 1 on an unsigned zero
    // would wrap to a huge index.
    const size_t route = _definition ? _definition->story_event_ids.size() : 0;
    if (lane) {
        // A lane director reports the completion first, then arms the exit and rides off.
        if (route) _request_story_until(route - 1);
        if (bus) {
            bus->stage_completed.emit(_stage_id, _score, _run_elapsed);
            bus->achievement_fanfare_requested.emit(_stage_id, _completion_cycle_id);
        }
        if (lifecycle) lifecycle->begin_successful_exit(title, detail, fallback);
        // Comes after the exit is armed, and makes the swipe zone and the touch controls let go
        // for the ride out.
        if (bus) bus->release_inputs_requested.emit();
    } else {
        // Here the exit is armed before anything is reported, and a refusal breaks the contract.
        // The fanfare also goes out ahead of stage_completed, the reverse of the lane order, so
        // the two branches cannot simply be merged.
        const bool armed = lifecycle && lifecycle->begin_successful_exit(title, detail, fallback);
        contract_check(armed, "StageLifecycle rejected a newly armed successful exit");
        if (route) _request_story_until(route - 1);
        if (bus) {
            bus->achievement_fanfare_requested.emit(_stage_id, _completion_cycle_id);
            bus->stage_completed.emit(_stage_id, _score, _run_elapsed);
        }
    }
    // Runs last, so the HUD and the labels pick up the new state, score and lives together.
    _refresh_status();
}

void PlaceholderStage::_on_continue_pressed() {
    // Lane directors take CONTINUE themselves; the side-scrolling ones let it go out on the bus.
    if (is_lane_stage()) {
        if (StageLifecycle* lifecycle = _lifecycle.get()) lifecycle->request_manual_handoff();
    } else if (StageBus* bus = _bus()) {
        bus->continue_requested.emit();
    }
}

}  // namespace kel
