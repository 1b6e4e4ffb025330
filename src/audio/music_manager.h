/*
 * Declares the node that turns requests from game code into changes of stream, playback mode and
 * gain. The main player holds whatever the mode names; the pressure and transition players serve
 * stage 02, made on demand by _prewarm_stage02() and given up by _release_stage02(). Crossfade,
 * ramp and duck are small records, each moved on by its own step function from a frame's seconds.
 * The crossfade and the duck store a gain and then call _apply_main_volume(), while the ramp
 * writes the pressure player's level itself. Cancel running changes before reusing a player, since
 * the records and the players must agree.
 */
#pragma once
// MusicManager: the global service (named "MusicManager") that owns all music, on the bus "Music".
//
// One playback mode at a time says what the main player holds: the traverse loop from start-up and
// for stages 01 and 05, the lane loop when a lane director asks, the stage-02 traversal with its
// pressure layer beside it, the boss loop and the victory reprise, the achievement fanfare, the
// stage-01 coda. Every fade, ramp and the phase duck is linear in dB and stepped once per frame.
// Focus loss and the application pause are counted apart as lifecycle blockers; while any is held
// the bus sits at -60 dB, the players are paused and timed changes stand still.
#include <memory>
#include <set>
#include <string>

#include "core/music_service.h"
#include "engine/core/node.h"

namespace kel {

class AudioStream;
class AudioStreamPlayer;
class StageBus;
class StageDefinition;

class MusicManager : public Node, public MusicService {
public:
    static constexpr const char* MUSIC_BUS = "Music";
    static constexpr double DEFAULT_VOLUME_DB = -8.0;
    static constexpr double MIN_VOLUME_DB = -40.0;
    static constexpr double MAX_VOLUME_DB = 0.0;
    // The finite floor for fades: a change that is linear in dB needs a number to start from or
    // end at, and true silence would be minus infinity.
    static constexpr double SILENCE_VOLUME_DB = -60.0;
    static constexpr int64_t LOOP_BEGIN_FRAMES = 0;
    static constexpr int64_t LOOP_END_FRAMES = 480000;
    // Traversal and pressure have to share this loop end. They are only lined up when they start,
    // so with different lengths they would drift apart at the first wrap.
    static constexpr int64_t STAGE02_LOOP_END_FRAMES = 1440000;
    static constexpr int64_t BONUS_LOOP_END_FRAMES = 2304000;

    static constexpr const char* TRAVERSE_STREAM_PATH = "assets/audio/music/traverse_base_loop.wav";
    static constexpr const char* BONUS_STREAM_PATH = "assets/audio/bonus/music_blackwater_bonus_loop.wav";
    static constexpr const char* STAGE02_TRAVERSAL_STREAM_PATH = "assets/audio/stage02/music_stage02_traversal_loop.wav";
    static constexpr const char* STAGE02_PRESSURE_STREAM_PATH = "assets/audio/stage02/music_stage02_pressure_layer.wav";
    static constexpr const char* STAGE02_BOSS_STREAM_PATH = "assets/audio/stage02/music_bogroot_boss_loop.wav";
    static constexpr const char* STAGE02_VICTORY_STREAM_PATH = "assets/audio/stage02/music_stage02_victory_reprise.wav";
    static constexpr const char* ACHIEVEMENT_FANFARE_STREAM_PATH = "assets/audio/music/music_achievement_fanfare.wav";
    static constexpr const char* CODA_STREAM_PATH = "assets/audio/music/music_stage01_homeward_coda.wav";
    static constexpr const char* CODA_CUE_ID = "music_stage01_homeward_coda";
    // Every stream the service plays, with the frame it loops at (0: it plays once): a stream added
    // above joins this list, which the content check decodes against.
    struct StreamLoop {
        const char* path;
        int64_t loop_end_frames;
    };
    static constexpr StreamLoop STREAM_LOOPS[] = {
        {TRAVERSE_STREAM_PATH, LOOP_END_FRAMES},
        {BONUS_STREAM_PATH, BONUS_LOOP_END_FRAMES},
        {STAGE02_TRAVERSAL_STREAM_PATH, STAGE02_LOOP_END_FRAMES},
        {STAGE02_PRESSURE_STREAM_PATH, STAGE02_LOOP_END_FRAMES},
        {STAGE02_BOSS_STREAM_PATH, STAGE02_LOOP_END_FRAMES},
        {STAGE02_VICTORY_STREAM_PATH, 0},
        {ACHIEVEMENT_FANFARE_STREAM_PATH, 0},
        {CODA_STREAM_PATH, 0},
    };

    // Stage-02 timings (seconds) and levels (dB).
    static constexpr double STAGE02_PRESSURE_VOLUME_DB = -4.5;
    static constexpr double STAGE02_TRAVERSAL_TO_PRESSURE_SECONDS = 0.4;
    static constexpr double STAGE02_CLEAR_TO_TRAVERSAL_SECONDS = 0.5;
    static constexpr double STAGE02_STAGE_TO_BOSS_SECONDS = 0.75;
    static constexpr double STAGE02_BOSS_TO_VICTORY_SECONDS = 0.6;
    // Relative to the level of the moment, not an absolute level: the gain moves from 0 to -4 dB
    // and back to 0.
    static constexpr double STAGE02_PHASE_SHIFT_DUCK_DB = -4.0;
    static constexpr double STAGE02_PHASE_SHIFT_DUCK_SECONDS = 1.2;
    // Attack and release lie inside the 1.2 s of the whole duck, which leaves 1.2 - 0.05 - 0.15 =
    // 1.0 s at full depth. Lengthening either one shortens the hold, not the duck.
    static constexpr double STAGE02_PHASE_SHIFT_DUCK_ATTACK_SECONDS = 0.05;
    static constexpr double STAGE02_PHASE_SHIFT_DUCK_RELEASE_SECONDS = 0.15;
    static constexpr double ACHIEVEMENT_FANFARE_MAX_SECONDS = 4.2;

    // Playback modes.
    static constexpr const char* MODE_TRAVERSE = "traverse";
    static constexpr const char* MODE_STAGE02_TRAVERSAL = "stage02_traversal";
    static constexpr const char* MODE_STAGE02_BOSS = "stage02_boss";
    static constexpr const char* MODE_STAGE02_VICTORY = "stage02_victory";
    static constexpr const char* MODE_STAGE02_VICTORY_FINISHED = "stage02_victory_finished";
    static constexpr const char* MODE_BLACKWATER_BONUS = "blackwater_bonus";
    static constexpr const char* MODE_ROOTWAY_GAUNTLET = "rootway_gauntlet";
    static constexpr const char* MODE_ACHIEVEMENT_FANFARE = "achievement_fanfare";
    static constexpr const char* MODE_CODA = "coda";
    static constexpr const char* MODE_OUTCOME_SILENT = "outcome_silent";
    static constexpr const char* MODE_SHUTDOWN = "shutdown";

    // Lifecycle blocker causes.
    static constexpr const char* CAUSE_FOCUS = "focus";
    static constexpr const char* CAUSE_APPLICATION_PAUSE = "application_pause";
    static constexpr const char* CAUSE_MANUAL = "manual";

    static constexpr const char* MAIN_PLAYER_NAME = "Phase02TraverseMusic";
    static constexpr const char* PRESSURE_PLAYER_NAME = "Stage02PressureLayer";
    static constexpr const char* TRANSITION_PLAYER_NAME = "Stage02MusicTransition";

    explicit MusicManager(std::string name = SERVICE_NAME);
    ~MusicManager() override;

    static MusicManager* find(const SceneTree& tree);

    // --- MusicService ---
    void toggle_muted() override;
    void set_muted(bool muted) override;
    void set_volume_db(double volume_db) override;
    bool is_muted() const override { return _muted; }
    double get_volume_db() const override { return _volume_db; }
    std::string get_playback_mode() const override { return _playback_mode; }
    void play_bonus_stage_music() override;
    void play_stage04_music() override;
    void reset_for_replay() override;

    void suspend_for_lifecycle(const std::string& cause = CAUSE_MANUAL);
    void resume_from_lifecycle(const std::string& cause = CAUSE_MANUAL);
    // True while at least one cause remains. The stage-02 starts ask this after they call play, so
    // that music begun during a hold is paused at once.
    bool is_held() const { return !_lifecycle_blockers.empty(); }

    // Bus handlers, callable directly.
    void request_achievement_fanfare(const std::string& stage_id, int completion_cycle_id);
    void request_stage01_completion_coda(const std::string& cue_id, const std::string& stream_path);
    // Ignored unless the boss loop is the current mode, and accepted once per engagement, so a
    // repeated phase notice cannot dip the music twice.
    void request_boss_phase_shift_duck();

    // --- inspection (tests, debug readouts) ---
    AudioStreamPlayer* main_player() const { return _player; }
    // Null until stage 02 has been prewarmed and again after its release, so callers must check
    // it; the same goes for the transition player.
    AudioStreamPlayer* pressure_player() const { return _pressure_player; }
    AudioStreamPlayer* transition_player() const { return _transition_player; }
    const std::string& active_stage_id() const { return _active_stage_id; }
    const std::string& stream_source_path() const { return _stream_source_path; }
    const std::string& deferred_destination() const { return _deferred_destination_music; }
    bool is_boss_mode() const { return _boss_mode; }
    // Looking at one stream is enough because _prewarm_stage02() keeps all four or clears all
    // four.
    bool has_stage02_streams() const { return bool(_stage02.traversal); }
    bool is_crossfading() const { return _crossfade.active; }
    bool is_ducking() const { return _duck.active; }
    // The gain of the incoming music: -60 dB as a crossfade begins, rising to 0 dB, and 0 dB when
    // none is running.
    double crossfade_gain_db() const { return _crossfade.gain_db; }
    double duck_gain_db() const { return _duck.gain_db; }
    double fanfare_elapsed() const { return _achievement_fanfare_elapsed; }

    void on_ready() override;
    void on_exit() override;
    void on_frame(double delta) override;
    void on_notice(Notice n) override;

private:
    struct Stage02Streams {
        std::shared_ptr<AudioStream> traversal, pressure, boss, victory;
    };
    // One crossfade. The incoming stream is already on the main player and the outgoing one on the
    // transition player, so the two levels are tracked apart.
    struct Crossfade {
        bool active = false;
        std::string name;
        double duration = 0.0;
        double elapsed = 0.0;
        // The level the outgoing stream had when the fade began; its fall is worked out from here
        // each frame, so rounding does not build up.
        double outgoing_db = 0.0;
        double gain_db = 0.0;
    };
    // One move of the pressure layer's level. Assigning {} drops it where it stands and leaves the
    // player's volume alone.
    struct Ramp {
        bool active = false;
        std::string name;
        double duration = 0.0;
        double elapsed = 0.0;
        // Read from the player when the ramp starts, so a ramp that replaces a half-finished one
        // goes on from the level being heard.
        double start_db = SILENCE_VOLUME_DB;
        double target_db = SILENCE_VOLUME_DB;
    };
    // The short dip under the boss loop at its phase change: a clock, the gain that follows from
    // it, and a latch that outlives the dip.
    struct Duck {
        bool active = false;
        double elapsed = 0.0;
        double gain_db = 0.0;
        // Stays set when the duck ends or is cancelled. A new boss request, a stage-02 start, a
        // replay and a release clear it.
        bool started_this_engagement = false;
    };

    StageBus* _bus() const;
    AudioStreamPlayer* _make_player(const char* name, double volume_db);
    // A fresh copy of the stream at path, looping to loop_end or not at all; null after reporting.
    std::shared_ptr<AudioStream> _stream_copy(const std::string& path, bool loop, int64_t loop_end = LOOP_END_FRAMES);
    void _immediate_start(std::shared_ptr<AudioStream> stream, const std::string& source_path, const char* mode);
    void _start_traverse();
    void _start_lane_music(const char* stage_id, const char* mode, const char* failure);
    void _apply_main_volume();
    void _hold_if_blocked();

    void _on_stage_ready(std::shared_ptr<const StageDefinition> definition);
    // What stage_ready does to the music, by stage id alone.
    void _route_stage_ready(const std::string& stage_id);
    void _on_stream_end();
    void _on_wave_state_changed(const std::string& state_name, int remaining);
    void _on_boss_music_pressure_requested(bool enabled);
    void _on_boss_defeated_music_requested();
    void _on_boss_phase_changed(int phase);

    // stage 02
    bool _prewarm_stage02();
    void _start_stage02();
    // Starts at once, without looking for a fanfare; _start_stage02() is the entry that gives way
    // to one.
    void _start_stage02_traversal();
    void _replay_stage02();
    void _release_stage02();
    void _start_pressure_ramp(const char* name, double target_db, double duration);
    // The stream is taken by value, so the crossfade holds its own share of it while players are
    // being emptied and refilled.
    void _start_crossfade(const char* name, std::shared_ptr<AudioStream> stream, const std::string& source_path,
                          const char* mode, double duration);
    void _cancel_crossfade();
    // Ends the dip but leaves its once-per-engagement latch alone; a caller that opens a new
    // engagement clears that itself.
    void _cancel_duck();
    void _silence_pressure_layer();
    void _step_crossfade(double delta);
    void _step_ramp(double delta);
    void _step_duck(double delta);

    // fanfare, deferral, coda
    void _defer(const std::string& destination);
    void _step_fanfare(double delta);
    void _end_fanfare();
    void _start_one_shot(std::shared_ptr<AudioStream> stream, const char* path, const char* mode);
    void _clear_fanfare_keys_and_coda();

    AudioStreamPlayer* _player = nullptr;
    // Not owned through a smart pointer: release hands the node to free_later() and nulls this at
    // once, so no later call reaches a node about to go.
    AudioStreamPlayer* _pressure_player = nullptr;
    AudioStreamPlayer* _transition_player = nullptr;
    // A std::string, so comparing it with a MODE_ constant compares text. Comparing two of those
    // constants with each other would compare pointers.
    std::string _playback_mode = MODE_TRAVERSE;
    // The first values of mode, stage and path describe the same music and have to be changed
    // together.
    std::string _active_stage_id = "swamp_walk_01";
    std::string _stream_source_path = TRAVERSE_STREAM_PATH;
    bool _loaded = false;
    double _volume_db = DEFAULT_VOLUME_DB;
    bool _muted = false;
    // A set, so a cause held twice is one entry. With focus and application_pause both in it,
    // erasing focus still leaves is_held() true.
    std::set<std::string> _lifecycle_blockers;
    bool _resume_playing = false;
    // Kept apart from the playback mode: it is set as soon as the boss music is asked for, even if
    // the streams then fail to load, and it keeps wave changes from starting pressure ramps.
    bool _boss_mode = false;
    // Once set, late boss requests and defeat notices are dropped instead of starting music again.
    bool _shut_down = false;

    Stage02Streams _stage02;
    Crossfade _crossfade;
    Ramp _ramp;
    Duck _duck;

    std::set<std::string> _achievement_cycle_keys;
    double _achievement_fanfare_elapsed = 0.0;
    // A mode name. Stage 02 leaves its traversal here when a fanfare is playing, rather than
    // cutting the fanfare off.
    std::string _deferred_destination_music;
    bool _coda_started_this_cycle = false;
};

}  // namespace kel
