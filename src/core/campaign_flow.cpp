/*
 * Keeps the progress of a campaign across its five stages and carries out the scene changes
 * between them. Stage completions open the next entry and may set a required hand-off; requests
 * from the bus or from callers are checked against that state and end in
 * _request_scene_change_for_entry. From there _step leads through fade out, scene switch and fade
 * in, each callback accepting only the step it belongs to. A stage entry stays pending until the
 * new stage acknowledges it, while the landing screen, requested with an empty target, needs no
 * acknowledgement. Progress is cleared only after a change has been accepted, so a refused request
 * leaves the campaign as it was.
 */
#include "core/campaign_flow.h"

#include <algorithm>
#include <climits>

#include "content/stage_catalog.h"
#include "core/stage_bus.h"
#include "core/stage_transition.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/os/os.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"

namespace kel {

namespace {

bool is_campaign_stage(std::string_view id) {
    return id == CampaignFlow::STAGE01_ID || id == CampaignFlow::STAGE02_ID ||
           id == CampaignFlow::BONUS_STAGE_ID || id == CampaignFlow::STAGE04_ID ||
           id == CampaignFlow::STAGE05_ID;
}

}  // namespace

CampaignFlow::CampaignFlow(std::string name) : Node(std::move(name)) {
    // Nothing here runs per frame or tick: signals, direct calls and one deferred call drive all
    // the work.
    set_run_mode(RunMode::KEEPS_RUNNING);
    set_frame_processing(false);
    set_tick_processing(false);
}

CampaignFlow::~CampaignFlow() = default;

CampaignFlow* CampaignFlow::find(const SceneTree& tree) { return tree.service<CampaignFlow>(SERVICE_NAME); }

void CampaignFlow::on_ready() {
    std::string message;
    _stage_catalog = ResourceLoader::load_as<StageCatalog>(STAGE_CATALOG_PATH, &message);
    // A missing catalog is not fatal. Stages 01 and 02 then have no scene path and their changes
    // are refused, while the later stages use fixed paths.
    if (!_stage_catalog) log_error(strf("CampaignFlow: stage catalog not loaded: %s", message.c_str()));
    _ensure_record_store();

    if (StageBus* bus = _bus()) {
        bus->stage_completed.connect(this, &CampaignFlow::_on_stage_completed);
        bus->continue_requested.connect(this, &CampaignFlow::_on_continue_requested);
        bus->replay_stage_requested.connect(this, &CampaignFlow::_on_replay_stage_requested);
        bus->restart_campaign_requested.connect(this, &CampaignFlow::_on_restart_campaign_requested);
    } else {
        log_warning("CampaignFlow: no StageBus service; campaign signals are not heard");
    }
    // Connected even without a bus, because direct calls can still start a scene change, and that
    // change is finished from this signal.
    tree()->scene_switched.connect(this, &CampaignFlow::_on_scene_switched);
}

void CampaignFlow::on_exit() {
    if (tree()) tree()->scene_switched.disconnect_all(this);
}

StageBus* CampaignFlow::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Requests

Error CampaignFlow::start_new_campaign(int starting_lives) {
    // Tested before anything else, so an invalid number of lives neither changes the scene nor
    // touches the progress.
    if (!contract_check(starting_lives > 0, "A campaign requires at least one starting life"))
        return Error::INVALID_PARAMETER;
    if (_is_busy_or_handoff_pending()) return Error::BUSY;
    // The change is only scheduled here; fading starts in a deferred call. That leaves time to
    // reset the campaign below before the new scene exists, and a refusal returns with the old
    // progress intact.
    const Error e = _change_to_stage(STAGE01_ID);
    if (e != Error::OK) return e;
    // Has to come before begin_campaign, which does nothing while campaign_active is still set
    // from the previous run.
    _clear_progress();
    begin_campaign(starting_lives);
    return Error::OK;
}

Error CampaignFlow::start_fresh_stage(std::string_view stage_id, int starting_lives) {
    if (!contract_check(starting_lives > 0, "A direct stage entry requires at least one starting life"))
        return Error::INVALID_PARAMETER;
    // Stage 01 needs no entry flag, so a fresh start there is simply a new campaign.
    if (stage_id == STAGE01_ID) return start_new_campaign(starting_lives);
    if (!is_campaign_stage(stage_id)) return Error::INVALID_PARAMETER;
    if (_is_busy_or_handoff_pending()) return Error::BUSY;
    const Error e = _change_to_stage(stage_id);
    if (e != Error::OK) return e;
    _clear_progress();
    begin_campaign(starting_lives);
    // Set after the clearing, which resets every entry flag. Without it the stage's
    // acknowledgement would be refused and the entry would stay pending.
    _set_entry_flag(stage_id);
    return Error::OK;
}

Error CampaignFlow::_on_continue_requested() {
    // Checks only for a running transition. A pending required hand-off must not block this
    // request, since this is the request that carries it out.
    if (is_scene_transition_busy()) return Error::BUSY;
    const std::string& last = last_completed_stage_id;
    if (last == STAGE01_ID && has_stage02_entry) return _change_to_stage(STAGE02_ID);
    if (last == STAGE02_ID && has_bonus_entry) return _change_to_stage(BONUS_STAGE_ID);
    // From the bonus stage on, the next stage must also match the hand-off still owed. Once that
    // stage has acknowledged its entry the target is empty, and a late continue gets
    // INVALID_PARAMETER.
    if (last == BONUS_STAGE_ID && has_stage04_entry) return _required_change_to(STAGE04_ID);
    if (last == STAGE04_ID && has_stage04_completion) return _required_change_to(STAGE05_ID);
    // The landing screen is no stage and never acknowledges an entry, hence the empty target;
    // _on_scene_switched ends its pending state instead.
    if (last == STAGE05_ID && has_stage05_completion)
        return _request_scene_change_for_entry(LANDING_SCENE_PATH, "");
    return Error::UNAVAILABLE;
}

void CampaignFlow::_on_restart_campaign_requested() {
    // An owed hand-off blocks a restart as well as a running transition does.
    if (_is_busy_or_handoff_pending()) return;
    // No campaign is begun here: stage 01's director begins one with its starting lives.
    if (_change_to_stage(STAGE01_ID) == Error::OK) _clear_progress();
}

Error CampaignFlow::_on_replay_stage_requested(const std::string& stage_id) {
    // Unknown ids are refused before the busy check, so they give INVALID_PARAMETER even during a
    // transition.
    if (!is_campaign_stage(stage_id)) return Error::INVALID_PARAMETER;
    if (_is_busy_or_handoff_pending()) return Error::BUSY;
    // A stage whose entry is not open would refuse its acknowledgement and leave the change
    // pending, locking every later request; refuse the replay up front instead.
    if (!_has_entry_flag(stage_id)) return Error::INVALID_PARAMETER;
    // Replaying resets nothing: lives, coins and scores carry on, and a new completion overwrites
    // that stage's score.
    return _change_to_stage(stage_id);
}

// These shortcuts go through the same checks as a replay asked for on the bus.
Error CampaignFlow::replay_stage02() { return _on_replay_stage_requested(STAGE02_ID); }
Error CampaignFlow::replay_bonus_stage() { return _on_replay_stage_requested(BONUS_STAGE_ID); }
Error CampaignFlow::replay_stage04() { return _on_replay_stage_requested(STAGE04_ID); }
Error CampaignFlow::replay_stage05() { return _on_replay_stage_requested(STAGE05_ID); }

std::string CampaignFlow::_stage_scene_path(std::string_view stage_id) const {
    // The last three stages have fixed paths and never consult the catalog. An id without a path
    // returns empty, which _request_scene_change_for_entry turns into INVALID_PARAMETER.
    if (stage_id == BONUS_STAGE_ID) return BONUS_STAGE_SCENE_PATH;
    if (stage_id == STAGE04_ID) return STAGE04_SCENE_PATH;
    if (stage_id == STAGE05_ID) return STAGE05_SCENE_PATH;
    std::string path = _stage_catalog ? _stage_catalog->get_stage_scene_path(stage_id) : std::string();
    // A string_view need not end in a zero byte, so it is copied before c_str() is handed to the
    // formatter.
    const std::string id(stage_id);
    contract_check(!path.empty(), strf("Campaign stage '%s' has no catalog scene_path", id.c_str()));
    return path;
}

Error CampaignFlow::_change_to_stage(std::string_view stage_id) {
    // The busy answer comes before the path lookup, so a refused request asserts nothing.
    if (is_scene_transition_busy()) return Error::BUSY;
    return _request_scene_change_for_entry(_stage_scene_path(stage_id), std::string(stage_id));
}

Error CampaignFlow::_required_change_to(std::string_view stage_id) {
    // Only the stage currently owed may be entered this way, and only while its hand-off is still
    // open.
    if (stage_id != required_handoff_target_id || !is_required_handoff_pending())
        return Error::INVALID_PARAMETER;
    return _change_to_stage(stage_id);
}

// ---------------------------------------------------------------------------------------------
// Campaign state

void CampaignFlow::begin_campaign(int starting_lives) {
    if (!contract_check(starting_lives > 0, "A campaign requires at least one starting life")) return;
    // A second call during a campaign changes nothing, so a stage that begins one with its own
    // starting lives keeps the count already in play.
    if (campaign_active) return;
    campaign_active = true;
    campaign_lives = starting_lives;
    // Each campaign gets its own completion id, kept until progress is cleared, so its submissions
    // share one id.
    _make_completion_id();
    if (StageBus* bus = _bus()) bus->campaign_coins_changed.emit(campaign_coin_count);
}

int CampaignFlow::current_lives_or_default(int default_lives) {
    // A bad default is replaced by the built-in one, so a campaign begun here starts with a usable
    // number of lives.
    if (!contract_check(default_lives > 0, "CampaignFlow: the default number of lives must be positive"))
        default_lives = DEFAULT_STARTING_LIVES;
    if (!campaign_active) begin_campaign(default_lives);
    // In an active campaign this can be 0; the default replaces only a missing campaign, not spent
    // lives.
    return campaign_lives;
}

void CampaignFlow::set_current_lives(int value) { campaign_lives = std::max(0, value); }

// Returns true only when this award granted the extra life, not whenever coins were added.
bool CampaignFlow::award_coins(int amount) {
    if (!contract_check(amount >= 0, "Coin awards must be nonnegative")) return false;
    // An empty award neither begins a campaign nor emits anything.
    if (amount == 0) return false;
    // begin_campaign overwrites the lives, so a positive count already set is passed through it
    // rather than lost.
    if (!campaign_active) begin_campaign(campaign_lives > 0 ? campaign_lives : DEFAULT_STARTING_LIVES);
    const int before = campaign_coin_count;
    // Saturate rather than overflow on an absurd total.
    campaign_coin_count = before > INT_MAX - amount ? INT_MAX : before + amount;
    if (StageBus* bus = _bus()) bus->campaign_coins_changed.emit(campaign_coin_count);
    // The life is granted once per campaign, on the award that crosses the threshold. From five
    // coins below it, an award of ten crosses and grants the life; a later award fails the first
    // test, and an award that stays below fails the last.
    if (extra_life_255_awarded || before >= EXTRA_LIFE_COIN_THRESHOLD ||
        campaign_coin_count < EXTRA_LIFE_COIN_THRESHOLD)
        return false;
    extra_life_255_awarded = true;
    campaign_lives += 1;
    if (StageBus* bus = _bus()) bus->extra_life_awarded.emit(campaign_lives, campaign_coin_count);
    return true;
}

bool CampaignFlow::_has_entry_flag(std::string_view stage_id) const {
    // Stage 01 is open from the start; an unknown id falls through to closed.
    if (stage_id == STAGE01_ID) return true;
    if (stage_id == STAGE02_ID) return has_stage02_entry;
    if (stage_id == BONUS_STAGE_ID) return has_bonus_entry;
    if (stage_id == STAGE04_ID) return has_stage04_entry;
    if (stage_id == STAGE05_ID) return has_stage05_entry;
    return false;
}

void CampaignFlow::_set_entry_flag(std::string_view stage_id) {
    // Stage 01 and unknown ids match no branch and change nothing.
    if (stage_id == STAGE02_ID)
        has_stage02_entry = true;
    else if (stage_id == BONUS_STAGE_ID)
        has_bonus_entry = true;
    else if (stage_id == STAGE04_ID)
        has_stage04_entry = true;
    else if (stage_id == STAGE05_ID)
        has_stage05_entry = true;
}

bool CampaignFlow::acknowledge_stage_entry(std::string_view stage_id) {
    // Only the stage the running change is heading for can acknowledge, and only once. The empty
    // test keeps an empty id from matching the empty target of the landing screen.
    if (!_pending || stage_id.empty() || stage_id != _entry_target) return false;
    if (!is_campaign_stage(stage_id) || !_has_entry_flag(stage_id)) return false;
    if (stage_id == BONUS_STAGE_ID) bonus_handoff_committed = true;
    if (stage_id == STAGE04_ID) stage04_handoff_committed = true;
    // For stage 05 this is what ends the hand-off, because it has no committed flag of its own.
    required_handoff_target_id.clear();
    _entry_target.clear();
    // The entry is settled here, but _transition_active stays set until the fade in has finished.
    _pending = false;
    return true;
}

void CampaignFlow::acknowledge_bonus_stage_entry() { acknowledge_stage_entry(BONUS_STAGE_ID); }
void CampaignFlow::acknowledge_stage04_entry() { acknowledge_stage_entry(STAGE04_ID); }

void CampaignFlow::clear_campaign_progress() {
    // During a transition the call is silently ignored, as clearing the entry target would leave
    // the arriving stage unable to acknowledge.
    if (is_scene_transition_busy()) return;
    _clear_progress();
    _entry_target.clear();
}

// Leaves _pending, _entry_target and _step alone: the start requests call this when their scene
// change is already scheduled, and resetting those would break it.
void CampaignFlow::_clear_progress() {
    stage01_completion_score = stage02_completion_score = bonus_completion_score = 0;
    stage04_completion_score = stage05_completion_score = 0;
    has_stage02_entry = has_bonus_entry = has_stage04_entry = has_stage05_entry = false;
    has_bonus_completion = has_stage04_completion = has_stage05_completion = false;
    bonus_handoff_committed = stage04_handoff_committed = false;
    campaign_coin_count = 0;
    campaign_lives = 0;
    extra_life_255_awarded = false;
    campaign_active = false;
    campaign_elapsed_seconds = 0.0;
    required_handoff_target_id.clear();
    last_completed_stage_id.clear();
    _completion_id.clear();
    _timed_stage_ids.clear();
    // Tells coin displays about the reset even when no new campaign follows at once.
    if (StageBus* bus = _bus()) bus->campaign_coins_changed.emit(0);
}

void CampaignFlow::_on_stage_completed(const std::string& stage_id, int score, double elapsed_seconds) {
    // The insert succeeds only for a stage's first completion, so replays add no time. Stage 01
    // done in 100 seconds and replayed in 80 still counts 100. A negative time counts as 0.
    if (_timed_stage_ids.insert(stage_id).second) campaign_elapsed_seconds += std::max(0.0, elapsed_seconds);
    last_completed_stage_id = stage_id;
    if (stage_id == STAGE01_ID) {
        stage01_completion_score = score;
        has_stage02_entry = true;
        // Going on to stage 02 is optional: the entry is open but no hand-off is owed, so a replay
        // or new campaign is not blocked.
        required_handoff_target_id.clear();
    } else if (stage_id == STAGE02_ID) {
        stage02_completion_score = score;
        has_bonus_entry = true;
        // Reset so that completing stage 02 again, after a replay, makes the bonus stage owed once
        // more.
        bonus_handoff_committed = false;
        required_handoff_target_id = BONUS_STAGE_ID;
    } else if (stage_id == BONUS_STAGE_ID) {
        bonus_completion_score = score;
        has_bonus_completion = true;
        // Finishing the bonus stage settles its own hand-off even if its entry was never
        // acknowledged; the lines below then open the one to stage 04.
        bonus_handoff_committed = true;
        has_stage04_entry = true;
        stage04_handoff_committed = false;
        required_handoff_target_id = STAGE04_ID;
    } else if (stage_id == STAGE04_ID) {
        stage04_completion_score = score;
        has_stage04_completion = true;
        stage04_handoff_committed = true;
        has_stage05_entry = true;
        // No committed flag is reset here: this hand-off counts as pending for as long as the
        // target names stage 05.
        required_handoff_target_id = STAGE05_ID;
    } else if (stage_id == STAGE05_ID) {
        stage05_completion_score = score;
        has_stage05_completion = true;
        // The campaign ends here, so nothing more is owed and the record is submitted with this
        // stage's score alone.
        required_handoff_target_id.clear();
        _submit_record(score);
    }
}

// ---------------------------------------------------------------------------------------------
// Record

void CampaignFlow::_ensure_record_store() {
    // Creates the store only when none is set, so one assigned beforehand is kept.
    if (!campaign_record_store) campaign_record_store = std::make_unique<CampaignRecordStore>();
}

void CampaignFlow::_make_completion_id() {
    const OS& os = OS::get();
    // The wall clock is joined by a tick part between 0 and 999999, which helps to tell apart ids
    // made within the same millisecond.
    _completion_id = CampaignRecordStore::make_completion_id(os.unix_time_msec(), os.ticks_usec() % 1000000);
}

void CampaignFlow::_submit_record(int score) {
    _ensure_record_store();
    // The id is empty if stage 05 was completed without a campaign having begun. After a replay of
    // stage 05 the existing id is submitted again.
    if (_completion_id.empty()) _make_completion_id();
    // The score is raised to at least 0 and the time to at least 0.001 seconds, so an untimed run
    // does not submit zero.
    campaign_record_store->submit_completed_campaign(_completion_id, std::max(0, score), campaign_coin_count,
                                                     std::max(campaign_elapsed_seconds, 0.001));
}

CampaignRecord CampaignFlow::get_campaign_record() {
    // Allows the record to be read before on_ready has run.
    _ensure_record_store();
    return campaign_record_store->get_record();
}

// ---------------------------------------------------------------------------------------------
// Queries

int CampaignFlow::stage02_entry_score() const { return has_stage02_entry ? stage01_completion_score : 0; }
// Each stage starts from the completion score of the stage before it, or 0 while its entry is
// closed. A stage started fresh also gets 0, since the scores were just cleared.
int CampaignFlow::bonus_entry_score() const { return has_bonus_entry ? stage02_completion_score : 0; }
int CampaignFlow::stage04_entry_score() const { return has_stage04_entry ? bonus_completion_score : 0; }
int CampaignFlow::stage05_entry_score() const { return has_stage05_entry ? stage04_completion_score : 0; }

int CampaignFlow::campaign_score() const {
    // Tested from the furthest progress back. Scores are not summed: each stage hands its result
    // to the next, so the latest one stands for the campaign. With 500 after stage 01 and 900
    // after stage 02, the answer is 900.
    if (has_stage05_completion) return stage05_completion_score;
    if (has_stage05_entry) return stage04_completion_score;
    if (has_stage04_completion) return stage04_completion_score;
    if (has_stage04_entry) return bonus_completion_score;
    if (has_bonus_completion) return bonus_completion_score;
    if (has_bonus_entry) return stage02_completion_score;
    return stage02_entry_score();
}

bool CampaignFlow::is_required_handoff_pending() const {
    const std::string& target = required_handoff_target_id;
    if (target == BONUS_STAGE_ID) return has_bonus_entry && !bonus_handoff_committed;
    if (target == STAGE04_ID) return has_stage04_entry && !stage04_handoff_committed;
    // Stage 05 has no committed flag; its hand-off ends when the target id is cleared.
    if (target == STAGE05_ID) return has_stage05_entry;
    return false;
}

bool CampaignFlow::is_bonus_handoff_required() const {
    // The target is compared first, because the general check is also true while a different stage
    // is owed.
    return required_handoff_target_id == BONUS_STAGE_ID && is_required_handoff_pending();
}

bool CampaignFlow::is_stage04_handoff_required() const {
    return required_handoff_target_id == STAGE04_ID && is_required_handoff_pending();
}

// ---------------------------------------------------------------------------------------------
// Scene change

bool CampaignFlow::is_stage_entry_pending(std::string_view stage_id) const {
    // While the landing screen is loading the target is empty, so no stage id matches.
    return _pending && !stage_id.empty() && stage_id == _entry_target;
}

Error CampaignFlow::_request_scene_change_for_entry(const std::string& scene_path,
                                                    const std::string& target_stage_id) {
    if (is_scene_transition_busy()) return Error::BUSY;
    if (scene_path.empty()) return Error::INVALID_PARAMETER;
    if (!tree()) return Error::UNAVAILABLE;  // no tree to switch
    // Checked before any transition state is set, so a missing scene leaves this node idle and the
    // caller's campaign untouched.
    if (!tree()->scene_exists(scene_path)) {
        _report_open_failure(target_stage_id, scene_path, Error::FILE_NOT_FOUND);
        return Error::FILE_NOT_FOUND;
    }
    // Set at once rather than when the fade starts, so a second request in the same frame is
    // already refused.
    _pending = true;
    _transition_active = true;
    _entry_target = target_stage_id;
    _scene_path = scene_path;
    _switch_error = Error::OK;
    _ensure_overlay();
    // The caller gets OK (and updates the campaign) before anything fades.
    _step = TransitionStep::STARTING;
    // Deferred so that callers such as start_new_campaign can finish resetting the campaign first.
    defer([this] { _begin_transition(); });
    return Error::OK;
}

namespace {

// The loader's sentence for a scene that cannot be opened: why it does not load, or why it cannot
// be built from what it names; "" when it opens after all.
std::string why_scene_cannot_open(const std::string& path) {
    // Loads and builds the scene a second time just to obtain the message; the built instance is
    // dropped.
    SceneFile::LoadResult loaded = SceneFile::load(path);
    if (!loaded.scene) return loaded.message;
    std::string message;
    if (!loaded.scene->instantiate(&message)) return message;
    return "";
}

}  // namespace

void CampaignFlow::_report_open_failure(const std::string& stage_id, const std::string& path, Error error) {
    std::string why = why_scene_cannot_open(path);
    // The second attempt may succeed where the first failed, leaving no reason to quote; the
    // error's name is used then.
    if (why.empty())
        why = strf("%s cannot be opened (%s)", path.c_str(), std::string(error_name(error)).c_str());
    const std::string sentence =
        stage_id.empty()
            ? strf("CampaignFlow: the landing screen could not be opened: %s", why.c_str())
            : strf("CampaignFlow: stage '%s' could not be opened: %s", stage_id.c_str(), why.c_str());
    // A hand-off retried every half second would repeat the same line; one is enough.
    if (sentence != _last_open_failure) log_error(sentence);
    _last_open_failure = sentence;
    // Emitted on every failure, even when the log line above was held back as a repeat.
    stage_open_failed.emit(stage_id, sentence);
}

void CampaignFlow::_ensure_overlay() {
    // The overlay is made on the first change and reused. Returning early also keeps its signals
    // from being connected twice.
    if (_overlay) return;
    _overlay = add<StageTransition>();
    _overlay->faded_out.connect(this, &CampaignFlow::_on_faded_out);
    _overlay->faded_in.connect(this, &CampaignFlow::_on_faded_in);
}

void CampaignFlow::_begin_transition() {
    // Ignores a deferred call that arrives when no change is waiting to start.
    if (_step != TransitionStep::STARTING) return;
    _step = TransitionStep::FADING_OUT;
    _overlay->fade_out();
}

void CampaignFlow::_on_faded_out() {
    if (_step != TransitionStep::FADING_OUT) return;
    // Set before the switch is requested, because _on_scene_switched ignores any switch that finds
    // another step.
    _step = TransitionStep::SWITCHING;
    const Error e = tree()->switch_scene(_scene_path);
    if (e == Error::OK) return;  // the swap comes at the end of this frame: _on_scene_switched
    // Refused: the old scene keeps running; the screen comes back, then the failure is told.
    _report_open_failure(_entry_target, _scene_path, e);
    // No new stage will arrive to acknowledge, so the entry is dropped here, after the report that
    // needed its id. A required hand-off stays owed and can be requested again.
    _pending = false;
    _entry_target.clear();
    _switch_error = e;
    _step = TransitionStep::FADING_IN_AFTER_FAILURE;
    _overlay->fade_in();
}

void CampaignFlow::_on_scene_switched() {
    // Scene switches of others (the first scene at start-up) are not ours to finish.
    if (_step != TransitionStep::SWITCHING) return;
    // The new scene has readied: a stage has seen its entry pending; the landing screen needs none.
    if (_entry_target.empty()) _pending = false;
    // A stage that did not acknowledge its entry leaves _pending set, and the fade in does not
    // clear it.
    _step = TransitionStep::FADING_IN;
    _overlay->fade_in();
}

void CampaignFlow::_on_faded_in() {
    // Read before _step is reset below, which would lose the difference between a finished change
    // and a refused one.
    const bool failed = _step == TransitionStep::FADING_IN_AFTER_FAILURE;
    if (!failed && _step != TransitionStep::FADING_IN) return;
    _step = TransitionStep::IDLE;
    _transition_active = false;
    // Emitted last, when the transition state is already idle, so a listener may request another
    // change straight away.
    if (failed) scene_change_failed.emit(_switch_error);
}

}  // namespace kel
