#pragma once
// LaneStageDirector: the frame both lane stage directors share (the bonus token run and the lane
// gauntlet). It owns the start-up sequence, the frame update with its gates, the capped run step
// that pays coins before prizes are reported, lane input, the restart hold, the entry and exit
// rides (moved in the physics tick), the story requests at the start and the end of a run, the
// completion sequence, the holds on focus loss and application pause, and the presentation both
// stages use: background chunks, rider, prize sprites, pick-up bursts and four coin voices.
//
// Where the two stages differ the values come in a LaneStageValues; what a director does with its
// own run model goes through the virtual hooks below.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/node2d.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "lanes/lane_rules.h"

namespace kel {

class AnimatedSprite2D;
class AnimationSet;
class AudioStreamPlayer;
class BonusTokenDefinition;
class BonusTrackRenderer;
class CampaignFlow;
class Input;
class LaneCourse;
class LaneSwipeControls;
class MusicService;
class Sprite2D;
class StageBus;
class StageDefinition;
class StageHUD;
class StageLifecycle;

struct LaneStageValues {
    std::string stage_id;
    double rider_x = 196.0;
    Color background_tint{0.72f, 0.8f, 0.7f, 1.0f};
    double cruise_fps = 12.0;
    std::string prize_prefix = "Token_";
    std::string coin_voice_prefix = "CoinVoice";
    // configure_motor_mode(show_integrity, show_records, boss_enabled)
    bool show_integrity = false;
    bool show_records = true;
    bool boss_enabled = false;
    bool gauntlet_music = false;  // play_stage04_music instead of play_bonus_stage_music
    std::string entry_refused_sentence;
    std::string story_order_sentence;
};

class LaneStageDirector : public Node2D {
public:
    static constexpr int UP = -1;
    static constexpr int DOWN = 1;
    static constexpr double PIXELS_PER_DISTANCE = 0.5;
    static constexpr double BACKGROUND_SEGMENT_WIDTH = 640.0;
    static constexpr double BACKGROUND_LOOP_WIDTH = 4 * BACKGROUND_SEGMENT_WIDTH;
    static constexpr double BACKGROUND_SCALE = 0.4;
    static constexpr double BACKGROUND_PARALLAX = 0.075;
    static constexpr float BACKGROUND_Y = 188.0f;
    static constexpr int BACKGROUND_DRAW_ORDER = -100;
    static constexpr double INTRO_SECONDS = 0.0;
    static constexpr double ENTRY_TIMEOUT_SECONDS = 1.2;
    static constexpr double ENTRY_RIDER_START_X = -96.0;
    static constexpr double ENTRY_RIDER_SPEED = 480.0;
    static constexpr double EXIT_TIMEOUT_SECONDS = 1.2;
    static constexpr double EXIT_RIDER_END_MARGIN = 96.0;
    static constexpr double EXIT_RIDER_SPEED = 480.0;
    static constexpr double MAX_SIMULATION_STEP = lanes::MAX_RUN_STEP_SECONDS;
    static constexpr double RESTART_HOLD_SECONDS = 0.6;
    static constexpr double SCREEN_WIDTH = 640.0;
    static constexpr double PRIZE_APPROACH_MARGIN = 64.0;
    static constexpr double COIN_VOICE_DB = -3.0;
    static constexpr int COIN_VOICE_COUNT = 4;
    static constexpr const char* FOCUS_BLOCKER = "focus";
    static constexpr const char* PAUSE_BLOCKER = "application_pause";

    static constexpr const char* RIDER_TEXTURE = "assets/bonus/blackwater_bonus_run_01/rider_rootboard.png";
    static constexpr const char* PRIZE_TEXTURE = "assets/bonus/blackwater_bonus_run_01/token.png";
    static constexpr const char* BURST_TEXTURE = "assets/bonus/blackwater_bonus_run_01/pickup_burst.png";
    static constexpr const char* COIN_SOUND = "assets/audio/bonus/sfx_bonus_token_collect.wav";

    // Tint and scale factor of a prize tier (bronze, silver, gold); white and 1.0 for another.
    static Color prize_tier_color(const std::string& tier);
    static double prize_tier_scale(const std::string& tier);

    LaneStageDirector(LaneStageValues values, std::string name);
    ~LaneStageDirector() override;

    std::shared_ptr<const StageDefinition> definition_res;

    bool request_lane_step(int direction);
    void restart_current_run();

    // Emitted when the entry ride ends, before the entry is acknowledged.
    Signal<bool> campaign_entry_finished;

    // --- read-only state (tests, tools) ---
    const LaneStageValues& values() const { return _values; }
    bool is_running() const { return _running; }
    bool is_completion_committed() const { return _completion_committed; }
    bool is_entry_ride_active() const { return _entry.active; }
    bool is_exit_ride_active() const { return _exit.active; }
    bool is_exit_ride_finished() const { return _exit.finished; }
    double intro_countdown() const { return _intro_countdown; }
    double restart_hold() const { return _restart_hold; }
    int completion_cycle() const { return _completion_cycle; }
    int coin_voice_cursor() const { return _coin_voice_cursor; }
    bool is_blocked() const { return !_blockers.empty(); }
    bool swipe_enabled() const { return _swipe_enabled; }
    bool swipe_visible() const { return _swipe_visible; }
    AnimatedSprite2D* rider() const;
    AnimatedSprite2D* prize_sprite(const std::string& token_id) const;
    AudioStreamPlayer* coin_voice(int index) const;
    Sprite2D* background_chunk(int index) const;
    StageLifecycle* lifecycle() const;
    StageHUD* hud() const;
    BonusTrackRenderer* track() const;
    // MotorControls/LaneSwipeControls, or null when the scene has none.
    LaneSwipeControls* swipe_zone() const;

    void on_ready() override;
    void on_frame(double delta) override;
    void on_tick(double dt) override;
    void on_notice(Notice n) override;
    // "definition_res" (StageDefinition), then Node2D's props.
    bool set_prop(std::string_view name, const Value& value) override;

protected:
    // --- what each director supplies ---
    // Present and valid course (a hard failure otherwise).
    virtual void _validate_course() = 0;
    virtual const LaneCourse& _lane_course() const = 0;
    virtual const std::vector<std::shared_ptr<const BonusTokenDefinition>>& _course_tokens() const = 0;
    virtual void _create_run() = 0;
    virtual void _restart_run() = 0;
    virtual bool _run_step_lane(int direction) = 0;
    // Advances the run; the prizes taken, in course order.
    virtual std::vector<std::shared_ptr<const BonusTokenDefinition>> _advance_run(double seconds) = 0;
    virtual int _run_points() const = 0;
    virtual double _run_elapsed() const = 0;
    virtual bool _run_completed() const = 0;
    virtual double _run_lane_y() const = 0;
    virtual double _run_lane_position() const = 0;
    // Whether the rider may settle back into "cruise" (the gauntlet keeps a bank through a jump).
    virtual bool _rider_may_cruise() const { return true; }
    virtual int _run_target_lane() const = 0;
    virtual bool _run_is_token_collected(const std::string& token_id) const = 0;
    // The scroll distance of the background, the track and the prizes.
    virtual double _scroll_distance() const = 0;
    // Submits the completed run to the record store; the merged record.
    virtual Dict _submit_run() = 0;
    virtual int _entry_score(const CampaignFlow& flow) const = 0;
    virtual void _emit_run_completed(StageBus& bus, const Dict& record, int total) = 0;
    // One prize taken this step (after the coins were paid).
    virtual void _report_prize(const BonusTokenDefinition& token) = 0;
    // Whether a prize sprite at screen x shows (it is positioned and scaled either way).
    virtual bool _prize_visible_at(double x) const = 0;
    virtual void _refresh_hud() = 0;
    virtual void _run_flash_timers(double /*delta*/) {}
    virtual void _reset_flash_timers() {}
    // The outcome panel's action, handed over by the HUD.
    virtual void _on_hud_outcome_action(const std::string& action) = 0;

    // --- where a director adds to the frame (the gauntlet: jump and shoot, its controls gate,
    // its hazards, warden and shots) ---
    // The frame's run step: coins paid, prizes reported, view and HUD refreshed, completion.
    virtual void _run_step(double seconds);
    // After the lane keys of a frame update.
    virtual void _poll_stage_actions(const Input& /*input*/) {}
    // At the end of the start-up presentation (after the coin voices).
    virtual void _build_stage_presentation() {}
    // At the end of every view refresh; step is the time the view moves by (0 when it only redraws).
    virtual void _refresh_stage_visuals(double /*step*/) {}
    virtual void _place_prizes();
    // The swipe rule: enabled while running, after the intro, unblocked and before the exit ride.
    virtual void _apply_input_gate();
    virtual void _close_input();
    // When the intro finishes.
    virtual void _open_input() { _apply_input_gate(); }
    virtual void _on_exit_ride_begun() {}
    // Inside restart_current_run, before the view and HUD refresh and the intro's finish.
    virtual void _on_restart() {}
    // After a lifecycle blocker was added or removed.
    virtual void _on_blockers_changed() {}

    // --- the frame's services for the directors ---
    void _hide_prize(const std::string& token_id);
    // A pick-up burst at a point in BurstLayer; it frees itself at the end of the frame its
    // animation ends in.
    void _spawn_burst(Vector2 position);
    // The voice at the cursor, cut and started from the beginning.
    void _play_coin();
    void _request_story(int index);
    void _show_completion_fallback();
    void _refresh_view(double step = 0.0);
    // The completion sequence (once per run).
    void _complete();
    // Pays run points into the campaign coins (nothing for 0).
    void _pay_coins(int points);
    // The run stops (the gauntlet's failure); the frame update does nothing from now on.
    void _stop_running() { _running = false; }
    // The swipe zone's state, applied to the zone at once.
    void _set_swipe_enabled_flag(bool on) {
        _swipe_enabled = on;
        _apply_swipe_zone();
    }
    void _set_swipe_visible_flag(bool on) {
        _swipe_visible = on;
        _apply_swipe_zone();
    }
    // A prize's scale at screen x: it grows as it nears the rider.
    double prize_scale_at(double x, const std::string& tier) const;
    StageBus* _bus() const;
    CampaignFlow* _flow() const;
    MusicService* _music() const;
    int _burst_count() const;

private:
    struct EntryRide {
        bool active = false;
        double elapsed = 0.0;
        double nominal = 0.0;
        double x = 0.0;
        double speed = ENTRY_RIDER_SPEED;
    };
    struct ExitRide {
        bool active = false;
        bool finished = false;
        double elapsed = 0.0;
        double x = 0.0;
        double target_x = 0.0;
        double speed = EXIT_RIDER_SPEED;
    };

    void _build_presentation();
    void _begin_entry_ride();
    void _advance_entry_ride(double dt);
    void _finish_entry_ride(bool timed_out);
    void _begin_exit_ride();
    void _advance_exit_ride(double dt);
    void _finish_exit_ride();
    void _finish_intro();
    void _add_blocker(const char* key);
    void _remove_blocker(const char* key);
    void _apply_swipe_zone();
    void _set_rider_animation(const char* name);

    LaneStageValues _values;
    bool _running = true;
    bool _completion_committed = false;
    // Story events told this run: one past the highest index requested since the last story reset.
    int _story_told = 0;
    double _intro_countdown = INTRO_SECONDS;
    std::set<std::string> _blockers;
    double _restart_hold = 0.0;
    int _completion_cycle = 0;
    int _coin_voice_cursor = 0;
    bool _swipe_enabled = false;
    bool _swipe_visible = true;
    EntryRide _entry;
    ExitRide _exit;
    bool _exit_began = false;  // the view draws the rider at the exit ride's x from its start on

    Handle<StageLifecycle> _lifecycle;
    Handle<AnimatedSprite2D> _rider;
    std::vector<Handle<Sprite2D>> _background;
    std::unordered_map<std::string, Handle<AnimatedSprite2D>> _prizes;
    std::vector<Handle<AudioStreamPlayer>> _coin_voices;
    std::vector<Handle<AnimatedSprite2D>> _bursts;
    int _burst_serial = 0;
    std::shared_ptr<AnimationSet> _rider_animations;
    std::shared_ptr<AnimationSet> _prize_animations;
    std::shared_ptr<AnimationSet> _burst_animations;
};

}  // namespace kel
