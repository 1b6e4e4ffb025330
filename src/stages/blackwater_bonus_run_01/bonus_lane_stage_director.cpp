/*
 * Supplies the bonus run's side of the shared lane stage: the base class drives the stage through
 * the overrides here, and these pass the work to one BonusRunModel and one BonusRecordStore.
 * Properties or packaged defaults settle the course first, then it is validated, then the run is
 * built on it. The inline overrides in the class dereference the course and the run without a
 * test, so both must exist before the base uses them. A taken prize starts a flash timer that the
 * HUD refresh and the timer step both consult, so that the "+%d" text is not overwritten early.
 */
#include "stages/blackwater_bonus_run_01/bonus_lane_stage_director.h"

#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/resource/resource_loader.h"
#include "ui/stage_hud.h"

namespace kel {

// Static because the constructor calls it to build the base class argument, before this object's
// own members exist.
LaneStageValues BonusLaneStageDirector::bonus_values() {
    LaneStageValues v;
    v.stage_id = STAGE_ID;
    v.rider_x = RIDER_X;
    v.background_tint = {0.72f, 0.8f, 0.7f, 1.0f};
    v.cruise_fps = 12.0;
    v.prize_prefix = "Token_";
    v.coin_voice_prefix = "CoinVoice";
    v.show_integrity = false;
    v.show_records = true;
    v.boss_enabled = false;
    v.gauntlet_music = false;
    v.entry_refused_sentence = "CampaignFlow rejected the completed bonus-stage entry";
    v.story_order_sentence = "Bonus narrative order is outside the typed StageDefinition route";
    return v;
}

BonusLaneStageDirector::BonusLaneStageDirector(std::string name) : LaneStageDirector(bonus_values(), std::move(name)) {}

// Only resource values are matched against the two names here; any other kind or name goes to the
// base class.
bool BonusLaneStageDirector::set_prop(std::string_view name, const Value& value) {
    if (value.kind() == Value::Kind::RESOURCE) {
        if (name == "course") {
            // A resource of another type casts to null, so the call returns false and leaves
            // course empty, and on_ready() then falls back to the packaged course. definition_res
            // below behaves the same way.
            course = std::dynamic_pointer_cast<const BonusCourseDefinition>(value.as_resource());
            return course != nullptr;
        }
        if (name == "definition_res") {
            definition_res = std::dynamic_pointer_cast<const StageDefinition>(value.as_resource());
            return definition_res != nullptr;
        }
    }
    return LaneStageDirector::set_prop(name, value);
}

void BonusLaneStageDirector::on_ready() {
    // The packaged course and stage definition unless the scene names others.
    std::string message;
    // Both defaults are filled in before the base on_ready() runs, so the base starts with what
    // was loaded. A course that is still null is refused by _validate_course().
    if (!course) course = ResourceLoader::load_as<BonusCourseDefinition>(DEFAULT_COURSE_PATH, &message);
    if (!definition_res) definition_res = ResourceLoader::load_as<StageDefinition>(DEFAULT_DEFINITION_PATH, &message);
    LaneStageDirector::on_ready();
}

void BonusLaneStageDirector::_validate_course() {
    if (!course) fail_validation("BonusLaneStageDirector requires a BonusCourseDefinition");
    course->validate();
}

// The run shares ownership of the course. Run and store are made together, which is why
// _refresh_hud() tests only _run before using both.
void BonusLaneStageDirector::_create_run() {
    _run = std::make_unique<BonusRunModel>(course);
    _store = std::make_unique<BonusRecordStore>();
}

std::vector<std::shared_ptr<const BonusTokenDefinition>> BonusLaneStageDirector::_advance_run(double seconds) {
    return _run->advance(seconds);
}

// The store works from the finished model itself; the record it returns is turned into a Dict for
// the base class.
Dict BonusLaneStageDirector::_submit_run() { return _store->submit_model(_run.get()).to_dict(); }

int BonusLaneStageDirector::_entry_score(const CampaignFlow& flow) const { return flow.bonus_entry_score(); }

// The total comes from the caller, while tokens, points and time are read from the run, so the
// signal has to go out before the run is restarted.
void BonusLaneStageDirector::_emit_run_completed(StageBus& bus, const Dict& record, int total) {
    bus.bonus_run_completed.emit(course->course_id, _run->tokens_collected(), _run->points(), total, _run->elapsed(),
                                 record);
}

void BonusLaneStageDirector::_report_prize(const BonusTokenDefinition& token) {
    _hide_prize(token.token_id);
    // The burst sits at the rider's fixed x but on the token's own lane, not at the rider's
    // current height, which may lie between lanes during a lane change.
    _spawn_burst({float(RIDER_X), float(course->lane_y(token.lane_index))});
    // Past a broken cue contract (a release build) the prize still counts; only its sound is skipped.
    if (contract_check(token.collect_cue_id == COLLECT_CUE_ID,
                       strf("Unsupported bonus collection cue: %s", token.collect_cue_id.c_str())))
        _play_coin();
    // While this is above zero _refresh_hud() leaves the legend alone; without it the next refresh
    // would replace a text such as "+50" at once.
    _prize_flash = PRIZE_FLASH_SECONDS;
    if (StageHUD* h = hud()) h->set_event_legend(strf("+%d", token.point_value), prize_tier_color(token.prize_tier));
    if (StageBus* bus = _bus())
        bus->bonus_token_collected.emit(course->course_id, token.token_id, token.point_value, _run->tokens_collected(),
                                        _run->points());
}

std::string BonusLaneStageDirector::prize_legend() const {
    return strf("PRIZES %d  B%d S%d G%d", _run->tokens_collected(), _run->prize_count(BonusTokenDefinition::PRIZE_BRONZE),
                _run->prize_count(BonusTokenDefinition::PRIZE_SILVER),
                _run->prize_count(BonusTokenDefinition::PRIZE_GOLD));
}

// Both edges are inclusive, and the margin keeps prizes visible for a stretch beyond either side
// of the screen.
bool BonusLaneStageDirector::_prize_visible_at(double x) const {
    return x >= -PRIZE_APPROACH_MARGIN && x <= SCREEN_WIDTH + PRIZE_APPROACH_MARGIN;
}

void BonusLaneStageDirector::_run_flash_timers(double delta) {
    // A spent timer returns early, so the plain legend is put back once, by the step that ends the
    // flash, and not on every later step.
    if (_prize_flash <= 0.0) return;
    if (count_down(_prize_flash, delta)) {
        if (StageHUD* h = hud()) h->set_event_legend(prize_legend(), Color::white());
    }
}

void BonusLaneStageDirector::_refresh_hud() {
    StageHUD* h = hud();
    if (!h || !_run) return;
    const BonusRecord best = _store->get_record(course->course_id);
    const std::string best_text = strf("BEST %d \xE2\x80\xA2 %d", best.best_tokens, best.best_points);
    const CampaignFlow* flow = _flow();
    // Without a campaign flow, lives and coins show as 0 and the run's own figures still appear.
    h->update_vitals(0, 5, flow ? flow->campaign_lives : 0);
    h->update_economy(flow ? flow->get_coin_count() : 0, _run->points(), best_text);
    h->set_progress(_run->completion_fraction());
    h->set_lane_indicator(_run->target_lane_index());
    if (_prize_flash <= 0.0) h->set_event_legend(prize_legend(), Color::white());
}

void BonusLaneStageDirector::_on_hud_outcome_action(const std::string& action) {
    CampaignFlow* flow = _flow();
    // Continuing needs a committed completion and an entry for the next stage. A "continue"
    // without them does not stop here: it falls through to the replay at the end, as does any
    // action other than "restart_campaign".
    if (action == "continue" && is_completion_committed() && flow && flow->has_stage04_entry) {
        if (StageLifecycle* l = lifecycle()) l->request_manual_handoff();
        return;
    }
    if (action == "restart_campaign") {
        if (StageBus* bus = _bus()) bus->restart_campaign_requested.emit();
        return;
    }
    if (flow) flow->replay_bonus_stage();
}

}  // namespace kel
