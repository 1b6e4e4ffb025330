/*
 * Runs a three-lane gauntlet stage on top of LaneStageDirector: it builds the run model, advances
 * it, and turns its results into sprites, sounds, legends, HUD values and bus signals. Each run
 * step samples the model, advances it, plays out the returned tokens, hazard outcomes and shot
 * events, then redraws and checks for failure before completion. When combat is enabled, one
 * object is both the run model and the warden fight. Two distances are kept: the model's own, and
 * a presentation distance that keeps scrolling by time during the fight. The course has to be set
 * and the run created before the stepping and drawing code is used.
 */
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "audio/combat_sfx_manager.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/math/math_util.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "lanes/bonus_token_definition.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_run_hazard_definition.h"
#include "ui/stage_hud.h"

namespace kel {

namespace {

constexpr double W = LaneStageDirector::SCREEN_WIDTH;
// Stands for "no activation distance": every finite course distance compares as at or before it,
// so nothing counts as lying beyond the warden.
constexpr double INF = std::numeric_limits<double>::infinity();

// How one kind of hazard looks and what its warning says. Rows are matched by the kind string in
// the course data, so that string is the key that must stay in step with the course.
struct HazardKind {
    const char* kind;
    const char* texture;
    const char* tell;
    Color tell_color;
    double y_offset;  // from the lane's y
    // True shifts the sprite right by a quarter of the hazard's longitudinal extent; false keeps
    // it at the hazard's own distance.
    bool centred_over_length;
    int draw_order;
};

// The pit has the lowest draw order, 3 against 8, so the other two kinds are given a higher z
// index than it.
constexpr HazardKind HAZARD_KINDS[] = {
    {"root_barrier", "root_barrier.png", "\xE2\x96\xB2 JUMP", {1.0f, 0.86f, 0.22f, 1.0f}, 10.0, false, 8},
    {"pit_gap", "pit_gap.png", "\xE2\x96\xB2 JUMP LATE", {0.62f, 0.94f, 1.0f, 1.0f}, 25.0, true, 3},
    {"spore_trap", "spore_trap.png", "\xE2\x86\x95 SWIPE", {0.66f, 1.0f, 0.7f, 1.0f}, -26.0, false, 8},
};

// Linear search over the table. An unknown kind gives nullptr, and _build_stage_presentation then
// makes no sprite, tell or view for that hazard, although it remains in the course that the model
// received.
const HazardKind* kind_of(const std::string& kind) {
    for (const HazardKind& k : HAZARD_KINDS)
        if (kind == k.kind) return &k;
    return nullptr;
}

// The fixed settings handed to the base class constructor. They are built by value before any
// member of this class exists, so they may depend on constants only.
LaneStageValues gauntlet_values() {
    LaneStageValues v;
    v.stage_id = RootwayGauntletDirector::STAGE_ID;
    v.rider_x = RootwayGauntletDirector::RIDER_X;
    v.background_tint = {0.58f, 0.66f, 0.42f, 1.0f};
    v.cruise_fps = 14.0;
    v.prize_prefix = "Prize_";
    v.coin_voice_prefix = "GauntletCoinVoice";
    v.show_integrity = true;
    v.show_records = false;
    v.boss_enabled = true;
    v.gauntlet_music = true;
    v.entry_refused_sentence = "CampaignFlow rejected the completed Stage 4 entry";
    v.story_order_sentence = "Stage 4 narrative order is outside the typed StageDefinition route";
    return v;
}

// In view: the span x ± width/2 overlaps the screen.
bool in_view(double x, double width) {
    // A negative width counts as zero. Both comparisons are strict, so a sprite that just touches
    // an edge is out of view: at x = -50 with width 100 the right edge is 0, and the result is
    // false.
    const double half = std::max(0.0, width) * 0.5;
    return x + half > 0.0 && x - half < W;
}

// Eases in and out between 0 and 1, with input outside that range clamped. For example 0.25 gives
// 0.0625 * 2.5 = 0.156, while 0.5 stays 0.5.
double smoothstep01(double p) {
    p = std::clamp(p, 0.0, 1.0);
    return p * p * (3.0 - 2.0 * p);
}

}  // namespace

RootwayGauntletDirector::RootwayGauntletDirector(std::string name)
    : LaneStageDirector(gauntlet_values(), std::move(name)) {}

RootwayGauntletDirector::~RootwayGauntletDirector() = default;

bool RootwayGauntletDirector::set_prop(std::string_view name, const Value& value) {
    if (name == "course") {
        // A resource of another type leaves course null and returns false; on_ready then fills the
        // null course with the default one.
        course = std::dynamic_pointer_cast<const LaneGauntletCourseDefinition>(value.as_resource());
        return course != nullptr;
    }
    // A value that is not a bool falls through to the base class instead of being converted.
    if (name == "motor_combat_enabled" && value.is_bool()) {
        motor_combat_enabled = value.as_bool();
        return true;
    }
    return LaneStageDirector::set_prop(name, value);
}

void RootwayGauntletDirector::on_ready() {
    // The packaged course and stage definition unless the scene names others.
    if (!course) course = ResourceLoader::load_as<LaneGauntletCourseDefinition>(DEFAULT_COURSE_PATH);
    if (!definition_res) definition_res = ResourceLoader::load_as<StageDefinition>(DEFAULT_DEFINITION_PATH);
    LaneStageDirector::on_ready();
}

// --- lookups ---

Sprite2D* RootwayGauntletDirector::hazard_sprite(const std::string& id) const {
    auto it = _hazard_sprites.find(id);
    return it == _hazard_sprites.end() ? nullptr : it->second.get();
}
Label* RootwayGauntletDirector::tell_label(const std::string& id) const {
    auto it = _tell_labels.find(id);
    return it == _tell_labels.end() ? nullptr : it->second.get();
}
Label* RootwayGauntletDirector::tell_chevron(const std::string& id) const {
    auto it = _tell_chevrons.find(id);
    return it == _tell_chevrons.end() ? nullptr : it->second.get();
}
Sprite2D* RootwayGauntletDirector::shot_sprite(const std::string& id) const {
    auto it = _shot_sprites.find(id);
    return it == _shot_sprites.end() ? nullptr : it->second.get();
}
int RootwayGauntletDirector::shot_sprite_count() const { return int(_shot_sprites.size()); }
Sprite2D* RootwayGauntletDirector::warden() const { return node_at_as<Sprite2D>("BossLayer/Warden"); }
AudioStreamPlayer* RootwayGauntletDirector::sound_player(const std::string& id) const {
    auto it = _sounds.find(id);
    return it == _sounds.end() ? nullptr : it->second.get();
}
Button* RootwayGauntletDirector::jump_button() const { return node_at_as<Button>("MotorControls/JumpButton"); }
Button* RootwayGauntletDirector::shoot_button() const { return node_at_as<Button>("MotorControls/ShootButton"); }

// Lanes outside 0 to 2 are pulled to the nearest edge lane, so lane 5 gives the y of lane 2.
// Without a course the answer is 0.
double RootwayGauntletDirector::_lane_y(int lane) const { return course ? course->lane_y(std::clamp(lane, 0, 2)) : 0.0; }

// Takes one snapshot of the fight so that callers need not test for the combat layer themselves.
// Without combat the default state is returned, and a missing combat definition gives a maximum
// health of 0.
RootwayGauntletDirector::WardenState RootwayGauntletDirector::_warden() const {
    WardenState w;
    if (!_combat) return w;
    w.started = _combat->boss_started();
    w.active = _combat->boss_active();
    w.defeated = _combat->boss_defeated();
    w.health = _combat->boss_health();
    w.max_health = _combat->combat_definition() ? _combat->combat_definition()->boss_max_health : 0;
    return w;
}

// The course distance that separates what lies before the warden from what lies after it. Infinity
// is returned without combat, so callers can compare against it with no special case.
double RootwayGauntletDirector::combat_definition_activation_distance() const {
    return _combat && _combat->combat_definition() ? _combat->combat_definition()->boss_activation_distance : INF;
}

// --- the run ---

void RootwayGauntletDirector::_validate_course() {
    if (!course) fail_validation("rootway_gauntlet_04 requires its course");
    course->validate();
}

const LaneCourse& RootwayGauntletDirector::_lane_course() const { return *course; }

const std::vector<std::shared_ptr<const BonusTokenDefinition>>& RootwayGauntletDirector::_course_tokens() const {
    return course->tokens;
}

// Builds the run model. _model owns the object, while _combat is a plain pointer to the same
// object and is null when the run has no fight; it must not outlive or be freed apart from _model.
void RootwayGauntletDirector::_create_run() {
    if (motor_combat_enabled) {
        // The default warden rules always: no rules are passed to the combat layer.
        auto combat = std::make_unique<LaneGauntletCombatRunModel>();
        try {
            // Setup runs before either member is assigned. If it throws, the local unique_ptr
            // destroys the half-built model, _combat is cleared, and an empty _model is filled by
            // the plain run model below, so the stage stays playable without a warden.
            combat->setup_combat(course);
            _combat = combat.get();
            _model = std::move(combat);
        } catch (const ContractViolation& e) {
            log_error(strf("RootwayGauntletDirector: %s", e.sentence().c_str()));
            _combat = nullptr;
        }
    }
    if (!_model) _model = std::make_unique<LaneGauntletRunModel>(course);
    // Both distances start equal to the model's, so the first step sees no jump in distance and
    // does not snap the view.
    _presentation_distance = _last_authoritative_distance = _model->distance();
    _previous_lane_position = _model->current_lane_position();
}

void RootwayGauntletDirector::_restart_run() { _model->restart(); }
// The block test comes first, so a lane request made while the stage is blocked does not reach the
// model.
bool RootwayGauntletDirector::_run_step_lane(int direction) {
    return !is_blocked() && _model->step_lane(direction);
}
std::vector<std::shared_ptr<const BonusTokenDefinition>> RootwayGauntletDirector::_advance_run(double seconds) {
    return _model->advance(seconds).tokens;
}
int RootwayGauntletDirector::_run_points() const { return _model ? _model->points() : 0; }
double RootwayGauntletDirector::_run_elapsed() const { return _model ? _model->elapsed() : 0.0; }
// Reaching the end of the course is not enough when there is a fight: the combat layer must also
// report that completion is ready.
bool RootwayGauntletDirector::_run_completed() const {
    if (!_model || !_model->completed()) return false;
    return !_combat || _combat->is_completion_ready();
}
double RootwayGauntletDirector::_run_lane_y() const { return _model ? _model->current_lane_y() : 0.0; }
// Before a model exists, the lane position and target lane fall back to 1, the middle of lanes 0
// to 2.
double RootwayGauntletDirector::_run_lane_position() const { return _model ? _model->current_lane_position() : 1.0; }
int RootwayGauntletDirector::_run_target_lane() const { return _model ? _model->target_lane_index() : 1; }
bool RootwayGauntletDirector::_run_is_token_collected(const std::string& id) const {
    return _model && _model->is_token_collected(id);
}
// Hands out the presentation distance rather than the model's, so whatever scrolls by this value
// keeps moving while the warden is active.
double RootwayGauntletDirector::_scroll_distance() const { return _presentation_distance; }

Dict RootwayGauntletDirector::_submit_run() {
    return _records
        .submit_completed_run(course->course_id, _model->tokens_collected(), _model->points(), _model->elapsed())
        .to_dict();
}

int RootwayGauntletDirector::_entry_score(const CampaignFlow& flow) const { return flow.stage04_entry_score(); }

void RootwayGauntletDirector::_emit_run_completed(StageBus& bus, const Dict& record, int total) {
    bus.lane_gauntlet_completed.emit(course->course_id, _model->tokens_collected(), _model->hazards_cleared(),
                                     _model->hazards_hit(), _model->points(), total, _model->elapsed(), record);
}

// The gauntlet's run step: the frame's core with the presentation distance, the hazards, the shots,
// the jump and landing sounds, failure before completion.
void RootwayGauntletDirector::_run_step(double seconds) {
    count_down(_runout_reveal, seconds);
    const double d0 = _model->distance();
    const double e0 = _model->elapsed();
    const int p0 = _model->points();
    const bool was_jumping = _model->is_jumping();
    const bool warden_before = _warden().active;
    // A difference here means the model's distance was changed outside this step, so the view
    // snaps to it. It is skipped during the fight, when the two distances are meant to differ.
    if (!warden_before && std::fabs(d0 - _last_authoritative_distance) > 0.01) _presentation_distance = d0;

    const GauntletStepResult result = _model->advance(seconds);
    // Coins are paid from the rise in total points over the step, whatever caused it. A total
    // going from 120 to 150 pays 30; a fall pays nothing.
    _pay_coins(std::max(0, _model->points() - p0));
    const bool warden_after = _warden().active;
    // A step in which the fight starts or ends counts wholly as a fight step. The scroll then
    // follows time: at a speed of 300, a step of 0.02 seconds adds 6. Otherwise it follows the
    // model's own progress, and any lead gained in the fight is kept.
    if (warden_before || warden_after)
        _presentation_distance += course->speed * std::max(0.0, _model->elapsed() - e0);
    else
        _presentation_distance += std::max(0.0, _model->distance() - d0);
    _last_authoritative_distance = _model->distance();

    // The handlers share one legend, so the last one wins: a shot event overwrites a hazard
    // outcome, which overwrites a prize, and a jump starting in the same step overwrites them all.
    for (const auto& token : result.tokens)
        if (token) _report_prize(*token);
    for (const HazardOutcomeRecord& record : result.hazards) _accept_hazard_event(record);
    for (const WardenEventRecord& record : result.shots) _accept_shot_event(record);

    // Covers a jump that begins inside the advance. One already under way when the step began has
    // was_jumping set, so its effects are not repeated here.
    if (!was_jumping && _model->is_jumping()) {
        // A jump that ends in recovery makes no landing sound.
        _jump_effects();
    } else if (was_jumping && !_model->is_jumping() && !_model->is_recovering()) {
        _play_sound("land");
    }
    _refresh_view(seconds);
    _refresh_hud();
    // Failure is tested first, so a step that both fails and completes the run counts as a
    // failure.
    if (_model->failed()) {
        _fail_run();
    } else if (_run_completed()) {
        _complete();
    }
}

// --- input ---

bool RootwayGauntletDirector::_requests_open() const {
    // The shared condition for jump and shoot requests. It includes the test for a model, which is
    // why the callers can use _model straight after it.
    return is_running() && _model && !is_entry_ride_active() && intro_countdown() <= 0.0 && !is_blocked();
}

// Returns true when the model accepts the jump; a refused one makes no sound and shows no legend.
// Button and input action both come through here, so they obey the same conditions.
bool RootwayGauntletDirector::request_jump() {
    if (!_requests_open() || !_model->request_jump()) return false;
    _jump_effects();
    return true;
}

bool RootwayGauntletDirector::request_shoot() {
    if (!_requests_open() || !_combat || !_combat->request_shot()) return false;
    // Full recoil. _refresh_stage_visuals takes off 7.5 per second, so the kick is gone after
    // about 0.13 seconds.
    _shoot_recoil = 1.0;
    if (Button* shoot = shoot_button()) {
        // Rapid shots would otherwise leave two tweens writing the same button's tint.
        if (_shoot_pulse) _shoot_pulse->kill();
        const Color from{1.18f, 1.12f, 0.72f, 1.0f};
        shoot->set_tint(from);
        _shoot_pulse = Tween::create_progress(
            *shoot, 0.16,
            [shoot, from](double t) {
                // Blends the warm flash back to white as t goes from 0 to 1. At t = 0.5 the red
                // channel is 1.18 - 0.18 * 0.5 = 1.09.
                const float k = float(t);
                shoot->set_tint({from.r + (1.0f - from.r) * k, from.g + (1.0f - from.g) * k,
                                 from.b + (1.0f - from.b) * k, 1.0f});
            },
            Ease::QUAD_OUT);
    }
    _set_legend("FIRE", {1.0f, 0.88f, 0.3f, 1.0f}, 0.35);
    return true;
}

void RootwayGauntletDirector::_poll_stage_actions(const Input& input) {
    if (input.just_pressed_frame("runner_jump")) request_jump();
    // Shooting is an optional action: the input map is asked whether it defines it before its
    // state is read.
    if (input.defines("runner_shoot") && input.just_pressed_frame("runner_shoot")) request_shoot();
}

void RootwayGauntletDirector::_jump_effects() {
    _play_sound("jump");
    _set_legend("AIRBORNE", {0.85f, 1.0f, 0.72f, 1.0f}, 0.55);
}

// --- the controls gate ---

void RootwayGauntletDirector::_apply_input_gate() {
    const bool available = _controls_enabled && !is_blocked();
    _set_swipe_enabled_flag(available);
    if (Button* jump = jump_button()) jump->set_disabled(!available);
    const bool shot = available && _combat && _combat->can_request_shot();
    if (Button* shoot = shoot_button()) shoot->set_disabled(!shot);
}

void RootwayGauntletDirector::_set_controls_enabled(bool on) {
    // Stores the wish separately from the result, so that when a block ends the gate can restore
    // the earlier state without being told it again.
    _controls_enabled = on;
    _apply_input_gate();
}

void RootwayGauntletDirector::_close_input() { _set_controls_enabled(false); }
void RootwayGauntletDirector::_open_input() { _set_controls_enabled(true); }

void RootwayGauntletDirector::_show_controls(bool visible) {
    _set_swipe_visible_flag(visible);
    if (Button* jump = jump_button()) jump->set_visible(visible);
    if (Button* shoot = shoot_button()) shoot->set_visible(visible);
}

void RootwayGauntletDirector::_on_exit_ride_begun() {
    _set_controls_enabled(false);
    _show_controls(false);
}

// Pauses the cues that are sounding when a block begins and resumes the paused ones when it ends,
// so that a cue continues from where it stopped.
void RootwayGauntletDirector::_on_blockers_changed() {
    _apply_input_gate();
    for (auto& [id, player] : _sounds) {
        if (!player) continue;
        if (is_blocked() && player->is_playing()) player->set_stream_paused(true);
        if (!is_blocked() && player->is_stream_paused()) player->set_stream_paused(false);
    }
}

// --- presentation ---

void RootwayGauntletDirector::_build_stage_presentation() {
    Node* hazard_layer = node_at_as<Node>("HazardLayer");
    Node* warning_layer = node_at_as<Node>("WarningLayer");
    _hazard_views.clear();
    _prize_views.clear();
    for (const auto& hazard : course->hazards) {
        if (!hazard) continue;
        const HazardKind* kind = kind_of(hazard->kind);
        if (!kind) continue;
        auto sprite = std::make_unique<Sprite2D>("Hazard_" + hazard->hazard_id);
        const std::string path = std::string(ART_FOLDER) + kind->texture;
        std::shared_ptr<Texture> texture = Textures::load(path);
        contract_check(texture != nullptr, strf("Missing texture: %s", path.c_str()));
        sprite->set_texture(std::move(texture));
        sprite->set_z_index(kind->draw_order);
        // The maps are keyed by hazard id, so ids need to be unique within a course: a repeated id
        // would replace the earlier entry, and the lookups would then find the later sprite.
        _hazard_sprites[hazard->hazard_id] =
            static_cast<Sprite2D*>((hazard_layer ? hazard_layer : this)->add_child(std::move(sprite)));
        // Makes a hidden label in the hazard's own colour. _refresh_stage_visuals decides
        // afterwards when it is shown and where.
        const auto make_label = [&](const std::string& name, const char* text, int size) {
            auto label = std::make_unique<Label>(name);
            label->set_text(text);
            label->set_font_size(size);
            label->set_font_color(kind->tell_color);
            label->set_shadow_color({0.0f, 0.0f, 0.0f, 0.95f});
            label->set_shadow_offset({2.0f, 2.0f});
            label->hide();
            return static_cast<Label*>((warning_layer ? warning_layer : this)->add_child(std::move(label)));
        };
        _tell_labels[hazard->hazard_id] = make_label("Warning_" + hazard->hazard_id, kind->tell, 12);
        _tell_chevrons[hazard->hazard_id] = make_label("Chevron_" + hazard->hazard_id, "\xC2\xBB", 18);
        _hazard_views.push_back({hazard, _lane_y(hazard->lane_index), kind->y_offset, kind->centred_over_length,
                                 _hazard_sprites[hazard->hazard_id],
                                 _tell_labels[hazard->hazard_id], _tell_chevrons[hazard->hazard_id]});
    }
    // Caches lane height, colour and sprite for each prize. The prize sprites are looked up here,
    // so they have to exist by now; _place_prizes passes over a view whose sprite is null.
    for (const auto& token : course->tokens)
        if (token)
            _prize_views.push_back({token, _lane_y(token->lane_index), prize_tier_color(token->prize_tier),
                                    prize_sprite(token->token_id)});
    if (Sprite2D* w = warden()) {
        std::shared_ptr<Texture> texture = Textures::load(WARDEN_TEXTURE);
        contract_check(texture != nullptr, strf("Missing texture: %s", WARDEN_TEXTURE));
        w->set_texture(std::move(texture));
        w->set_scale({float(WARDEN_SCALE), float(WARDEN_SCALE)});
        w->hide();
    }
    _player_shot_texture = Textures::load(PLAYER_SHOT_TEXTURE);
    contract_check(_player_shot_texture != nullptr, strf("Missing texture: %s", PLAYER_SHOT_TEXTURE));
    _warden_shot_texture = Textures::load(WARDEN_SHOT_TEXTURE);
    contract_check(_warden_shot_texture != nullptr, strf("Missing texture: %s", WARDEN_SHOT_TEXTURE));
    // The ids in SOUNDS are the names given to _play_sound, so "jump", "land", "clear" and "hit"
    // each need an entry there.
    for (const Sound& s : SOUNDS) {
        auto player = std::make_unique<AudioStreamPlayer>(strf("GauntletSFX_%s", s.id));
        player->set_bus("SFX");
        player->set_volume_db(s.gain_db);
        if (tree()) {
            // Every gauntlet sound is a one-shot, whatever loop its file carries.
            std::shared_ptr<AudioStream> sound = AudioStream::played_once(tree()->ext<AudioServer>().load(s.path));
            // A failed load is logged, but the player is still added with an empty stream, so the
            // cue's id can still be found later.
            if (!sound) log_error(strf("SFX_LOAD_FAIL %s", s.path));
            player->set_stream(std::move(sound));
        }
        _sounds[s.id] = static_cast<AudioStreamPlayer*>(add_child(std::move(player)));
    }
    // Connected to the press rather than the release, so that the rider reacts at once.
    if (Button* jump = jump_button()) jump->button_down.connect(this, [this] { request_jump(); });
    if (Button* shoot = shoot_button()) shoot->button_down.connect(this, [this] { request_shoot(); });
}

void RootwayGauntletDirector::_play_sound(const std::string& id) {
    AudioStreamPlayer* player = sound_player(id);
    if (!contract_check(player != nullptr, strf("Unknown gauntlet cue: %s", id.c_str()))) return;
    // Stopping first makes a cue start again from its beginning when it is asked for while still
    // sounding.
    player->stop();
    player->play();
}

// Shows a legend and sets how long it stays, in seconds. The newest call replaces both the text
// and the remaining time, even if the earlier legend had longer to run.
void RootwayGauntletDirector::_set_legend(const std::string& text, Color tint, double hold) {
    if (StageHUD* h = hud()) h->set_event_legend(text, tint);
    _event_flash = hold;
}

void RootwayGauntletDirector::_run_flash_timers(double delta) {
    count_down(_hurt_flash, delta);
    count_down(_warden_hit_flash, delta);
    if (count_down(_event_flash, delta))
        if (StageHUD* h = hud()) h->set_event_legend("", IDLE_LEGEND_TINT);
}

void RootwayGauntletDirector::_reset_flash_timers() {
    _event_flash = _hurt_flash = _warden_hit_flash = 0.0;
}

// Runs after the model has advanced, so the totals sent on the bus are those at the end of the
// step. Two prizes taken in one step are therefore reported with the same count and the same
// points.
void RootwayGauntletDirector::_report_prize(const BonusTokenDefinition& token) {
    _hide_prize(token.token_id);
    // The height comes from the prize's lane, not from the rider's position between lanes, and is
    // raised by the current jump.
    _spawn_burst({float(RIDER_X), float(_lane_y(token.lane_index) - _model->jump_height())});
    _play_coin();
    _set_legend(strf("+%d", token.point_value), prize_tier_color(token.prize_tier), EVENT_FLASH_SECONDS);
    if (StageBus* bus = _bus())
        bus->lane_prize_collected.emit(course->course_id, token.token_id, token.point_value,
                                       _model->tokens_collected(), _model->points());
}

void RootwayGauntletDirector::_accept_hazard_event(const HazardOutcomeRecord& r) {
    _event_flash = EVENT_FLASH_SECONDS;
    if (r.outcome == HazardOutcomeRecord::CLEARED) {
        _play_sound("clear");
        _set_legend(strf("+%d  x%d", r.awarded_points, r.clear_streak), {1.0f, 0.86f, 0.24f, 1.0f},
                    EVENT_FLASH_SECONDS);
        // A record without a hazard places its burst in the middle lane.
        const int lane = r.hazard ? r.hazard->lane_index : 1;
        _spawn_burst({float(RIDER_X + 12.0), float(_lane_y(lane) - 34.0)});
    } else if (r.outcome == HazardOutcomeRecord::HIT) {
        _play_sound("hit");
        _hurt_flash = HURT_FLASH_SECONDS;
        _set_legend(strf("HIT  %d/%d", r.integrity, course->max_integrity), {1.0f, 0.36f, 0.22f, 1.0f},
                    EVENT_FLASH_SECONDS);
    } else {
        // Other outcomes clear the text but still hold the legend for the usual time.
        _set_legend("", {0.78f, 0.9f, 1.0f, 1.0f}, EVENT_FLASH_SECONDS);
    }
    if (StageBus* bus = _bus())
        bus->lane_hazard_resolved.emit(course->course_id, r.hazard_id, r.kind, r.outcome, r.integrity,
                                       r.clear_streak, r.awarded_points, r.run_points);
}

// Turns one combat event into legend, sound and effect. The order of the tests matters: spawns and
// defeat are handled first, then everything but a resolved projectile is dropped, and the
// remaining branches can go by owner and outcome alone.
void RootwayGauntletDirector::_accept_shot_event(const WardenEventRecord& r) {
    using M = LaneGauntletCombatRunModel;
    const int lane = std::clamp(r.lane_index, 0, 2);
    const bool player_shot = r.owner == LaneGauntletCombatDefinition::PLAYER;
    const bool boss_shot = r.owner == LaneGauntletCombatDefinition::BOSS;
    CombatSFXManager* sfx = tree() ? CombatSFXManager::find(*tree()) : nullptr;
    if (r.event == M::EVENT_BOSS_ACTIVATED) {
        _set_legend("WARDEN", {1.0f, 0.76f, 0.2f, 1.0f}, EVENT_FLASH_SECONDS);
        _request_story(1);
    } else if (r.event == M::EVENT_PROJECTILE_SPAWNED && player_shot) {
        _set_legend("FIRE", {1.0f, 0.88f, 0.3f, 1.0f}, 0.5);
        if (sfx) sfx->play_cue("sfx_player_jab_swing");
    } else if (r.event == M::EVENT_PROJECTILE_SPAWNED) {
        _set_legend("\xE2\x86\x95", {0.9f, 1.0f, 0.5f, 1.0f}, 0.5);
        if (sfx) sfx->play_cue("sfx_boss_root_wave");
        _spawn_burst({float(W - 244.0), float(_lane_y(lane) - 31.0)});
    } else if (r.event == M::EVENT_BOSS_DEFEATED || r.outcome == M::OUTCOME_DEFEATED) {
        _set_legend("WARDEN DOWN", {1.0f, 0.84f, 0.24f, 1.0f}, EVENT_FLASH_SECONDS);
        _play_sound("clear");
        // Starts the fade-in of the prizes beyond the warden. _run_step counts this down, and
        // _place_prizes turns what is left into opacity.
        _runout_reveal = RUNOUT_REVEAL_SECONDS;
    } else if (r.event != M::EVENT_PROJECTILE_RESOLVED) {
        // Anything else changes nothing.
    } else if (player_shot && r.outcome == M::OUTCOME_HIT) {
        _set_legend(strf("HIT  %d", r.boss_health), {1.0f, 0.78f, 0.22f, 1.0f}, EVENT_FLASH_SECONDS);
        _play_sound("clear");
        _warden_hit_flash = WARDEN_HIT_FLASH_SECONDS;
    } else if (boss_shot && r.outcome == M::OUTCOME_HIT) {
        _set_legend(strf("HIT  %d/%d", r.integrity, course->max_integrity), {1.0f, 0.36f, 0.22f, 1.0f},
                    EVENT_FLASH_SECONDS);
        _play_sound("hit");
        _hurt_flash = HURT_FLASH_SECONDS;
    } else if (boss_shot && r.outcome == M::OUTCOME_MISSED) {
        _set_legend("DODGE", {0.76f, 1.0f, 0.95f, 1.0f}, 0.5);
    } else if (player_shot && r.outcome == M::OUTCOME_MISSED) {
        _set_legend("MISS", {1.0f, 0.72f, 0.28f, 1.0f}, 0.65);
    } else if (r.outcome == M::OUTCOME_GUARDED) {
        _set_legend("BLOCK", {0.78f, 0.9f, 1.0f, 1.0f}, 0.55);
    } else if (boss_shot && r.outcome == M::OUTCOME_EXPIRED) {
        _set_legend("DEFUSED", {0.72f, 0.94f, 0.8f, 1.0f}, 0.45);
        _spawn_burst({float(RIDER_X + 12.0), float(_lane_y(lane) - 31.0)});
    }
}

// Copies the model and campaign state to the HUD. Without a campaign flow, lives and coins are
// shown as 0.
void RootwayGauntletDirector::_refresh_hud() {
    StageHUD* h = hud();
    if (!h || !_model) return;
    const CampaignFlow* flow = _flow();
    h->update_vitals(_model->integrity(), course->max_integrity, flow ? flow->campaign_lives : 0);
    h->update_economy(flow ? flow->get_coin_count() : 0);
    h->set_progress(_model->completion_fraction());
    h->set_lane_indicator(_model->target_lane_index());
    // Clears an outdated legend here as well, for example after _reset_flash_timers has set the
    // time to zero without touching the text.
    if (_event_flash <= 0.0) h->set_event_legend("", IDLE_LEGEND_TINT);
    _apply_input_gate();
}

// Draws the state of the model. A step of 0 means a redraw without passage of time, so nothing
// that divides by the step or decays with it may run then.
void RootwayGauntletDirector::_refresh_stage_visuals(double step) {
    const WardenState fight = _warden();
    const bool started = fight.started;
    const bool holding = fight.active;
    // Limited to the time before the fight. Once it has started, the presentation distance may be
    // ahead of the model's, and copying would throw that lead away and make the scenery jump.
    if (step <= 0.0 && !started) _presentation_distance = _last_authoritative_distance = _model->distance();

    // The rider: bank from lane motion, jump, recoil, hurt tint.
    if (AnimatedSprite2D* r = rider()) {
        const double lane = _model->current_lane_position();
        if (step > 0.0) {
            // The lean follows sideways speed in lanes per second: moving 0.02 lanes in 0.01
            // seconds is a speed of 2 and a target of 4.8 degrees, limited to 7.5 either way.
            const double v = (lane - _previous_lane_position) / step;
            const double target = std::clamp(2.4 * v, -7.5, 7.5);
            // Exponential smoothing, which keeps the speed of the lean the same at different frame
            // rates. A step of 1/60 second closes about 18 percent of the gap.
            _bank_angle += (target - _bank_angle) * (1.0 - std::exp(-12.0 * step));
            _shoot_recoil = std::max(0.0, _shoot_recoil - 7.5 * step);
        } else if (std::fabs(lane - _model->target_lane_index()) <= 0.01) {
            _bank_angle = 0.0;
        }
        _previous_lane_position = lane;
        const Vector2 p = r->position();
        r->set_position({float(p.x - 3.5 * _shoot_recoil), float(_model->current_lane_y() - _model->jump_height())});
        // Tilts the rider by up to 4 further degrees in proportion to jump height, reaching the
        // full amount at the course's peak height.
        const double degrees = _bank_angle - 4.0 * (_model->jump_height() / course->jump_peak_height);
        r->set_rotation(float(degrees * PI / 180.0));
        // Leaning stretches the rider sideways and flattens it by the same amount: 7.5 degrees
        // gives 0.026, so a scale of about 1.026 by 0.974 before recoil is added.
        const double s = std::fabs(_bank_angle) * 0.0035;
        r->set_scale({float(1.0 + s + 0.025 * _shoot_recoil), float(1.0 - s)});
        r->set_tint(_hurt_flash > 0.0 ? Color{1.0f, 0.35f, 0.25f, 1.0f} : Color::white());
    }

    // Hazards, their tells and chevrons.
    const double activation = combat_definition_activation_distance();
    // Swings between 0.64 and 1.0, and is shared by all tells and chevrons so that they blink
    // together.
    const double pulse = 0.82 + 0.18 * std::sin(12.0 * _model->elapsed());
    for (const HazardView& view : _hazard_views) {
        const LaneRunHazardDefinition* hazard = view.hazard.get();
        Sprite2D* sprite = view.sprite.get();
        Label* label = view.tell.get();
        Label* chevron = view.chevron.get();
        if (!sprite) {
            if (label) label->hide();
            continue;
        }
        // What lies at or before the activation distance goes on scrolling away with the
        // presentation distance once the fight has begun; the rest stays tied to the model. With
        // activation at 5000, the model at 5000 and the presentation at 5200, a hazard at 4900 is
        // drawn 300 behind the rider, not 100.
        const bool trails = started && hazard->distance <= activation;
        const double scroll = trails ? _presentation_distance : _model->distance();
        const double remaining = hazard->distance - scroll;
        double x = RIDER_X + remaining * PIXELS_PER_DISTANCE;
        // An extent of 120 moves the sprite 30 pixels to the right.
        if (view.centred_over_length) x += hazard->longitudinal_extent * 0.5 * 0.5;
        const double lane_y = view.lane_y;
        sprite->set_position({float(x), float(lane_y + view.y_offset)});
        const double width = sprite->texture() ? sprite->texture()->width() : 0.0;
        // While the warden is active, hazards beyond it stay hidden, and only those trailing away
        // are drawn.
        const bool sprite_visible = (!holding || trails) && in_view(x, width);
        sprite->set_visible(sprite_visible);
        // The model is asked about the encounter only while the tell's distance holds.
        const bool tell = !holding && remaining > 0.0 && remaining <= hazard->telegraph_distance &&
                          !_model->is_encounter_resolved(hazard->encounter_id);
        if (label) {
            label->set_visible(tell);
            if (tell) {
                // Keeps the label on screen while its hazard is still far off to the right, and
                // stops it ahead of the rider as the hazard comes near. Lane 2 gets a limit 40
                // pixels further left, and no label is placed above y = 104.
                const double right = hazard->lane_index == 2 ? W - 210.0 : W - 170.0;
                label->set_position(
                    {float(std::clamp(x - 66.0, RIDER_X + 52.0, right)), float(std::max(104.0, lane_y - 34.0))});
                label->set_tint({float(pulse), float(pulse), float(pulse), 1.0f});
            }
        }
        if (chevron) {
            // The chevron marks a hazard whose left edge is still past the right side of the
            // screen; once the sprite comes into view, the chevron gives way to it.
            const bool show = tell && !sprite_visible && x - width * 0.5 > W;
            chevron->set_visible(show);
            if (show) {
                chevron->set_position({float(W - 118.0), float(lane_y - 12.0)});
                chevron->set_tint({float(pulse), float(pulse), float(pulse), 1.0f});
            }
        }
    }
    _refresh_combat_visuals();
}

// Places the prizes not yet collected by the same rule as the hazards: those before the warden
// trail away, and those beyond it follow the model. Collected ones are skipped, as _report_prize
// has already hidden them.
void RootwayGauntletDirector::_place_prizes() {
    const WardenState fight = _warden();
    const bool started = fight.started;
    const bool holding = fight.active;
    const double activation = combat_definition_activation_distance();
    // Rises from 0 to 1 after the fight as the reveal timer runs down: with a quarter of the time
    // left, prizes beyond the warden have an opacity of 0.75. Before and during the fight it is 1.
    const double runout = started && !holding ? 1.0 - std::clamp(_runout_reveal / RUNOUT_REVEAL_SECONDS, 0.0, 1.0) : 1.0;
    for (const PrizeView& view : _prize_views) {
        const BonusTokenDefinition* token = view.token.get();
        AnimatedSprite2D* sprite = view.sprite.get();
        if (!sprite || _model->is_token_collected(token->token_id)) continue;
        const bool trails = started && token->distance <= activation;
        const bool beyond = token->distance > activation;
        const double scroll = trails ? _presentation_distance : _model->distance();
        const double x = RIDER_X + (token->distance - scroll) * PIXELS_PER_DISTANCE;
        const double scale = prize_scale_at(x, token->prize_tier);
        sprite->set_position({float(x), float(view.lane_y)});
        sprite->set_scale({float(scale), float(scale)});
        const double alpha = beyond ? runout : 1.0;
        Color tint = view.tint;
        tint.a *= float(alpha);
        sprite->set_tint(tint);
        // Three cases: before the fight any prize may show; once it has started, those already
        // passed still may; those beyond have to wait until it is over. In each case the prize
        // must also be on screen and not almost transparent.
        sprite->set_visible((!started || trails || (!holding && beyond)) && alpha > 0.01 &&
                            in_view(x, TOKEN_FRAME_SIZE * scale));
    }
}

// Tests the unscaled frame width, whereas _place_prizes multiplies it by the prize's current
// scale.
bool RootwayGauntletDirector::_prize_visible_at(double x) const { return in_view(x, TOKEN_FRAME_SIZE); }

// Shows the warden and its health bar while the fight is active and not yet won, and hides both
// otherwise.
void RootwayGauntletDirector::_refresh_combat_visuals() {
    const WardenState fight = _warden();
    Sprite2D* w = warden();
    const bool shown = fight.active && !fight.defeated;
    if (w) w->set_visible(shown);
    if (StageHUD* h = hud()) {
        if (shown) {
            h->update_boss_health(fight.health, fight.max_health, "WARDEN");
        } else {
            h->hide_boss_health();
        }
    }
    if (w && shown) {
        // The warden has a fixed place on the screen, independent of scroll, and bobs 2 pixels up
        // and down around a point 18 below the middle lane.
        w->set_position({float(W - 194.0), float(_lane_y(1) + 18.0 + 2.0 * std::sin(2.8 * _model->elapsed()))});
        w->set_tint(_warden_hit_flash > 0.0 ? Color{1.0f, 0.8f, 0.56f, 1.0f} : Color::white());
    }
    _refresh_projectiles();
}

// Matches sprites to the model's active projectiles by id: missing sprites are made, present ones
// are moved, and those whose projectile is no longer listed are freed. An entry with an empty id
// is ignored, as there is nothing to key it by.
void RootwayGauntletDirector::_refresh_projectiles() {
    const auto free_sprite = [](Handle<Sprite2D>& h) {
        // Avoids freeing a node twice when it is already waiting to be freed. Freeing is deferred,
        // so the map entry has to be dropped separately.
        if (Sprite2D* s = h.get(); s && !s->is_freeing()) s->free_later();
    };
    if (!_combat) {
        for (auto& [id, h] : _shot_sprites) free_sprite(h);
        _shot_sprites.clear();
        return;
    }
    const bool warden_active = _warden().active;
    const double muzzle = W - 244.0;
    std::set<std::string> seen;
    Node* layer = node_at_as<Node>("ProjectileLayer");
    for (const ProjectileView& view : _combat->active_projectiles()) {
        if (view.projectile_id.empty()) continue;
        seen.insert(view.projectile_id);
        Sprite2D* sprite = shot_sprite(view.projectile_id);
        const bool player_shot = view.owner == LaneGauntletCombatDefinition::PLAYER;
        if (!sprite) {
            auto made = std::make_unique<Sprite2D>("Shot_" + view.projectile_id);
            made->set_texture(player_shot ? _player_shot_texture : _warden_shot_texture);
            sprite = static_cast<Sprite2D*>((layer ? layer : this)->add_child(std::move(made)));
            _shot_sprites[view.projectile_id] = sprite;
        }
        const double e = smoothstep01(view.progress);
        const double start = player_shot ? RIDER_X + 44.0 : muzzle;
        // A player's shot ends at the muzzle line while the warden is active and flies on to W -
        // 122 otherwise. The warden's shots run the other way, from the muzzle to just in front of
        // the rider.
        const double end = player_shot ? (warden_active ? muzzle : W - 122.0) : RIDER_X + 12.0;
        const double age = view.age_seconds;
        // Progress is eased, so a shot a quarter of the way through its progress has covered about
        // 16 percent of its path. Wobble, scale and rotation depend on age alone.
        sprite->set_position({float(start + (end - start) * e),
                              float(_lane_y(view.lane_index) - 31.0 + 1.5 * std::sin(24.0 * age))});
        const float scale = float(1.0 + 0.08 * std::sin(18.0 * age));
        sprite->set_scale({scale, scale});
        sprite->set_rotation(float(0.04 * std::sin(20.0 * age)));
        sprite->set_visible(sprite->texture() != nullptr);
    }
    for (auto it = _shot_sprites.begin(); it != _shot_sprites.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        free_sprite(it->second);
        // erase returns the next entry, which is why the loop header does not advance the
        // iterator.
        it = _shot_sprites.erase(it);
    }
}

// --- the run's end ---

void RootwayGauntletDirector::_fail_run() {
    if (!is_running()) return;
    _stop_running();
    CampaignFlow* flow = _flow();
    // Takes one life per failed run; the flag stays set until _on_restart clears it.
    if (!_failure_life_consumed && flow) {
        flow->set_current_lives(flow->campaign_lives - 1);
        _failure_life_consumed = true;
        if (StageBus* bus = _bus()) bus->player_lives_changed.emit(flow->campaign_lives);
    }
    // Decided after the deduction: failing with 2 lives leaves 1 and offers a retry, while failing
    // with the last one leaves 0 and ends the game. Without a campaign flow there is no retry.
    _failure_retry_available = flow && flow->campaign_lives > 0;
    // Has to follow the deduction, so that the HUD shows the new number of lives.
    _refresh_hud();
    _show_controls(false);
    _apply_input_gate();
    if (StageHUD* h = hud()) {
        if (_failure_retry_available) {
            h->show_retry();
        } else {
            h->show_game_over();
        }
    }
}

void RootwayGauntletDirector::_on_hud_outcome_action(const std::string& action) {
    StageBus* bus = _bus();
    const bool failed = _model && _model->failed();
    // A retry needs both a failed run and a life left. The same action after the last life
    // restarts the campaign, and a "restart" on a run that has not failed goes on to the manual
    // handoff, like any other action.
    if (action == "restart" && failed && _failure_retry_available) {
        restart_current_run();
    } else if ((action == "restart" && failed) || action == "restart_campaign") {
        if (bus) bus->restart_campaign_requested.emit();
    } else if (StageLifecycle* l = lifecycle()) {
        l->request_manual_handoff();
    }
}

// Brings the view state in line with the restarted model. The model must already be back at its
// start, because lane and distance are read from it here.
void RootwayGauntletDirector::_on_restart() {
    _failure_life_consumed = false;
    _failure_retry_available = false;
    _event_flash = _hurt_flash = _warden_hit_flash = _runout_reveal = 0.0;
    _shoot_recoil = 0.0;
    _bank_angle = 0.0;
    _previous_lane_position = _model->current_lane_position();
    _presentation_distance = _last_authoritative_distance = _model->distance();
    _show_controls(true);
    // The controls are visible again but stay disabled until _open_input enables them.
    _set_controls_enabled(false);
    for (auto& [id, h] : _hazard_sprites)
        if (Sprite2D* s = h.get()) s->show();
    // Shots of the previous run are dropped at once, so an id used again in the new run gets a
    // fresh sprite.
    for (auto& [id, h] : _shot_sprites)
        if (Sprite2D* s = h.get(); s && !s->is_freeing()) s->free_later();
    _shot_sprites.clear();
    for (auto& [id, player] : _sounds)
        if (player) player->stop();
}

}  // namespace kel
