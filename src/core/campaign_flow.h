#pragma once
// CampaignFlow: the global service (named "CampaignFlow") that carries a campaign from stage to
// stage. It outlives every stage scene and keeps what must survive them: completion scores, open
// entries, lives, coins, the one extra life, elapsed time. It decides where CONTINUE leads, insists
// on the required hand-offs (stage 02 -> bonus -> stage 04 -> stage 05), starts campaigns for the
// landing screen and submits a finished campaign to its CampaignRecordStore.
//
// Every move between scenes goes through _request_scene_change_for_entry(): fade to black, switch,
// fade back. A change into a stage stays pending until that stage acknowledges its entry
// (acknowledge_stage_entry, after its scripted walk-in or ride), and while anything is pending every
// request answers BUSY. A refused request leaves no trace: no flag, no fade, no progress change; a
// start clears the progress only once its scene change has been accepted.
//
// Reached from any node as tree()->service<CampaignFlow>(CampaignFlow::SERVICE_NAME), or
// CampaignFlow::find(tree).
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/campaign_record.h"
#include "core/campaign_record_store.h"
#include "engine/core/error.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace kel {

class SceneTree;
class StageBus;
class StageCatalog;
class StageTransition;

class CampaignFlow : public Node {
public:
    static constexpr const char* SERVICE_NAME = "CampaignFlow";

    static constexpr const char* STAGE01_ID = "swamp_walk_01";  // scene path from the stage catalog
    static constexpr const char* STAGE02_ID = "swamp_walk_02";  // scene path from the stage catalog
    static constexpr const char* BONUS_STAGE_ID = "blackwater_bonus_run_01";
    static constexpr const char* BONUS_STAGE_SCENE_PATH =
        "stages/blackwater_bonus_run_01/blackwater_bonus_run_01.scene.json";
    static constexpr const char* STAGE04_ID = "rootway_gauntlet_04";
    static constexpr const char* STAGE04_SCENE_PATH =
        "stages/rootway_gauntlet_04/rootway_gauntlet_04.scene.json";
    static constexpr const char* STAGE05_ID = "mire_crossing_05";
    static constexpr const char* STAGE05_SCENE_PATH = "stages/mire_crossing_05/mire_crossing_05.scene.json";
    static constexpr const char* LANDING_SCENE_PATH = "ui/landing_screen.scene.json";
    static constexpr int EXTRA_LIFE_COIN_THRESHOLD = 255;
    static constexpr int DEFAULT_STARTING_LIVES = 3;
    // The stage catalog, loaded once when the service starts.
    static constexpr const char* STAGE_CATALOG_PATH =
        "production/content/catalogs/kelvaro_stage_catalog.res.json";

    explicit CampaignFlow(std::string name = SERVICE_NAME);
    ~CampaignFlow() override;

    static CampaignFlow* find(const SceneTree& tree);

    // --- campaign state (public fields; read directly by the directors and the landing screen) ---
    int stage01_completion_score = 0;
    int stage02_completion_score = 0;
    int bonus_completion_score = 0;
    int stage04_completion_score = 0;
    int stage05_completion_score = 0;
    bool has_stage02_entry = false;
    bool has_bonus_entry = false;
    bool has_stage04_entry = false;
    bool has_stage05_entry = false;
    bool has_bonus_completion = false;
    bool has_stage04_completion = false;
    bool has_stage05_completion = false;
    bool bonus_handoff_committed = false;
    bool stage04_handoff_committed = false;
    std::string required_handoff_target_id;  // the stage that must be entered next, or empty
    std::string last_completed_stage_id;     // the stage whose completion arrived last, or empty
    int campaign_coin_count = 0;
    int campaign_lives = 0;  // 0 while no campaign is active
    bool extra_life_255_awarded = false;
    double campaign_elapsed_seconds = 0.0;  // sum over the stages completed, each counted once
    bool campaign_active = false;
    std::unique_ptr<CampaignRecordStore> campaign_record_store;  // made when the service starts

    // The switch was refused after the fade-out; emitted once the screen has faded back in.
    Signal<Error> scene_change_failed;
    // A stage's scene could not be opened, either when asked for (its scene, or a file the scene
    // names, is missing or unreadable) or when the switch was refused after the fade-out: the stage
    // id ("" for the landing screen) and the sentence, which is also logged as an error. The
    // landing screen names the stage; the headless driver stops with the sentence.
    Signal<std::string, std::string> stage_open_failed;

    // --- requests ---
    Error start_new_campaign(int starting_lives = DEFAULT_STARTING_LIVES);
    Error start_fresh_stage(std::string_view stage_id, int starting_lives = DEFAULT_STARTING_LIVES);
    // CONTINUE: from the bus (answer dropped) and from StageLifecycle directly.
    Error _on_continue_requested();
    void _on_restart_campaign_requested();
    // Replays answer why they were refused (the bus drops it): BUSY while busy or while a required
    // hand-off is pending; INVALID_PARAMETER for an id that is not one of the five stages, or for a
    // stage whose entry is not open in this campaign (its acknowledgement would be refused and the
    // change would stay pending for ever).
    Error _on_replay_stage_requested(const std::string& stage_id);
    Error replay_stage02();
    Error replay_bonus_stage();
    Error replay_stage04();
    Error replay_stage05();

    // --- campaign state ---
    void begin_campaign(int starting_lives);
    int current_lives_or_default(int default_lives);
    void set_current_lives(int value);
    // True when this award gave the extra life.
    bool award_coins(int amount);
    int get_coin_count() const { return campaign_coin_count; }
    bool acknowledge_stage_entry(std::string_view stage_id);
    void acknowledge_bonus_stage_entry();
    void acknowledge_stage04_entry();
    // Only while no scene change is busy; also forgets the entry target.
    void clear_campaign_progress();

    // --- queries ---
    int stage02_entry_score() const;
    int bonus_entry_score() const;
    int stage04_entry_score() const;
    int stage05_entry_score() const;
    int campaign_score() const;
    bool is_required_handoff_pending() const;
    bool is_bonus_handoff_required() const;
    bool is_stage04_handoff_required() const;
    // A copy of the store's record; the store is made first if there is none.
    CampaignRecord get_campaign_record();
    // The stage catalog at STAGE_CATALOG_PATH, loaded once when the service starts (null until then,
    // or when it failed to load).
    const std::shared_ptr<const StageCatalog>& STAGE_CATALOG() const { return _stage_catalog; }

    // --- scene change ---
    // The request behind every start, continue, restart and replay. An empty target means the
    // landing screen. BUSY, INVALID_PARAMETER (empty path), FILE_NOT_FOUND (no loadable scene), or
    // OK, after which the fade starts at the end of the frame.
    Error _request_scene_change_for_entry(const std::string& scene_path, const std::string& target_stage_id);
    // The pending flag or the transition-active flag is set.
    bool is_scene_transition_busy() const { return _pending || _transition_active; }
    // Pending, and the change aims at this stage (already true while the old scene fades out).
    bool is_stage_entry_pending(std::string_view stage_id) const;
    // The fade overlay; null until the first accepted change.
    StageTransition* stage_transition() const { return _overlay; }
    // The sentence of the last stage that could not be opened ("" while none failed).
    const std::string& last_stage_open_failure() const { return _last_open_failure; }

    void on_ready() override;
    void on_exit() override;

private:
    // The steps of one scene change.
    enum class TransitionStep { IDLE, STARTING, FADING_OUT, SWITCHING, FADING_IN, FADING_IN_AFTER_FAILURE };

    void _on_stage_completed(const std::string& stage_id, int score, double elapsed_seconds);
    // The packaged scene of one of the five stages; "" (after a contract check) when the catalog
    // has none.
    std::string _stage_scene_path(std::string_view stage_id) const;
    Error _change_to_stage(std::string_view stage_id);
    Error _required_change_to(std::string_view stage_id);
    bool _is_busy_or_handoff_pending() const {
        return is_scene_transition_busy() || is_required_handoff_pending();
    }
    bool _has_entry_flag(std::string_view stage_id) const;
    void _set_entry_flag(std::string_view stage_id);
    void _clear_progress();
    void _ensure_record_store();
    void _make_completion_id();
    void _submit_record(int score);
    StageBus* _bus() const;

    // Logs (once for the same sentence in a row), keeps and signals why the scene at path cannot be
    // opened for the stage (empty: the landing screen).
    void _report_open_failure(const std::string& stage_id, const std::string& path, Error error);
    void _ensure_overlay();
    void _begin_transition();
    void _on_faded_out();
    void _on_scene_switched();
    void _on_faded_in();

    std::shared_ptr<const StageCatalog> _stage_catalog;
    std::string _completion_id;
    std::set<std::string, std::less<>> _timed_stage_ids;

    bool _pending = false;
    bool _transition_active = false;
    std::string _entry_target;
    std::string _scene_path;
    Error _switch_error = Error::OK;
    TransitionStep _step = TransitionStep::IDLE;
    StageTransition* _overlay = nullptr;  // our child, never freed before us
    std::string _last_open_failure;
};

}  // namespace kel
