/*
 * Runs a lane-riding stage from its start to the ride off screen, leaving the rules of the run to
 * calls such as _advance_run(), _run_points() and _run_completed(). on_ready() checks the data,
 * creates the run and builds the sprites, then starts the entry ride or opens play directly.
 * on_frame() reads input and steps the run, while on_tick() moves the rider during the entry and
 * exit rides. _complete() commits the result once and starts the exit ride, and
 * restart_current_run() brings all of it back to the start. The running flag, the intro countdown,
 * the blocker set and _exit_began together decide whether input counts, so a change to one of them
 * has to be followed by a refresh of the swipe zone.
 */
#include "stages/lane_stage_director.h"

#include <algorithm>
#include <cmath>

#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "core/music_service.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "core/texture_cells.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/input/input.h"
#include "engine/math/math_util.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"
#include "lanes/bonus_token_definition.h"
#include "lanes/lane_course.h"
#include "stages/blackwater_bonus_run_01/bonus_track_renderer.h"
#include "ui/lane_swipe_controls.h"
#include "ui/stage_hud.h"
#include "ui/stage_narrative_presenter.h"

namespace kel {

namespace {

constexpr double SCRIPTED_ENTRY_MIN_SECONDS = 0.35;  // the hero's shortest scripted entry
// Prize scale at the far end of the approach and at the rider, before the tier's own factor;
// prize_scale_at() blends between the two.
constexpr double PRIZE_SCALE_FAR = 0.72;
constexpr double PRIZE_SCALE_NEAR = 1.12;
// How close, in lanes, the rider must be to its target lane before the banking pose gives way to
// cruising.
constexpr double LANE_SETTLE = 0.01;
// The order is the order on screen: entry i becomes segment i of the scrolling loop.
// _build_presentation() reads exactly four entries.
const char* const BACKGROUND_CHUNKS[] = {
    "assets/stages/stage02_environment/panorama_chunk_01_x0000.png",
    "assets/stages/stage02_environment/panorama_chunk_02_x1600.png",
    "assets/stages/stage02_environment/panorama_chunk_03_x3200.png",
    "assets/stages/stage02_environment/panorama_chunk_04_x4800.png",
};

}  // namespace

// A tier that matches none of the three names gets white.
Color LaneStageDirector::prize_tier_color(const std::string& tier) {
    if (tier == BonusTokenDefinition::PRIZE_BRONZE) return {0.86f, 0.52f, 0.24f, 1.0f};
    if (tier == BonusTokenDefinition::PRIZE_SILVER) return {0.78f, 0.94f, 1.0f, 1.0f};
    if (tier == BonusTokenDefinition::PRIZE_GOLD) return {1.0f, 0.86f, 0.22f, 1.0f};
    return Color::white();
}

// Silver has no line of its own: it shares 1.0 with unknown tiers.
double LaneStageDirector::prize_tier_scale(const std::string& tier) {
    if (tier == BonusTokenDefinition::PRIZE_BRONZE) return 0.86;
    if (tier == BonusTokenDefinition::PRIZE_GOLD) return 1.18;
    return 1.0;
}

LaneStageDirector::LaneStageDirector(LaneStageValues values, std::string name)
    : Node2D(std::move(name)), _values(std::move(values)) {
    // Reads _values and not the parameter, which has been moved from by now.
    _entry.x = _values.rider_x;
    _exit.x = _exit.target_x = _values.rider_x;
}

LaneStageDirector::~LaneStageDirector() = default;

// Gives null outside the tree or without the service, so callers test the result before each use.
// The lookups below follow the same rule.
StageBus* LaneStageDirector::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}
CampaignFlow* LaneStageDirector::_flow() const { return tree() ? CampaignFlow::find(*tree()) : nullptr; }
MusicService* LaneStageDirector::_music() const { return tree() ? MusicService::find(*tree()) : nullptr; }
StageHUD* LaneStageDirector::hud() const { return node_at_as<StageHUD>("HUD"); }
BonusTrackRenderer* LaneStageDirector::track() const { return node_at_as<BonusTrackRenderer>("TrackRenderer"); }
StageLifecycle* LaneStageDirector::lifecycle() const { return _lifecycle.get(); }
AnimatedSprite2D* LaneStageDirector::rider() const { return _rider.get(); }
// Null for an unknown token id as well as for a sprite whose handle is empty.
AnimatedSprite2D* LaneStageDirector::prize_sprite(const std::string& token_id) const {
    const auto it = _prizes.find(token_id);
    return it == _prizes.end() ? nullptr : it->second.get();
}
// An index outside the list gives null instead of reading past its end.
AudioStreamPlayer* LaneStageDirector::coin_voice(int index) const {
    return index >= 0 && index < int(_coin_voices.size()) ? _coin_voices[size_t(index)].get() : nullptr;
}
Sprite2D* LaneStageDirector::background_chunk(int index) const {
    return index >= 0 && index < int(_background.size()) ? _background[size_t(index)].get() : nullptr;
}
// Skips bursts that are already being freed, which can remain in the list until a later spawn or a
// restart clears them out.
int LaneStageDirector::_burst_count() const {
    return int(std::count_if(_bursts.begin(), _bursts.end(), [](const auto& h) { return h && !h->is_freeing(); }));
}

// ---- start-up ----

void LaneStageDirector::on_ready() {
    // The checks come before anything is built, and in this order: the id comparison reads through
    // definition_res, which has to be set by then.
    _validate_course();
    if (!definition_res) fail_validation(strf("%s requires its stage definition", _values.stage_id.c_str()));
    if (definition_res->stage_id != _values.stage_id)
        fail_validation(strf("%s cannot start on the stage definition of '%s'", _values.stage_id.c_str(),
                             definition_res->stage_id.c_str()));
    definition_res->validate();
    if (CampaignFlow* flow = _flow()) flow->current_lives_or_default(3);
    _lifecycle = add<StageLifecycle>();
    // The run must exist before the view and HUD refreshes at the end of this method, which read
    // its distance, lane and points.
    _create_run();
    if (BonusTrackRenderer* t = track()) t->configure(&_lane_course());
    _build_presentation();
    if (StageHUD* h = hud()) {
        h->configure_motor_mode(_values.show_integrity, _values.show_records, _values.boss_enabled);
        h->set_outcome_action_callback(this, [this](const std::string& action) { _on_hud_outcome_action(action); });
    }
    // Announced after the sprites are built and the HUD is configured, so listeners can rely on
    // both.
    if (StageBus* bus = _bus()) {
        bus->stage_ready.emit(definition_res);
        bus->story_run_reset_requested.emit();
    }
    _story_told = 0;
    // Input stays shut until _finish_intro() opens it, either below or at the end of the entry
    // ride.
    _close_input();
    if (LaneSwipeControls* swipe = swipe_zone())
        swipe->lane_step_requested.connect(this, [this](int direction) {
            // A swipe presses no action, so the story banner would never hear of it: the lane step
            // it makes counts as the gameplay input that collapses the banner, as the lane keys do.
            if (!request_lane_step(direction)) return;
            if (auto* story = hud() ? hud()->part<StageNarrativePresenter>("StoryPresenter") : nullptr)
                story->note_gameplay_input();
        });
    if (MusicService* music = _music()) {
        if (_values.gauntlet_music) {
            music->play_stage04_music();
        } else {
            music->play_bonus_stage_music();
        }
    }
    if (StageHUD* h = hud()) h->set_intro_visible(false);
    const CampaignFlow* flow = _flow();
    // A pending stage entry gets the scripted ride, which calls _finish_intro() on arrival;
    // otherwise play opens right away.
    if (flow && flow->is_stage_entry_pending(_values.stage_id)) {
        _begin_entry_ride();
    } else {
        _finish_intro();
    }
    // Comes after the branch above, because the rider's place depends on whether an entry ride has
    // begun. Earlier, the first picture could show it on its mark before it jumps to the ride's
    // start.
    _refresh_view();
    _refresh_hud();
    set_frame_processing(true);
    set_tick_processing(true);
}

void LaneStageDirector::_build_presentation() {
    auto& textures_needed = BACKGROUND_CHUNKS;
    Node* background_layer = node_at_as<Node>("BackgroundLayer");
    for (int i = 0; i < 4; ++i) {
        auto chunk = std::make_unique<Sprite2D>(strf("BackgroundChunk%d", i));
        std::shared_ptr<Texture> texture = Textures::load(textures_needed[i]);
        // A missing background picture is a contract failure, unlike the coin sound further down,
        // which is only logged.
        contract_check(texture != nullptr, strf("Missing texture: %s", textures_needed[i]));
        chunk->set_texture(std::move(texture));
        chunk->set_scale({float(BACKGROUND_SCALE), float(BACKGROUND_SCALE)});
        chunk->set_tint(_values.background_tint);
        chunk->set_z_index(BACKGROUND_DRAW_ORDER);
        // Without the layer node the chunk hangs on the director itself, so a scene lacking it
        // still shows a background. Prizes and bursts fall back the same way.
        Node* parent = background_layer ? background_layer : this;
        _background.emplace_back(static_cast<Sprite2D*>(parent->add_child(std::move(chunk))));
    }

    // Each sheet must hold the cells drawn from it: six rider cells, four prize and four burst cells.
    const auto rider_sheet = load_cell_row(RIDER_TEXTURE, {192, 128}, 6);
    _rider_animations = std::make_shared<AnimationSet>();
    _rider_animations->add_animation("cruise", _values.cruise_fps, true);
    _rider_animations->add_animation("bank_up", 1.0, false);
    _rider_animations->add_animation("bank_down", 1.0, false);
    // Cells 0 to 3 form the cruise loop, cell 4 is the upward bank and cell 5 the downward one.
    // Cell 4, for example, starts at x 768.
    for (int i = 0; i < 6; ++i) {
        const AtlasRegion cell(rider_sheet, Rect2(float(192 * i), 0, 192, 128));
        _rider_animations->add_frame(i < 4 ? "cruise" : i == 4 ? "bank_up" : "bank_down", cell);
    }
    // Without a "Rider" node _rider stays empty; the code that moves or animates the rider tests
    // for that.
    if (AnimatedSprite2D* r = node_at_as<AnimatedSprite2D>("Rider")) {
        _rider = r;
        r->set_animation_set(_rider_animations);
        // The root is where the board rides: the board lies 40 px below the cell's middle.
        r->set_offset({0.0f, -40.0f});
        r->play("cruise");
    }

    _prize_animations = std::make_shared<AnimationSet>();
    _prize_animations->add_animation("spin", 12.0, true);
    _prize_animations->add_strip_frames("spin", load_cell_row(PRIZE_TEXTURE, {48, 48}, 4), {48, 48}, 4);
    Node* token_layer = node_at_as<Node>("TokenLayer");
    for (const auto& token : _course_tokens()) {
        if (!token) continue;
        auto sprite = std::make_unique<AnimatedSprite2D>(_values.prize_prefix + token->token_id);
        sprite->set_animation_set(_prize_animations);
        sprite->set_tint(prize_tier_color(token->prize_tier));
        Node* parent = token_layer ? token_layer : this;
        auto* placed = static_cast<AnimatedSprite2D*>(parent->add_child(std::move(sprite)));
        placed->play("spin");
        // Token ids must be unique: a second sprite with the same id would take the first one's
        // entry, and _place_prizes() would no longer reach the first.
        _prizes[token->token_id] = placed;
    }

    _burst_animations = std::make_shared<AnimationSet>();
    _burst_animations->add_animation("burst", 24.0, false);
    _burst_animations->add_strip_frames("burst", load_cell_row(BURST_TEXTURE, {64, 64}, 4), {64, 64}, 4);

    std::shared_ptr<AudioStream> coin;
    // The coin is a one-shot, whatever loop its file carries.
    if (tree()) coin = AudioStream::played_once(tree()->ext<AudioServer>().load(COIN_SOUND));
    // A missing sound does not stop the stage: the voices are still created, with a null stream.
    if (tree() && !coin) log_error(strf("SFX_LOAD_FAIL %s", COIN_SOUND));
    // Several voices let coin sounds overlap; _play_coin() takes them in turn.
    for (int i = 0; i < COIN_VOICE_COUNT; ++i) {
        auto voice = std::make_unique<AudioStreamPlayer>(strf("%s%d", _values.coin_voice_prefix.c_str(), i));
        voice->set_bus("SFX");
        voice->set_volume_db(COIN_VOICE_DB);
        voice->set_stream(coin);
        _coin_voices.emplace_back(static_cast<AudioStreamPlayer*>(add_child(std::move(voice))));
    }
    // Called last, so the stage's own additions find the shared sprites, animations and voices in
    // place.
    _build_stage_presentation();
}

// ---- frame update and physics tick ----

void LaneStageDirector::on_frame(double delta) {
    // During the entry ride the countdown belongs to _advance_entry_ride(); running on here would
    // count it down a second time.
    if (!_blockers.empty() || _entry.active) return;
    // The frame that ends the countdown returns too, so the run takes its first step on a later
    // frame.
    if (_intro_countdown > 0.0) {
        if (count_down(_intro_countdown, delta)) _finish_intro();
        return;
    }
    if (!_running) return;
    _run_flash_timers(delta);
    const Input* input = tree() ? tree()->find_ext<Input>() : nullptr;
    if (input && input->pressed("restart")) {
        // The time adds up only while the action stays pressed; letting go sets it back to zero,
        // so short taps do not sum to a restart.
        _restart_hold += delta;
        if (time_reached(_restart_hold, RESTART_HOLD_SECONDS)) {
            _restart_hold = 0.0;
            restart_current_run();
            // Leaves at once, so the remainder of this frame's time is not spent on the fresh run.
            return;
        }
    } else {
        _restart_hold = 0.0;
    }
    if (input) {
        // Steps are requested before the run advances, so they take effect in the same frame. If
        // both actions are pressed in one frame, up wins.
        if (input->just_pressed_frame("lane_up")) {
            request_lane_step(UP);
        } else if (input->just_pressed_frame("lane_down")) {
            request_lane_step(DOWN);
        }
        _poll_stage_actions(*input);
    }
    // A long frame advances the run by at most the maximum step. The time beyond it is dropped,
    // not caught up later, so a hitch cannot carry the rider far along the course in one go.
    _run_step(std::min(delta, MAX_SIMULATION_STEP));
}

void LaneStageDirector::_run_step(double seconds) {
    // Coins are paid from the change in points, not per prize: going from 120 to 150 pays 30, and
    // a drop pays nothing because of the clamp at zero.
    const int before = _run_points();
    const auto taken = _advance_run(seconds);
    _pay_coins(std::max(_run_points() - before, 0));
    for (const auto& token : taken) _report_prize(*token);
    _refresh_view();
    _refresh_hud();
    // Checked last, so prizes taken in the final step are paid, reported and shown before the
    // result is committed.
    if (_run_completed()) _complete();
}

void LaneStageDirector::_pay_coins(int points) {
    if (points <= 0) return;
    if (CampaignFlow* flow = _flow()) flow->award_coins(points);
}

// The exit ride has priority and goes on while blockers are set; the entry ride waits until they
// are gone.
void LaneStageDirector::on_tick(double dt) {
    if (_exit.active) {
        _advance_exit_ride(dt);
    } else if (_entry.active && _blockers.empty()) {
        _advance_entry_ride(dt);
    }
}

// ---- lane steps ----

bool LaneStageDirector::request_lane_step(int direction) {
    // Refuses outside active play, whether the request comes from a key or a swipe. Blockers are
    // not tested here: on_frame() returns before polling keys, and the input gate switches the
    // swipe zone off.
    if (!_running || _entry.active || _intro_countdown > 0.0) return false;
    // The run has the final say. A refused step returns before the pose changes, so the rider does
    // not bank without moving.
    if (!_run_step_lane(direction)) return false;
    _set_rider_animation(direction == UP ? "bank_up" : "bank_down");
    _refresh_hud();
    return true;
}

void LaneStageDirector::_set_rider_animation(const char* name) {
    if (AnimatedSprite2D* r = _rider.get()) r->play(name);
}

// ---- rides ----

void LaneStageDirector::_begin_entry_ride() {
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    _entry.active = true;
    _entry.elapsed = 0.0;
    _entry.x = ENTRY_RIDER_START_X;
    _entry.speed = ENTRY_RIDER_SPEED;
    // Travel time is distance over speed, kept between the shortest entry and the time-out. At a
    // speed of 600, a distance of 300 gives 0.5 s, while 100 would give 0.17 s and is raised to
    // 0.35 s.
    _entry.nominal = std::clamp((_values.rider_x - ENTRY_RIDER_START_X) / ENTRY_RIDER_SPEED,
                                SCRIPTED_ENTRY_MIN_SECONDS, ENTRY_TIMEOUT_SECONDS);
    // While this is above zero, lane steps are refused and the input gate stays closed.
    _intro_countdown = _entry.nominal;
    _close_input();
    _set_rider_animation("cruise");
}

void LaneStageDirector::_advance_entry_ride(double dt) {
    // The position is worked out from the total elapsed time and not added up tick by tick, so
    // rounding errors do not pile up on the way to the mark.
    _entry.elapsed += dt;
    _intro_countdown = std::max(_entry.nominal - _entry.elapsed, 0.0);
    if (time_spent(_intro_countdown)) _intro_countdown = 0.0;
    // The rider's x grows with time: it has arrived on the tick the exact sums put it on its mark.
    const double x = ENTRY_RIDER_START_X + _entry.speed * _entry.elapsed;
    const bool arrived = amount_reached(x, _values.rider_x, _entry.speed);
    // Set to the mark exactly on arrival, so the last tick's overshoot is not shown.
    _entry.x = arrived ? _values.rider_x : x;
    _refresh_view(dt);
    // The time-out looks one tick ahead.
    const bool timed_out = time_reached(_entry.elapsed + dt, ENTRY_TIMEOUT_SECONDS);
    // If arrival and time-out fall on the same tick, it counts as an arrival.
    if (arrived || timed_out) _finish_entry_ride(timed_out && !arrived);
}

void LaneStageDirector::_finish_entry_ride(bool timed_out) {
    // Lets each ride end once, so the signal and the acknowledgement below are not repeated for
    // the same ride.
    if (!_entry.active) return;
    // Cleared before the refresh and _finish_intro(): _refresh_view() would otherwise still use
    // the ride's x, and the story check expects the ride to be over.
    _entry.active = false;
    _entry.elapsed = 0.0;
    _entry.nominal = 0.0;
    _entry.x = _values.rider_x;
    _intro_countdown = 0.0;
    _refresh_view();
    _finish_intro();
    campaign_entry_finished.emit(timed_out);
    // The acknowledgement follows the signal, when play is already open. A missing lifecycle
    // counts as a refusal and fails the contract check.
    const bool acknowledged = _lifecycle && _lifecycle->acknowledge_entry(_values.stage_id);
    contract_check(acknowledged, _values.entry_refused_sentence);
}

void LaneStageDirector::_begin_exit_ride() {
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    _exit.active = true;
    _exit.finished = false;
    _exit.elapsed = 0.0;
    // Starts from where the rider is drawn, so it does not jump if an entry ride is still under
    // way.
    _exit.x = _entry.active ? _entry.x : _values.rider_x;
    _exit.target_x = SCREEN_WIDTH + EXIT_RIDER_END_MARGIN;
    _exit.speed = EXIT_RIDER_SPEED;
    // Remains true after the ride has ended, unlike _exit.active. It keeps the rider off screen
    // and the input gate shut until a restart clears it.
    _exit_began = true;
    _swipe_enabled = false;
    _swipe_visible = false;
    _apply_swipe_zone();
    _set_rider_animation("cruise");
    _on_exit_ride_begun();
    _refresh_view();
}

void LaneStageDirector::_advance_exit_ride(double dt) {
    _exit.elapsed += dt;
    // Adds to the last position, unlike the entry ride, because the start may be any x and is not
    // kept separately.
    const double x = _exit.x + _exit.speed * dt;
    const bool arrived = amount_reached(x, _exit.target_x, _exit.speed);
    _exit.x = arrived ? _exit.target_x : x;
    _refresh_view();
    // Like the entry, the time-out looks one tick ahead. Either way the ride ends on its target,
    // since _finish_exit_ride() puts the rider there.
    if (arrived || time_reached(_exit.elapsed + dt, EXIT_TIMEOUT_SECONDS)) _finish_exit_ride();
}

void LaneStageDirector::_finish_exit_ride() {
    if (!_exit.active) return;
    _exit.active = false;
    _exit.finished = true;
    _exit.elapsed = 0.0;
    _exit.x = _exit.target_x;
    _refresh_view();
    // Reported last, with the rider already at its final place.
    if (_lifecycle) _lifecycle->finish_successful_exit();
}

// ---- intro, input gate, story ----

void LaneStageDirector::_finish_intro() {
    if (StageHUD* h = hud()) h->set_intro_visible(false);
    _open_input();
    // The opening story event waits for the deferred call, and the state is tested again there,
    // because a completion or a new countdown may have come in between.
    defer([this] {
        if (_running && !_entry.active && _intro_countdown <= 0.0) _request_story(0);
    });
}

void LaneStageDirector::_apply_input_gate() {
    // All conditions must hold together. The _exit_began test matters when focus returns during
    // the exit ride: the last blocker goes, yet the zone must not open.
    _swipe_enabled = _running && _intro_countdown <= 0.0 && _blockers.empty() && !_exit_began;
    _apply_swipe_zone();
}

// Shuts the swipe zone without touching the conditions behind it; the next _apply_input_gate()
// works the flag out afresh.
void LaneStageDirector::_close_input() {
    _swipe_enabled = false;
    _apply_swipe_zone();
}

void LaneStageDirector::_apply_swipe_zone() {
    if (LaneSwipeControls* swipe = swipe_zone()) {
        swipe->set_swipe_enabled(_swipe_enabled);
        swipe->set_swipe_visible(_swipe_visible);
    }
}

LaneSwipeControls* LaneStageDirector::swipe_zone() const {
    return node_at_as<LaneSwipeControls>("MotorControls/LaneSwipeControls");
}

void LaneStageDirector::_request_story(int index) {
    const StageDefinition& d = *definition_res;
    // Converted to int so that the comparison with a possibly negative index is a signed one. The
    // three lists are parallel, and the index must lie inside each of them.
    const int count = int(d.story_event_ids.size());
    const bool inside = index >= 0 && index < count && index < int(d.story_localization_keys.size()) &&
                        index < int(d.story_marker_ids.size());
    if (!contract_check(inside, _values.story_order_sentence)) return;
    // Counts how far the story has come: telling index 2 makes it 3. The maximum keeps a repeated
    // earlier event from lowering it.
    _story_told = std::max(_story_told, index + 1);
    if (StageBus* bus = _bus())
        bus->story_event_requested.emit(d.story_event_ids[size_t(index)], d.story_localization_keys[size_t(index)],
                                        d.story_marker_ids[size_t(index)]);
}

// ---- completion and restart ----

void LaneStageDirector::_complete() {
    // Makes the commit happen once per run; only a restart clears the flag.
    if (_completion_committed) return;
    _completion_committed = true;
    // Stops on_frame() from stepping the run further while the exit ride plays.
    _running = false;
    const Dict record = _submit_run();
    CampaignFlow* flow = _flow();
    // The score brought into the stage plus this run's points: 500 and 120 give 620. Without a
    // campaign flow it is the run's points alone.
    const int total = (flow ? _entry_score(*flow) : 0) + _run_points();
    StageBus* bus = _bus();
    if (bus) {
        bus->stage_completed.emit(_values.stage_id, total, _run_elapsed());
        _emit_run_completed(*bus, record, total);
    }
    // The last story event, once every one before it was told: a gauntlet without its warden never
    // tells the warden's, and the story presenter takes events strictly in order, so such a run
    // completes without a story event (its completion banner still shows).
    const int last_story = int(definition_res->story_event_ids.size()) - 1;
    // With four events the last index is 3: after three told events it is requested, after two it
    // is skipped.
    if (last_story <= _story_told) _request_story(last_story);
    // Not reset by a restart, so each completion under this director sends the fanfare with a new
    // number.
    ++_completion_cycle;
    if (bus) bus->achievement_fanfare_requested.emit(_values.stage_id, _completion_cycle);
    if (StageHUD* h = hud()) h->hide_outcome();
    // The lifecycle is told of the exit before the ride starts, since the end of the ride reports
    // back to it through finish_successful_exit().
    if (_lifecycle)
        _lifecycle->begin_successful_exit("STAGE COMPLETE", strf("SCORE %d", total),
                                          [this] { _show_completion_fallback(); });
    _begin_exit_ride();
}

void LaneStageDirector::_show_completion_fallback() {
    if (StageHUD* h = hud()) h->show_outcome("", "CONTINUE");
}

void LaneStageDirector::restart_current_run() {
    // Ends a running entry ride through its normal path, so its signal and acknowledgement still
    // go out before the state is reset.
    if (_entry.active) _finish_entry_ride(true);
    _restart_hold = 0.0;
    // Cancels a pending exit before the run and flags are reset, so it does not carry over into
    // the new run.
    if (_lifecycle) _lifecycle->cancel();
    if (StageBus* bus = _bus()) bus->story_run_reset_requested.emit();
    _story_told = 0;
    if (MusicService* music = _music()) music->reset_for_replay();
    _restart_run();
    _completion_committed = false;
    _running = true;
    _coin_voice_cursor = 0;
    _reset_flash_timers();
    _entry.x = _values.rider_x;
    _exit = ExitRide{};
    // Resetting the struct also replaces its positions, so both are put back on the mark, as in
    // the constructor.
    _exit.x = _exit.target_x = _values.rider_x;
    // Must be cleared before the refresh and the input gate below, or the rider would still be
    // drawn from the exit ride and input would stay closed.
    _exit_began = false;
    _intro_countdown = INTRO_SECONDS;
    if (StageHUD* h = hud()) {
        h->set_intro_visible(false);
        h->hide_outcome();
    }
    // Set before _close_input(), which passes both flags on, so the zone reappears but stays
    // disabled until the end of this method.
    _swipe_visible = true;
    _close_input();
    // Brings back the prizes hidden when they were taken; the refresh below then places them and
    // sets their visibility for the new distance.
    for (auto& [id, sprite] : _prizes)
        if (sprite) sprite->show();
    for (auto& burst : _bursts)
        if (burst && !burst->is_freeing()) burst->free_later();
    // Drops the handles at once, while the sprites themselves are freed later.
    _bursts.clear();
    for (auto& voice : _coin_voices)
        if (voice) voice->stop();
    _on_restart();
    _refresh_view();
    _refresh_hud();
    // Opens input last, when run, view and HUD all show the new start.
    _finish_intro();
}

// ---- blockers ----

bool LaneStageDirector::set_prop(std::string_view name, const Value& value) {
    if (name == "definition_res") {
        // A resource of another type is stored as null and reported as false; on_ready() then
        // rejects the missing definition.
        definition_res = std::dynamic_pointer_cast<const StageDefinition>(value.as_resource());
        return definition_res != nullptr;
    }
    return Node2D::set_prop(name, value);
}

// Focus loss and app pause are separate blockers, so play resumes only when both have cleared. If
// both were set and focus alone returns, the stage still waits.
void LaneStageDirector::on_notice(Notice n) {
    switch (n) {
        case Notice::FOCUS_LOST: _add_blocker(FOCUS_BLOCKER); break;
        case Notice::APP_PAUSED: _add_blocker(PAUSE_BLOCKER); break;
        case Notice::FOCUS_REGAINED: _remove_blocker(FOCUS_BLOCKER); break;
        case Notice::APP_RESUMED: _remove_blocker(PAUSE_BLOCKER); break;
        default: break;
    }
}

void LaneStageDirector::_add_blocker(const char* key) {
    // Releases held inputs as play stops, since their release may go unseen while the app is away.
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    _blockers.insert(key);
    _apply_input_gate();
    // Only voices that are playing are paused, so idle ones need no resume later.
    for (auto& voice : _coin_voices)
        if (voice && voice->is_playing()) voice->set_stream_paused(true);
    _on_blockers_changed();
}

void LaneStageDirector::_remove_blocker(const char* key) {
    // Follows the erase, because the gate looks at whether any blocker is left.
    _blockers.erase(key);
    _apply_input_gate();
    // Voices stay paused while another blocker remains, so sound and play resume together.
    if (_blockers.empty()) {
        for (auto& voice : _coin_voices)
            if (voice && voice->is_stream_paused()) voice->set_stream_paused(false);
    }
    _on_blockers_changed();
}

// ---- presentation ----

void LaneStageDirector::_hide_prize(const std::string& token_id) {
    if (AnimatedSprite2D* s = prize_sprite(token_id)) s->hide();
}

void LaneStageDirector::_spawn_burst(Vector2 position) {
    Node* layer = node_at_as<Node>("BurstLayer");
    // The running serial gives each burst its own node name.
    auto burst = std::make_unique<AnimatedSprite2D>(strf("PickupBurst%d", ++_burst_serial));
    burst->set_animation_set(_burst_animations);
    burst->set_position(position);
    auto* placed = static_cast<AnimatedSprite2D*>((layer ? layer : this)->add_child(std::move(burst)));
    // The burst frees itself at the end of the frame its animation ends in (once, even when a
    // restart freed it in the same frame).
    placed->animation_finished.connect(placed, [placed] {
        if (!placed->is_freeing()) placed->free_later();
    });
    placed->play("burst");
    // Removes handles of bursts that have since been freed, so the list does not grow over a long
    // run.
    _bursts.erase(std::remove_if(_bursts.begin(), _bursts.end(), [](const auto& h) { return !h; }), _bursts.end());
    _bursts.emplace_back(placed);
}

void LaneStageDirector::_play_coin() {
    AudioStreamPlayer* voice = coin_voice(_coin_voice_cursor);
    // Moves on even if the voice is missing, so one empty slot costs a single sound and not all
    // later ones. With three voices the order would be 0, 1, 2, 0; a voice still sounding is cut
    // off and started again.
    _coin_voice_cursor = (_coin_voice_cursor + 1) % COIN_VOICE_COUNT;
    if (!voice) return;
    voice->stop();
    voice->play();
}

void LaneStageDirector::_refresh_view(double step) {
    const double scroll_distance = _scroll_distance();
    // fposmod() brings the offset into the range from zero up to the loop width, so the chunks
    // repeat however long the run gets.
    const double scroll = fposmod(scroll_distance * BACKGROUND_PARALLAX, BACKGROUND_LOOP_WIDTH);
    for (int i = 0; i < int(_background.size()); ++i) {
        Sprite2D* chunk = _background[size_t(i)].get();
        if (!chunk) continue;
        double x = i * BACKGROUND_SEGMENT_WIDTH + BACKGROUND_SEGMENT_WIDTH / 2.0 - scroll;
        // A chunk that has left the screen on the left moves one loop to the right. With segments
        // of 100 and a loop of 400, scroll 170 puts chunk 0 at -120, which becomes 280, while
        // chunk 1 at -20 is still partly visible and stays.
        if (x < -BACKGROUND_SEGMENT_WIDTH / 2.0) x += BACKGROUND_LOOP_WIDTH;
        chunk->set_position({float(x), BACKGROUND_Y});
    }
    if (BonusTrackRenderer* t = track()) t->set_distance(scroll_distance);
    if (AnimatedSprite2D* r = _rider.get()) {
        // The exit ride's x comes first, then the entry ride's, then the fixed mark. Using
        // _exit_began keeps the rider at the exit position after that ride is over.
        const double x = _exit_began ? _exit.x : _entry.active ? _entry.x : _values.rider_x;
        r->set_position({float(x), float(_run_lane_y())});
        // Returns to cruising once the lane change has settled. The name test keeps the loop from
        // being started again on each refresh.
        if (std::fabs(_run_lane_position() - _run_target_lane()) <= LANE_SETTLE && _rider_may_cruise() &&
            r->animation() != "cruise")
            r->play("cruise");
    }
    _place_prizes();
    _refresh_stage_visuals(step);
}

double LaneStageDirector::prize_scale_at(double x, const std::string& tier) const {
    // Runs from 0 at the margin beyond the right edge to 1 at the rider and is clamped outside
    // that. Halfway, the base scale is 0.72 + 0.40 * 0.5 = 0.92, and a gold prize is drawn at
    // about 1.09.
    const double approach = std::clamp(
        (SCREEN_WIDTH + PRIZE_APPROACH_MARGIN - x) / (SCREEN_WIDTH + PRIZE_APPROACH_MARGIN - _values.rider_x), 0.0, 1.0);
    return (PRIZE_SCALE_FAR + (PRIZE_SCALE_NEAR - PRIZE_SCALE_FAR) * approach) * prize_tier_scale(tier);
}

void LaneStageDirector::_place_prizes() {
    const LaneCourse& course = _lane_course();
    const double distance = _scroll_distance();
    for (const auto& token : _course_tokens()) {
        // Collected prizes must be skipped, or set_visible() at the end of the loop could show
        // them again.
        if (!token || _run_is_token_collected(token->token_id)) continue;
        AnimatedSprite2D* sprite = prize_sprite(token->token_id);
        if (!sprite) continue;
        // A prize reaches the rider's x exactly when the scrolled distance equals its own; those
        // ahead lie to the right, those passed to the left.
        const double x = _values.rider_x + (token->distance - distance) * PIXELS_PER_DISTANCE;
        sprite->set_position({float(x), float(course.lane_y(token->lane_index))});
        const double scale = prize_scale_at(x, token->prize_tier);
        sprite->set_scale({float(scale), float(scale)});
        sprite->set_visible(_prize_visible_at(x));
    }
}

}  // namespace kel
