#pragma once
// StageHUD: the in-stage interface layer that all five stages share, drawn above the stage. It
// holds no game rules: the directors push every value in by direct calls. It shows
//  - the vitals plate (five health pips, a life token with its count),
//  - the economy plate (the campaign coin count and a records line),
//  - the status strip (the objective line, or in the lane stages the motor row: lane indicator,
//    progress bar and event legend),
//  - the boss bar (eight segments under a name line, or the name line alone),
//  - the alert slot and the developer's debug readout (F12, --show-debug-hud or the project key),
// and it owns three overlays (the story banner, the intro panel and the outcome panel); while one
// of them shows, everything else is hidden. Which elements a stage has comes from its HudProfile;
// where they stand is a pure function of the logical screen size and the safe insets.
//
// Scene: ui/stage_hud.scene.json, instanced as the node "HUD" of every stage scene with the
// stage's profile in the prop "hud_profile". The HUD finds its parts by fixed paths and fails its
// start when one is missing. Its frame update runs even while the game is held.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/math/vector2.h"
#include "engine/render/canvas_layer.h"
#include "ui/hud_profile.h"

namespace kel {

class Button;
class Control;
class FilledPolygon;
class InputEvent;
class Label;
class PlayerController;
class ProgressBar;
class StageBus;
class StageDefinition;
class Texture;
class TextureRect;

// The display's safe area seen from the logical screen, in logical pixels; all zero off mobile.
struct SafeInsets {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool operator==(const SafeInsets&) const = default;
};

class StageHUD : public CanvasLayer {
public:
    static constexpr int LAYER = 10;  // above the stage, under the touch controls and banners
    static constexpr const char* SCENE_PATH = "ui/stage_hud.scene.json";

    // --- layout constants ---
    static constexpr Vector2 VITALS_PLATE_SIZE{248, 56};
    static constexpr Vector2 ECONOMY_PLATE_SIZE{144, 42};
    static constexpr Vector2 SCORE_PLATE_SIZE = ECONOMY_PLATE_SIZE;
    static constexpr float STATUS_STRIP_HEIGHT = 30;
    static constexpr Vector2 BOSS_BAR_SIZE{220, 44};
    static constexpr Vector2 BOSS_LABEL_SIZE{360, 25};
    static constexpr Vector2 ALERT_SLOT_SIZE{280, 32};
    static constexpr float DEBUG_SLOT_HEIGHT = 24;
    static constexpr float TOP_RIGHT_CONTROL_RESERVE = 72;
    static constexpr float SAFE_EDGE_MARGIN = 8;
    static constexpr float SLOT_GAP = 8;
    static constexpr float BOSS_VITALS_GAP = 4;
    static constexpr float TOUCH_CONTROL_RESERVED_BOTTOM = 144;
    static constexpr Vector2 SETTINGS_BUTTON_OFFSET{12, 66};
    static constexpr Vector2 SETTINGS_BUTTON_SIZE{48, 48};
    static constexpr float SETTINGS_SLOT_RIGHT_GAP = 8;

    // --- element constants ---
    static constexpr int HEART_COUNT = 5;
    static constexpr int LIFE_TOKEN_COUNT = 3;
    static constexpr const char* HEART_FILLED = "filled";
    static constexpr const char* HEART_EMPTY = "empty";
    static constexpr const char* HEART_DAMAGE_FLASH = "damage_flash";
    static constexpr const char* HEART_RESPAWN_RESTORED = "respawn_restored";
    static constexpr const char* LIFE_AVAILABLE = "available";
    static constexpr const char* LIFE_LOST = "lost";
    static constexpr double HEART_EFFECT_SECONDS = 0.28;
    static constexpr int BOSS_SEGMENT_COUNT = 8;
    static constexpr int BOSS_SEGMENT_NOTCH_INDEX = 3;
    static constexpr Color BOSS_SEGMENT_FILLED_COLOR{0.96f, 0.84f, 0.48f, 1.0f};
    static constexpr Color BOSS_SEGMENT_DEPLETED_COLOR{0.105f, 0.145f, 0.115f, 1.0f};
    static constexpr const char* SPORE_VENT_WARNING_TEXT = "Spore vent warning";
    static constexpr double SPORE_VENT_WARNING_SECONDS = 0.8;
    static constexpr const char* SETTING_SHOW_DEBUG_HUD = "debug/phase02/show_hud";
    static constexpr const char* DEBUG_ARGUMENT = "--show-debug-hud";
    static constexpr double DEBUG_REFRESH_SECONDS = 0.1;
    static constexpr const char* START_OBJECTIVE = "REACH THE MIRE GATE";
    static constexpr const char* DEFAULT_BOSS_NAME = "BOGROOT MATRIARCH";
    static constexpr double OUTCOME_INPUT_GRACE_SECONDS = 0.35;
    // Outcome actions.
    static constexpr const char* ACTION_CONTINUE = "continue";
    static constexpr const char* ACTION_START_BONUS = "start_bonus";
    static constexpr const char* ACTION_RESTART = "restart";
    static constexpr const char* ACTION_RESTART_CAMPAIGN = "restart_campaign";
    static constexpr int RECORDS_FONT_SIZE = 11;
    static constexpr int RECORDS_MIN_FONT_SIZE = 7;

    // Packaged art.
    static constexpr const char* PIP_FILLED_TEXTURE = "assets/ui/motor/motor_integrity_filled.png";
    static constexpr const char* PIP_EMPTY_TEXTURE = "assets/ui/motor/motor_integrity_empty.png";
    static constexpr const char* PIP_DAMAGE_TEXTURE = "assets/ui/motor/motor_integrity_damage.png";
    static constexpr const char* PIP_RESTORED_TEXTURE = "assets/ui/motor/motor_integrity_restored.png";
    static constexpr const char* LIFE_AVAILABLE_TEXTURE = "assets/ui/motor/motor_life_available.png";
    static constexpr const char* LIFE_LOST_TEXTURE = "assets/ui/motor/motor_life_lost.png";
    static constexpr const char* COIN_SHEET = "assets/bonus/blackwater_bonus_run_01/token.png";
    static constexpr float COIN_CELL = 48;
    static constexpr const char* ACTION_THEME = "ui/swamp_action_theme.res.json";

    explicit StageHUD(std::string name = "HUD");
    ~StageHUD() override;

    // --- geometry: pure functions of the logical size and the insets ---
    static Rect2 compute_vitals_plate_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_economy_plate_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_score_plate_rect(Vector2 logical_size, const SafeInsets& insets) {
        return compute_economy_plate_rect(logical_size, insets);
    }
    static Rect2 compute_status_strip_rect(Vector2 logical_size, const SafeInsets& insets,
                                           bool reserve_left_settings_slot = false);
    static Rect2 compute_boss_bar_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_label_boss_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_alert_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_debug_readout_rect(Vector2 logical_size, const SafeInsets& insets,
                                            bool reserve_left_settings_slot = false);
    static Rect2 compute_top_right_reserve_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_touch_control_band_rect(Vector2 logical_size, const SafeInsets& insets);
    static Rect2 compute_settings_button_rect(const SafeInsets& insets);
    static Rect2 compute_safe_bounds(Vector2 logical_size, const SafeInsets& insets);
    // The insets of the display's safe area on a mobile device (zero elsewhere, or for an empty
    // logical size or window); never negative. The logical screen is taken to fill the window.
    static SafeInsets logical_safe_insets(Vector2 logical_size);

    // For the story presenter: the insets at a logical size.
    SafeInsets get_safe_area_insets_for_narrative(Vector2 logical_size) const;

    // --- configuration ---
    std::shared_ptr<const HudProfile> hud_profile;
    Handle<PlayerController> player;  // the hero for the debug readout, or none

    // --- profile and switches ---
    void apply_profile(std::shared_ptr<const HudProfile> profile);
    void configure_motor_mode(bool show_integrity, bool show_records, bool boss_enabled);

    // --- vitals and economy ---
    void update_vitals(int health, int max_health, int lives);
    void reset_vitals_for_restart();
    void settle_vitals_for_game_over();
    void update_economy(int coins, int run_points = -1, const std::string& best_text = "");
    void update_combat(int health, int max_health, int lives, int score, const std::string& objective);

    // --- status strip ---
    void set_objective(const std::string& text);
    void set_lane_indicator(int target_lane_index);
    void set_progress(double fraction);
    void set_event_legend(const std::string& text, Color color = Color::white());

    // --- boss bar and alerts ---
    void update_boss_health(int current, int maximum, const std::string& boss_name = DEFAULT_BOSS_NAME);
    void hide_boss_health();
    void present_alert(const std::string& text, double duration_seconds);
    void present_spore_vent_warning(double duration_seconds = SPORE_VENT_WARNING_SECONDS);
    void clear_hazard_warning();

    // --- intro panel and debug readout ---
    void set_intro_text(const std::string& text);
    void set_intro_visible(bool value);
    void set_debug_visible(bool value);
    bool is_debug_visible() const { return _debug_visible; }

    // --- outcome panel: the end-of-attempt overlay with one primary button ---
    using OutcomeCallback = std::function<void(const std::string& action)>;
    // Compact box; "CONTINUE" (exactly) gives CONTINUE / "continue", any other text RETRY / "restart".
    void show_outcome(const std::string& title, const std::string& action);
    void show_retry(const std::string& title = "", const std::string& detail = "");
    void show_game_over(const std::string& title = "GAME OVER", const std::string& detail = "");
    // CONTINUE with the action "start_bonus"; the score is not shown.
    void show_stage02_complete(int combined_score);
    void hide_outcome();
    // From now on the outcome action goes to callback instead of the bus, for as long as owner lives;
    // a null owner or an empty callback returns the HUD to the bus requests.
    void set_outcome_action_callback(Object* owner, OutcomeCallback callback);
    // What a press of the primary button does (a touch, a click, an activation or `restart`).
    void press_primary_outcome();
    const std::string& primary_action() const { return _primary_action; }
    double outcome_input_grace() const { return _outcome_input_grace; }
    bool is_outcome_visible() const;

    // --- state read by tests and tools ---
    const std::string& pip_state(int index) const { return _pip_states.at(size_t(index)); }
    const std::string& life_state(int index) const { return _life_states.at(size_t(index)); }
    int displayed_health() const { return _displayed_health; }
    int displayed_lives() const { return _displayed_lives; }
    bool is_restore_pending() const { return _pending_respawn_restore; }
    double heart_effect_remaining() const { return _heart_effect_remaining; }
    double hazard_warning_remaining() const { return _hazard_warning_remaining; }
    bool is_boss_requested() const { return _boss_requested_visible; }
    bool is_alert_requested() const { return _alert_requested_visible; }
    bool is_settings_open() const { return _settings_open; }
    int boss_repaint_count() const { return _boss_repaints; }
    // Whether the story banner, the intro panel or the outcome panel shows.
    bool is_overlay_visible() const;
    // A part by its path under the HUD ("CombatHUD/ScorePlate/Score"); null when absent.
    template <class T>
    T* part(std::string_view path) const {
        return node_at_as<T>(path);
    }

    bool set_prop(std::string_view name, const Value& value) override;
    void on_enter() override;
    void on_ready() override;
    void on_exit() override;
    void on_frame(double delta) override;
    void on_unhandled_input(InputEvent& event) override;

    // Re-applies the visibility rules (also run after every change that bears on them).
    void _apply_visibility();
    // Places every element for the current size and insets, then checks containment.
    void _apply_profile_layout();
    // Asserts that the placed elements keep inside the safe area and clear of the reserved areas.
    void _check_containment();

private:
    struct Parts;
    StageBus* _bus() const;
    Vector2 _logical_size() const;
    void _collect_parts();
    void _load_textures();
    void _connect();
    void _redraw_vitals();
    void _start_heart_effect(const std::string& state, int from, int to);
    void _end_heart_effect();
    void _repaint_boss_segments();
    void _refresh_debug();
    void _on_stage_ready();
    enum class OutcomeBox { COMPACT, WIDE };
    void _show_outcome_panel(const std::string& title, bool title_always, const std::string& detail,
                             const std::string& button, const std::string& action, OutcomeBox box);
    void _on_secondary_pressed();
    bool _started() const { return _ready && hud_profile != nullptr; }

    std::unique_ptr<Parts> _parts;
    bool _ready = false;

    std::shared_ptr<Texture> _pip_textures[4];
    std::shared_ptr<Texture> _life_textures[2];

    bool _debug_visible = false;
    double _tick = 0.0;
    int _displayed_health = -1;
    int _displayed_lives = -1;
    int _max_health = 5;
    std::string _heart_effect_state;  // empty: no effect
    std::vector<int> _heart_effect_indices;
    double _heart_effect_remaining = 0.0;
    bool _pending_respawn_restore = false;
    std::array<std::string, HEART_COUNT> _pip_states;
    std::array<std::string, LIFE_TOKEN_COUNT> _life_states;

    int _displayed_boss_health = -1;
    int _displayed_boss_maximum = -1;
    int _boss_repaints = 0;
    bool _records_visible = false;
    bool _integrity_visible = true;
    bool _boss_enabled = true;
    bool _boss_requested_visible = false;
    bool _alert_requested_visible = false;
    double _hazard_warning_remaining = 0.0;
    bool _settings_open = false;
    std::string _objective_text;
    std::string _records_text;
    // What the vitals and the economy plate show now, so an unchanged report costs nothing.
    bool _vitals_shown = false;
    bool _economy_shown = false;
    int _shown_coins = 0;
    int _shown_run_points = 0;
    std::string _shown_best;
    float _shown_records_x = 0.0f;
    bool _applying_visibility = false;

    std::string _primary_action = ACTION_RESTART;
    OutcomeCallback _outcome_action_callback;
    Handle<Object> _outcome_callback_owner;
    double _outcome_input_grace = 0.0;
};

}  // namespace kel
