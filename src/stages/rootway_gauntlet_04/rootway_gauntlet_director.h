#pragma once
// RootwayGauntletDirector: the lane gauntlet rootway_gauntlet_04 on the lane stage frame. Each frame
// it steps one gauntlet run model (with the warden combat layer unless motor_combat_enabled is off)
// and shows what the step did: the world scrolling by the presentation distance, the rider jumping,
// banking and recoiling, prizes, hazards with their tells and chevrons, the warden and the shots in
// flight, legends on the HUD, its own four sounds, and the lane signals on the bus. It owns every
// rule of the run's end around the model: a failed run costs one campaign life and offers a retry
// while lives remain; the completion waits for the warden's defeat and every shot to land.
//
// The presentation distance runs on at course speed while the warden holds the model's distance,
// so the world keeps streaming during the fight; it is set back to the model's distance only
// outside the fight.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/color.h"
#include "lanes/lane_gauntlet_run_model.h"
#include "lanes/bonus_record_store.h"
#include "stages/lane_stage_director.h"

namespace kel {

class AudioStreamPlayer;
class Button;
class Label;
class LaneGauntletCombatRunModel;
class LaneGauntletCourseDefinition;
class LaneRunHazardDefinition;
class Sprite2D;
class Texture;
class Tween;

class RootwayGauntletDirector : public LaneStageDirector {
public:
    static constexpr const char* STAGE_ID = "rootway_gauntlet_04";
    static constexpr double RIDER_X = 252.0;
    static constexpr double EVENT_FLASH_SECONDS = 1.05;
    static constexpr double RUNOUT_REVEAL_SECONDS = 0.35;
    static constexpr double TOKEN_FRAME_SIZE = 48.0;
    static constexpr double HURT_FLASH_SECONDS = 0.35;
    static constexpr double WARDEN_HIT_FLASH_SECONDS = 0.24;
    static constexpr double WARDEN_SCALE = 0.82;
    static constexpr const char* ART_FOLDER = "assets/stage04/rootway_gauntlet_04/";
    static constexpr const char* WARDEN_TEXTURE = "assets/stage04/rootway_gauntlet_04/rootway_warden.png";
    static constexpr const char* PLAYER_SHOT_TEXTURE = "assets/stage04/rootway_gauntlet_04/player_seed_bolt.png";
    static constexpr const char* WARDEN_SHOT_TEXTURE = "assets/stage04/rootway_gauntlet_04/warden_spore_shell.png";
    // The director's own sound players ("GauntletSFX_<id>" on the SFX bus), each a one-shot.
    struct Sound {
        const char* id;
        const char* path;
        double gain_db;
    };
    static constexpr Sound SOUNDS[] = {
        {"jump", "assets/audio/stage01/sfx_player_jump_takeoff.wav", -4.0},
        {"land", "assets/audio/stage01/sfx_player_land_swamp.wav", -5.0},
        {"hit", "assets/audio/sfx/sfx_player_hurt.wav", -1.5},
        {"clear", "assets/audio/sfx/sfx_wave_complete.wav", -3.0},
    };
    static constexpr Color IDLE_LEGEND_TINT{0.9f, 0.94f, 0.82f, 1.0f};
    static constexpr const char* DEFAULT_COURSE_PATH = "content/stage04/rootway_gauntlet_04.res.json";
    static constexpr const char* DEFAULT_DEFINITION_PATH = "content/stage04/rootway_gauntlet_04_stage_definition.res.json";

    explicit RootwayGauntletDirector(std::string name = "RootwayGauntletDirector");
    ~RootwayGauntletDirector() override;

    // --- configurable ---
    std::shared_ptr<const LaneGauntletCourseDefinition> course;
    bool motor_combat_enabled = true;

    // --- requests (refused on the frame's conditions and while a lifecycle blocker holds) ---
    bool request_jump();
    bool request_shoot();
    double combat_definition_activation_distance() const;

    // --- read-only state (tests, tools) ---
    const LaneGauntletRunModel* model() const { return _model.get(); }
    LaneGauntletRunModel* model() { return _model.get(); }
    const LaneGauntletCombatRunModel* combat_model() const { return _combat; }
    double presentation_distance() const { return _presentation_distance; }
    double event_flash() const { return _event_flash; }
    double hurt_flash() const { return _hurt_flash; }
    double warden_hit_flash() const { return _warden_hit_flash; }
    double runout_reveal() const { return _runout_reveal; }
    double bank_angle() const { return _bank_angle; }
    double shoot_recoil() const { return _shoot_recoil; }
    bool controls_enabled() const { return _controls_enabled; }
    bool failure_life_consumed() const { return _failure_life_consumed; }
    bool failure_retry_available() const { return _failure_retry_available; }
    Sprite2D* hazard_sprite(const std::string& hazard_id) const;
    Label* tell_label(const std::string& hazard_id) const;
    Label* tell_chevron(const std::string& hazard_id) const;
    Sprite2D* shot_sprite(const std::string& projectile_id) const;
    int shot_sprite_count() const;
    Sprite2D* warden() const;
    AudioStreamPlayer* sound_player(const std::string& id) const;
    Button* jump_button() const;
    Button* shoot_button() const;

    bool set_prop(std::string_view name, const Value& value) override;
    void on_ready() override;

protected:
    // --- the frame's hooks ---
    void _validate_course() override;
    const LaneCourse& _lane_course() const override;
    const std::vector<std::shared_ptr<const BonusTokenDefinition>>& _course_tokens() const override;
    void _create_run() override;
    void _restart_run() override;
    bool _run_step_lane(int direction) override;
    std::vector<std::shared_ptr<const BonusTokenDefinition>> _advance_run(double seconds) override;
    int _run_points() const override;
    double _run_elapsed() const override;
    bool _run_completed() const override;
    double _run_lane_y() const override;
    double _run_lane_position() const override;
    int _run_target_lane() const override;
    bool _rider_may_cruise() const override { return !_model || !_model->is_jumping(); }
    bool _run_is_token_collected(const std::string& token_id) const override;
    double _scroll_distance() const override;
    Dict _submit_run() override;
    int _entry_score(const CampaignFlow& flow) const override;
    void _emit_run_completed(StageBus& bus, const Dict& record, int total) override;
    void _report_prize(const BonusTokenDefinition& token) override;
    bool _prize_visible_at(double x) const override;
    void _refresh_hud() override;
    void _run_flash_timers(double delta) override;
    void _reset_flash_timers() override;
    void _on_hud_outcome_action(const std::string& action) override;
    void _run_step(double seconds) override;
    void _poll_stage_actions(const Input& input) override;
    void _build_stage_presentation() override;
    void _refresh_stage_visuals(double step) override;
    void _place_prizes() override;
    void _apply_input_gate() override;
    void _close_input() override;
    void _open_input() override;
    void _on_exit_ride_begun() override;
    void _on_restart() override;
    void _on_blockers_changed() override;

private:
    // Tests feed warden event records straight to the table.
    friend struct RootwayGauntletDirectorProbe;

    void _jump_effects();
    void _accept_hazard_event(const HazardOutcomeRecord& record);
    void _accept_shot_event(const WardenEventRecord& record);
    void _refresh_combat_visuals();
    void _refresh_projectiles();
    void _fail_run();
    void _set_legend(const std::string& text, Color tint, double hold);
    void _play_sound(const std::string& id);
    void _set_controls_enabled(bool on);
    void _show_controls(bool visible);
    bool _requests_open() const;
    // What the views read of the warden fight, straight from the model (all off with no fight).
    struct WardenState {
        bool started = false;
        bool active = false;
        bool defeated = false;
        int health = 0;
        int max_health = 0;
    };
    WardenState _warden() const;
    double _lane_y(int lane) const;

    std::unique_ptr<LaneGauntletRunModel> _model;
    LaneGauntletCombatRunModel* _combat = nullptr;  // _model when it is the combat layer
    BonusRecordStore _records;

    // What each frame shows of a hazard and a prize, resolved once when the course is built so the
    // frame update looks nothing up by name.
    struct HazardView {
        std::shared_ptr<const LaneRunHazardDefinition> hazard;
        double lane_y;
        double y_offset;  // the kind's, from the lane's y
        bool centred_over_length;
        Handle<Sprite2D> sprite;
        Handle<Label> tell;
        Handle<Label> chevron;
    };
    struct PrizeView {
        std::shared_ptr<const BonusTokenDefinition> token;
        double lane_y;
        Color tint;  // the tier's
        Handle<AnimatedSprite2D> sprite;
    };
    std::vector<HazardView> _hazard_views;
    std::vector<PrizeView> _prize_views;
    std::unordered_map<std::string, Handle<Sprite2D>> _hazard_sprites;
    std::unordered_map<std::string, Handle<Label>> _tell_labels;
    std::unordered_map<std::string, Handle<Label>> _tell_chevrons;
    std::map<std::string, Handle<Sprite2D>> _shot_sprites;
    std::map<std::string, Handle<AudioStreamPlayer>> _sounds;
    std::shared_ptr<Texture> _player_shot_texture;
    std::shared_ptr<Texture> _warden_shot_texture;

    double _event_flash = 0.0;
    double _hurt_flash = 0.0;
    double _warden_hit_flash = 0.0;
    double _runout_reveal = 0.0;
    double _shoot_recoil = 0.0;
    double _bank_angle = 0.0;
    double _previous_lane_position = LaneGauntletRunModel::DEFAULT_START_LANE;
    bool _controls_enabled = false;
    double _presentation_distance = 0.0;
    double _last_authoritative_distance = 0.0;
    bool _failure_life_consumed = false;
    bool _failure_retry_available = false;
    Handle<Tween> _shoot_pulse;
};

}  // namespace kel
