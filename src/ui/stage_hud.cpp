/*
 * Turns the figures and requests that a stage's directors push into what the HUD scene shows:
 * health pips, life tokens, coins, the status strip, the boss bar, alerts and the outcome panel.
 * The update, set and present methods store what was asked for, and _apply_visibility then weighs
 * it against the profile, the runtime switches, the settings panel and any overlay. Start-up has a
 * fixed order: textures, parts, signals, profile, then starting figures. Each frame runs down the
 * timers for the pip effect, the alert and the outcome's input grace. A press on the outcome panel
 * goes to a registered callback whose owner is alive, or else to the stage bus.
 */
#include "ui/stage_hud.h"

#include <algorithm>

#include "actors/player/player_controller.h"
#include "actors/stage_loader_base.h"
#include "core/stage_bus.h"
#include "core/texture_cells.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/input/input_event.h"
#include "engine/os/os.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/filled_polygon.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "ui/stage_hud_parts.h"

namespace kel {

namespace {

// Segment shapes in the segment's own pixels (24 x 22, y down).
const std::vector<Vector2> SEGMENT_FILLED = {{0, 0}, {24, 0}, {24, 22}, {0, 22}};
// A depleted segment keeps the lower half, y 11 to 22, so a lost point differs from a held one in
// shape as well as in colour.
const std::vector<Vector2> SEGMENT_DEPLETED = {{0, 11}, {24, 11}, {24, 22}, {0, 22}};
// The notch is a dip 5 pixels deep between x 8 and x 16. It brings the outline to seven points
// against four, and the start-up check on the scene's own segments compares point counts in the
// same way.
const std::vector<Vector2> SEGMENT_FILLED_NOTCHED = {{0, 0}, {8, 0}, {12, 5}, {16, 0}, {24, 0}, {24, 22}, {0, 22}};
const std::vector<Vector2> SEGMENT_DEPLETED_NOTCHED = {{0, 11}, {8, 11},  {12, 16}, {16, 11},
                                                       {24, 11}, {24, 22}, {0, 22}};

// State names double as tooltip words, so underscores become spaces: "a_b" reads "a b". The
// argument is a copy, which leaves the stored state name unchanged.
std::string spaced(std::string s) {
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// A null control is skipped, so a part that start-up failed to find costs its own display and not
// the whole HUD.
void set_shown(Control* c, bool on) {
    if (c) c->set_visible(on);
}

}  // namespace

// Parts exists from construction with empty handles, so a setter called before on_ready finds no
// control and just stores its value.
StageHUD::StageHUD(std::string name) : CanvasLayer(std::move(name)), _parts(std::make_unique<Parts>()) {
    set_layer(LAYER);
    _pip_states.fill(HEART_FILLED);
    _life_states.fill(LIFE_AVAILABLE);
}

// Defined here, where Parts is a complete type, because the unique_ptr must be able to delete it.
StageHUD::~StageHUD() = default;

// A resource of another type is refused with false, while a value that is no resource at all goes
// on to the base class. The profile is just stored here; on_ready puts it into effect.
bool StageHUD::set_prop(std::string_view name, const Value& value) {
    if (name == "hud_profile" && value.kind() == Value::Kind::RESOURCE) {
        auto profile = std::dynamic_pointer_cast<const HudProfile>(value.as_resource());
        if (!profile) return false;
        hud_profile = std::move(profile);
        return true;
    }
    return CanvasLayer::set_prop(name, value);
}

// Null outside a tree, so each caller tests the result before using it.
StageBus* StageHUD::_bus() const { return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr; }

Vector2 StageHUD::_logical_size() const {
    if (!tree()) return {float(Gui::DEFAULT_SCREEN_WIDTH), float(Gui::DEFAULT_SCREEN_HEIGHT)};
    return tree()->ext<Gui>().screen_size();
}

SafeInsets StageHUD::get_safe_area_insets_for_narrative(Vector2 logical_size) const {
    return logical_safe_insets(logical_size);
}

// The settings panel is not counted as an overlay: it hides the strip, the alert and the boss bar,
// but vitals and coins stay on screen under it. That is why _settings_open is tracked separately.
bool StageHUD::is_overlay_visible() const {
    const Parts& p = *_parts;
    auto shows = [](const auto& h) { return h && h->is_visible(); };
    return shows(p.story) || shows(p.intro) || shows(p.outcome);
}

// --- start-up ---

void StageHUD::on_enter() {
    set_run_mode(RunMode::KEEPS_RUNNING);
}

// The order matters: _connect reads the handles that _collect_parts fills, and the first
// update_vitals draws with the textures loaded at the top.
void StageHUD::on_ready() {
    contract_check(hud_profile != nullptr, "StageHUD requires a typed HudProfile");
    _load_textures();
    _collect_parts();
    _connect();
    Parts& p = *_parts;
    if (auto theme = ResourceLoader::load_as<Theme>(ACTION_THEME)) {
        if (p.restart) p.restart->set_theme(theme);
        if (p.secondary) p.secondary->set_theme(theme);
    }
    if (p.coin_icon) p.coin_icon->set_tooltip("Campaign coins");
    // Must come before apply_profile, which otherwise stops after copying the switches. The draw
    // methods also copy this flag into _vitals_shown and _economy_shown, so nothing drawn earlier
    // counts as already on screen.
    _ready = true;
    if (hud_profile) apply_profile(hud_profile);
    // Either source is enough to turn the readout on: the saved setting or the command-line
    // argument.
    set_debug_visible(OS::get().config_bool(SETTING_SHOW_DEBUG_HUD, false) ||
                      OS::get().has_user_argument(DEBUG_ARGUMENT));
    _apply_profile_layout();

    // Starting figures, so that the pips, tokens and coin line agree with the HUD's own state
    // until the first report arrives.
    update_vitals(5, 5, 3);
    update_economy(0);
    set_objective(START_OBJECTIVE);
    clear_hazard_warning();
    hide_boss_health();
    hide_outcome();
    set_intro_visible(false);
    _apply_visibility();
    _check_containment();
}

// Dropping the shown flags makes the next report draw even when its figures equal the last ones;
// otherwise the early returns in update_vitals and update_economy would skip it.
void StageHUD::on_exit() {
    _ready = false;
    _vitals_shown = false;
    _economy_shown = false;
}

void StageHUD::_load_textures() {
    // The order is an index contract with _redraw_vitals: 0 filled, 1 empty, 2 damage, 3 restored,
    // and for lives 0 available, 1 lost.
    const char* pips[4] = {PIP_FILLED_TEXTURE, PIP_EMPTY_TEXTURE, PIP_DAMAGE_TEXTURE, PIP_RESTORED_TEXTURE};
    const char* lives[2] = {LIFE_AVAILABLE_TEXTURE, LIFE_LOST_TEXTURE};
    bool all = true;
    // The load stands left of the && so that it runs even after an earlier failure. With the
    // operands swapped, one missing texture would leave the later ones unloaded.
    for (int i = 0; i < 4; ++i) all = (_pip_textures[i] = Textures::load(pips[i])) && all;
    for (int i = 0; i < 2; ++i) all = (_life_textures[i] = Textures::load(lives[i])) && all;
    contract_check(all, "StageHUD vital textures must be available after import");
}

void StageHUD::_collect_parts() {
    Parts& p = *_parts;
    // Takes the part's type from the handle it fills, so a node of the wrong type counts as
    // missing. The handle is stored even when null, which is what the later null tests rely on.
    auto need = [this](auto& handle, const char* path) {
        using T = std::remove_pointer_t<decltype(handle.get())>;
        T* found = node_at_as<T>(path);
        contract_check(found != nullptr, strf("StageHUD requires its part %s", path));
        handle = found;
        return found;
    };
    need(p.combat, "CombatHUD");
    need(p.vitals_plate, "CombatHUD/VitalsPlate");
    Control* pips = need(p.pips_group, "CombatHUD/HealthPips");
    Control* lives = need(p.lives_group, "CombatHUD/LifeTokens");
    need(p.life_count, "CombatHUD/LifeTokens/LifeCount");
    need(p.score_plate, "CombatHUD/ScorePlate");
    need(p.coin_icon, "CombatHUD/ScorePlate/ScoreIcon");
    need(p.score, "CombatHUD/ScorePlate/Score");
    need(p.records, "CombatHUD/ScorePlate/Records");
    need(p.strip, "CombatHUD/StatusStrip");
    need(p.objective, "CombatHUD/StatusStrip/Objective");
    need(p.lane_indicator, "CombatHUD/StatusStrip/LaneIndicator");
    need(p.progress, "CombatHUD/StatusStrip/Progress");
    need(p.event_legend, "CombatHUD/StatusStrip/EventLegend");
    need(p.boss_bar, "CombatHUD/BossBar");
    Control* segments = need(p.boss_segments, "CombatHUD/BossBar/Segments");
    need(p.boss_label, "CombatHUD/BossBar/Label");
    need(p.alert, "CombatHUD/HazardWarning");
    need(p.alert_label, "CombatHUD/HazardWarning/Label");
    need(p.top_bar, "TopBar");
    need(p.state_label, "TopBar/StateLabel");
    need(p.story, "StoryPresenter");
    need(p.intro, "IntroPanel");
    need(p.intro_text, "IntroPanel/Text");
    need(p.outcome, "Outcome");
    need(p.panel, "Outcome/Panel");
    need(p.title, "Outcome/Panel/VBox/Title");
    need(p.hook, "Outcome/Panel/VBox/Hook");
    need(p.stats, "Outcome/Panel/VBox/Stats");
    need(p.restart, "Outcome/Panel/VBox/Restart");
    need(p.secondary, "Outcome/Panel/VBox/Secondary");

    // The lists are emptied before filling, so a second pass through start-up does not append the
    // same nodes twice. Child order decides which pip or token has which index.
    p.pips.clear();
    if (pips)
        for (TextureRect* t : pips->children_of_type<TextureRect>()) p.pips.emplace_back(t);
    contract_check(p.pips.size() == size_t(HEART_COUNT), "StageHUD requires exactly five health pip texture rects");
    p.tokens.clear();
    if (lives)
        for (TextureRect* t : lives->children_of_type<TextureRect>()) p.tokens.emplace_back(t);
    contract_check(p.tokens.size() == size_t(LIFE_TOKEN_COUNT),
                   "StageHUD requires exactly three life token texture rects");
    // One token stays visible as the icon beside the count; the others are hidden but still get
    // their texture and tooltip in _redraw_vitals.
    for (size_t i = 0; i < p.tokens.size(); ++i) set_shown(p.tokens[i].get(), i == 0);

    p.segments.clear();
    // Segments are looked up by number and not by child order, so index i is Segment i+1 when all
    // are present. A missing one is left out, and the size check below then fails as well.
    for (int n = 1; n <= BOSS_SEGMENT_COUNT; ++n) {
        auto* seg = segments ? segments->node_at_as<FilledPolygon>(strf("Segment%d", n)) : nullptr;
        if (!contract_check(seg != nullptr, strf("Boss HUD is missing health segment %d", n))) continue;
        p.segments.emplace_back(seg);
    }
    contract_check(p.segments.size() == size_t(BOSS_SEGMENT_COUNT),
                   "Boss HUD requires exactly eight discrete health segments");
    // The size test guards the two index accesses. Index 3 is Segment4, whose notched outline must
    // have more points than the plain Segment1.
    if (p.segments.size() == size_t(BOSS_SEGMENT_COUNT))
        contract_check(p.segments[3]->points().size() > p.segments[0]->points().size(),
                       "Boss HUD segment 4 must retain its shape notch");

    // The icon is the sheet's top-left cell, which the sheet must hold.
    auto sheet = load_cell_row(COIN_SHEET, {int(COIN_CELL), int(COIN_CELL)}, 1, CellFit::AT_LEAST,
                               "Campaign coin atlas must be imported");
    if (sheet && p.coin_icon) p.coin_icon->set_region(AtlasRegion(sheet, Rect2(0, 0, COIN_CELL, COIN_CELL)));
}

// Runs after _collect_parts, since it connects to the parts' own signals. Without a bus the panel,
// resize and button connections are still made.
void StageHUD::_connect() {
    Parts& p = *_parts;
    if (StageBus* bus = _bus()) {
        bus->stage_ready.connect(this, [this](const std::shared_ptr<const StageDefinition>&) { _on_stage_ready(); });
        bus->player_state_changed.connect(this, [this](const std::string&) { _refresh_debug(); });
        bus->player_facing_changed.connect(this, [this](bool) { _refresh_debug(); });
        bus->settings_visibility_changed.connect(this, [this](bool open) {
            _settings_open = open;
            _apply_visibility();
        });
    }
    if (tree()) tree()->ext<Gui>().screen_resized.connect(this, [this] { _apply_profile_layout(); });
    // These parts can be shown or hidden from outside _apply_visibility, the banner by its
    // presenter for example, and the other parts must then give way or return. The boss bar is
    // also switched by _apply_visibility itself; its guard flag absorbs that signal.
    for (Control* c : {static_cast<Control*>(p.story.get()), static_cast<Control*>(p.intro.get()),
                       static_cast<Control*>(p.outcome.get()), static_cast<Control*>(p.boss_bar.get())})
        if (c) c->visible_changed.connect(this, [this] { _apply_visibility(); });
    if (p.restart) p.restart->pressed.connect(this, [this] { press_primary_outcome(); });
    if (p.secondary) p.secondary->pressed.connect(this, [this] { _on_secondary_pressed(); });
}

void StageHUD::_on_stage_ready() {
    // The player is taken when the HUD's parent is a stage loader; under another parent the handle
    // keeps its value, and an empty one reads as dashes in the debug line.
    if (auto* loader = dynamic_cast<StageLoaderBase*>(parent())) player = loader->get_player();
    _refresh_debug();
}

// --- profile and switches ---

void StageHUD::apply_profile(std::shared_ptr<const HudProfile> profile) {
    if (!contract_check(profile != nullptr, "StageHUD cannot apply a null profile")) return;
    profile->validate();
    hud_profile = std::move(profile);
    // The three switches start from what the profile allows. configure_motor_mode can narrow them
    // afterwards, and applying a profile again discards that narrowing.
    _records_visible = hud_profile->records_visible;
    _integrity_visible = hud_profile->health_pips > 0;
    _boss_enabled = hud_profile->boss_bar_mode != HudProfile::BOSS_NONE;
    // Before start-up the stored profile and switches are enough, because on_ready calls this
    // method again once the parts exist.
    if (!_ready) return;
    Parts& p = *_parts;
    // What the new profile forbids is withdrawn, not merely hidden: a cleared alert or boss
    // request does not come back if a later profile allows it again.
    if (!hud_profile->narrative_enabled) set_shown(p.story.get(), false);
    if (!hud_profile->alert_enabled) clear_hazard_warning();
    if (!_boss_enabled) hide_boss_health();
    set_shown(p.boss_segments.get(), hud_profile->has_segmented_boss());
    _apply_visibility();
    _apply_profile_layout();
}

// Can switch features off but not beyond the profile: each request is combined with the profile's
// own setting. With health_pips at 0, show_integrity true still shows no pips. A profile that is
// not the motor row leaves everything as it was.
void StageHUD::configure_motor_mode(bool show_integrity, bool show_records, bool boss_enabled) {
    if (!contract_check(hud_profile && hud_profile->is_motor_row(),
                        "Motor runtime settings require the motor HUD profile"))
        return;
    _integrity_visible = show_integrity && hud_profile->health_pips > 0;
    _records_visible = show_records && hud_profile->records_visible;
    _boss_enabled = boss_enabled && hud_profile->boss_bar_mode != HudProfile::BOSS_NONE;
    if (!_boss_enabled) hide_boss_health();
    _apply_visibility();
    _apply_profile_layout();
}

// --- visibility ---

void StageHUD::_apply_visibility() {
    // Does nothing until the HUD has started, so setters may be called early; their stored
    // requests take effect on a later pass.
    if (!_started() || _applying_visibility) return;
    // Hiding the banner below re-enters through its visibility signal; one pass is enough.
    _applying_visibility = true;
    Parts& p = *_parts;
    const HudProfile& prof = *hud_profile;
    // No banner without the profile's narrative, nor over an outcome panel: the presenter shows its
    // banner again when the settings panel closes, whatever else shows meanwhile.
    if ((!prof.narrative_enabled || is_outcome_visible()) && p.story && p.story->is_visible())
        p.story->hide();
    // Read after the banner was hidden above, so a banner just turned away does not count as an
    // overlay and blank the HUD.
    const bool overlay = is_overlay_visible();
    const bool open = _settings_open;

    // The requested flags survive while something covers the HUD. An alert hidden by the settings
    // panel returns when the panel closes, provided its time has not run out meanwhile.
    const bool alert = _alert_requested_visible && prof.alert_enabled && !overlay && !open;
    const bool boss = _boss_requested_visible && _boss_enabled && !overlay && !open;
    const bool vitals = !overlay && (_integrity_visible || prof.lives_visible);
    const bool economy = !overlay && prof.coins_visible;
    // A segmented boss bar takes the strip's place, while an unsegmented one leaves the strip on
    // screen.
    const bool strip = !overlay && !open && prof.status_mode != HudProfile::STATUS_NONE &&
                       !(boss && prof.has_segmented_boss());
    const bool lane = strip && prof.is_motor_row();
    set_shown(p.alert.get(), alert);
    set_shown(p.boss_bar.get(), boss);
    set_shown(p.vitals_plate.get(), vitals);
    set_shown(p.pips_group.get(), vitals && _integrity_visible);
    set_shown(p.lives_group.get(), vitals && prof.lives_visible);
    set_shown(p.score_plate.get(), economy);
    set_shown(p.records.get(), economy && _records_visible && !_records_text.empty());
    set_shown(p.strip.get(), strip);
    set_shown(p.objective.get(),
              strip && prof.status_mode == HudProfile::STATUS_OBJECTIVE && !_objective_text.empty());
    set_shown(p.lane_indicator.get(), lane);
    set_shown(p.progress.get(), lane && prof.progress_visible);
    set_shown(p.event_legend.get(),
              lane && prof.event_legend_visible && p.event_legend && !p.event_legend->text().empty());
    // The debug bar yields to an alert as well as to overlays and settings, so it can be switched
    // on and still not be visible.
    set_shown(p.top_bar.get(), _debug_visible && prof.debug_readout_enabled && !overlay && !open && !alert);
    _applying_visibility = false;
}

// --- vitals ---

void StageHUD::update_vitals(int health, int max_health, int lives) {
    // Health is held to 0..HEART_COUNT, the maximum to at least 1, and lives have no upper bound.
    // A report of health 7 and lives -1 becomes 5 and 0.
    const int new_health = std::clamp(health, 0, HEART_COUNT);
    const int new_lives = std::max(0, lives);
    const int new_max = std::clamp(max_health, 1, HEART_COUNT);
    // Directors report every frame: the same figures would draw the same pips again.
    if (_vitals_shown && new_health == _displayed_health && new_lives == _displayed_lives && new_max == _max_health)
        return;
    _max_health = new_max;
    // A displayed health of -1 means there is no earlier figure to compare with, so the first
    // report after a reset plays no effect. Otherwise a gained life comes first and cancels any
    // effect. A drop from 5 to 3 flashes indices 3 and 4, and a refill from 0 to 5 after a lost
    // life marks indices 0 to 4 as restored.
    if (_displayed_health >= 0) {
        if (new_lives > _displayed_lives) {
            _pending_respawn_restore = false;
            _end_heart_effect();
        } else if (new_health < _displayed_health) {
            _start_heart_effect(HEART_DAMAGE_FLASH, new_health, _displayed_health);
        } else if (new_health > _displayed_health && _pending_respawn_restore) {
            _pending_respawn_restore = false;
            _start_heart_effect(HEART_RESPAWN_RESTORED, 0, new_health);
        }
        // Tested after the branches, so the report that takes a life just arms the restore effect;
        // it plays on a later report in which health rises.
        if (new_lives < _displayed_lives) _pending_respawn_restore = true;
    }
    _displayed_health = new_health;
    _displayed_lives = new_lives;
    _redraw_vitals();
}

// Marks the pips from "from" up to but not including "to". A new effect replaces a running one and
// starts the time afresh.
void StageHUD::_start_heart_effect(const std::string& state, int from, int to) {
    _heart_effect_state = state;
    _heart_effect_indices.clear();
    for (int i = from; i < to; ++i) _heart_effect_indices.push_back(i);
    _heart_effect_remaining = HEART_EFFECT_SECONDS;
}

void StageHUD::_end_heart_effect() {
    _heart_effect_state.clear();
    _heart_effect_indices.clear();
    _heart_effect_remaining = 0.0;
}

// Sets both figures to -1, which no clamped report can equal, so the next report is drawn in full
// and without a damage or restore effect. Nothing is redrawn until then.
void StageHUD::reset_vitals_for_restart() {
    _displayed_health = -1;
    _displayed_lives = -1;
    _pending_respawn_restore = false;
    _end_heart_effect();
}

// Ends the flash at once and redraws the last reported figures, so the pips do not stay in an
// effect state behind the game-over panel.
void StageHUD::settle_vitals_for_game_over() {
    _pending_respawn_restore = false;
    _end_heart_effect();
    _redraw_vitals();
}

void StageHUD::_redraw_vitals() {
    Parts& p = *_parts;
    // Health above the current maximum is not shown: health 5 with a maximum of 3 fills three
    // pips. After a reset the -1 fills none.
    const int shown = std::min(_displayed_health, _max_health);
    for (int i = 0; i < HEART_COUNT; ++i) {
        std::string state = i < shown ? HEART_FILLED : HEART_EMPTY;
        // A running effect overrides filled or empty for its own pips, and the redraw after it
        // ends brings the plain state back.
        if (!_heart_effect_state.empty() &&
            std::find(_heart_effect_indices.begin(), _heart_effect_indices.end(), i) != _heart_effect_indices.end())
            state = _heart_effect_state;
        _pip_states[size_t(i)] = state;
        if (size_t(i) >= p.pips.size()) continue;
        if (TextureRect* pip = p.pips[size_t(i)].get()) {
            const int tex = state == HEART_FILLED ? 0 : state == HEART_EMPTY ? 1 : state == HEART_DAMAGE_FLASH ? 2 : 3;
            pip->set_texture(_pip_textures[tex]);
            pip->set_tooltip(strf("Health %d: %s", i + 1, spaced(state).c_str()));
        }
    }
    // With two lives, tokens 0 and 1 are available and token 2 is lost. With five, all three are
    // available and the count label carries the real number.
    for (int i = 0; i < LIFE_TOKEN_COUNT; ++i) {
        const bool available = i < _displayed_lives;
        _life_states[size_t(i)] = available ? LIFE_AVAILABLE : LIFE_LOST;
        if (size_t(i) >= p.tokens.size()) continue;
        if (TextureRect* token = p.tokens[size_t(i)].get()) {
            token->set_texture(_life_textures[available ? 0 : 1]);
            token->set_tooltip(strf("Life %d: %s", i + 1, _life_states[size_t(i)].c_str()));
        }
    }
    if (Label* count = p.life_count.get()) {
        // The escaped bytes are the UTF-8 multiplication sign, so two lives read "×2". The clamp
        // keeps the reset value of -1 from showing.
        count->set_text(strf("\xC3\x97%d", std::max(0, _displayed_lives)));
        count->set_tooltip(strf("%d lives remaining", std::max(0, _displayed_lives)));
    }
    _vitals_shown = _ready;
}

// --- economy ---

void StageHUD::update_economy(int coins, int run_points, const std::string& best_text) {
    Parts& p = *_parts;
    Label* records = p.records.get();
    // The label's left edge is part of the comparison below, because moving it changes the room
    // for the line and so the font size that fits.
    const float records_x = records ? records->position().x : 0.0f;
    // The same figures would format, shape and fit the same lines again (directors report every frame).
    if (_economy_shown && coins == _shown_coins && run_points == _shown_run_points && best_text == _shown_best &&
        records_x == _shown_records_x) {
        _apply_visibility();
        return;
    }
    // Padded to five digits: 42 reads 00042, and a negative amount reads 00000. Larger numbers are
    // not cut.
    if (Label* score = p.score.get()) score->set_text(strf("%05d", std::max(0, coins)));
    std::string line;
    // Negative run points mean no run part. Run points 120 with the best text "BEST 300" give "RUN
    // 120 • BEST 300"; when one is absent the bullet is dropped too.
    if (run_points >= 0) line = strf("RUN %d", run_points);
    if (!best_text.empty()) line += (line.empty() ? "" : " \xE2\x80\xA2 ") + best_text;
    _records_text = line;
    if (records) {
        records->set_text(line);
        // The plate is narrow: the line steps its font down until it fits (a lane record with three
        // figures still reads at the smallest size).
        // A label grows to its text, so the room is what the plate leaves right of the line's start.
        const float room = ECONOMY_PLATE_SIZE.x - 4 - records->position().x;
        // Each new line starts from the full size, so a shorter text grows back after a long one.
        // The loop stops at the smallest size even if the line is still too wide.
        int size = RECORDS_FONT_SIZE;
        while (size > RECORDS_MIN_FONT_SIZE && measure_lines(line, size).x > room) --size;
        // The font goes first and the width second, because a label grows to its text and would
        // stretch to the old font's width.
        records->set_font_size(size);
        records->set_size({room, records->size().y});
    }
    _economy_shown = _ready;
    _shown_coins = coins;
    _shown_run_points = run_points;
    _shown_best = best_text;
    _shown_records_x = records_x;
    _apply_visibility();
}

// The score goes to the coin figure; run points and best text take update_economy's defaults.
void StageHUD::update_combat(int health, int max_health, int lives, int score, const std::string& objective) {
    update_vitals(health, max_health, lives);
    update_economy(score);
    set_objective(objective);
}

// --- status strip ---

void StageHUD::set_objective(const std::string& text) {
    // The text is stored in every status mode, but _apply_visibility shows it just in objective
    // mode and when it is not empty.
    _objective_text = text;
    if (Label* objective = _parts->objective.get()) objective->set_text(text);
    _apply_visibility();
}

// 0 is the top lane, 1 the middle and 2 the bottom. An index outside that range fails the contract
// and leaves the current glyph in place.
void StageHUD::set_lane_indicator(int target_lane_index) {
    if (!contract_check(target_lane_index >= 0 && target_lane_index <= 2, "Motor lane index must be 0, 1, or 2"))
        return;
    static const char* const GLYPHS[3] = {"\xE2\x96\xB2", "\xE2\x97\x8F", "\xE2\x96\xBC"};  // ▲ ● ▼
    if (Label* lane = _parts->lane_indicator.get()) lane->set_text(GLYPHS[target_lane_index]);
}

void StageHUD::set_progress(double fraction) {
    // The bar counts in percent: a fraction of 0.25 sets 25, and 1.4 is held to 100.
    if (ProgressBar* bar = _parts->progress.get()) bar->set_value(std::clamp(fraction, 0.0, 1.0) * 100.0);
}

void StageHUD::set_event_legend(const std::string& text, Color color) {
    if (Label* legend = _parts->event_legend.get()) {
        legend->set_text(text);
        legend->set_font_color(color);
    }
    // Must follow set_text, since the visibility pass reads the label itself to decide whether the
    // legend is empty.
    _apply_visibility();
}

// --- boss bar ---

void StageHUD::update_boss_health(int current, int maximum, const std::string& boss_name) {
    if (!hud_profile || !_boss_enabled || hud_profile->boss_bar_mode == HudProfile::BOSS_NONE) return;
    if (!contract_check(maximum > 0, "Boss HUD maximum must be positive")) return;
    const bool segmented = hud_profile->has_segmented_boss();
    // One segment stands for one health point, so a segmented bar refuses any other maximum; a
    // refused update leaves the bar as it was.
    if (segmented && !contract_check(maximum == BOSS_SEGMENT_COUNT,
                                     "Segmented boss HUD requires the authored eight-health contract"))
        return;
    const int value = std::clamp(current, 0, maximum);
    // Colours and outlines are rebuilt when a figure changes, while the name and the request to
    // show the bar are renewed on every accepted call.
    if (value != _displayed_boss_health || maximum != _displayed_boss_maximum) {
        _displayed_boss_health = value;
        _displayed_boss_maximum = maximum;
        if (segmented) _repaint_boss_segments();
    }
    Parts& p = *_parts;
    set_shown(p.boss_segments.get(), segmented);
    if (Label* label = p.boss_label.get()) label->set_text(strf("%s  %d / %d", boss_name.c_str(), value, maximum));
    _boss_requested_visible = true;
    _apply_visibility();
}

void StageHUD::_repaint_boss_segments() {
    ++_boss_repaints;
    Parts& p = *_parts;
    for (size_t i = 0; i < p.segments.size(); ++i) {
        FilledPolygon* seg = p.segments[i].get();
        if (!seg) continue;
        // Segments empty from the right: a value of 3 fills indices 0 to 2 and depletes the rest.
        // The notched segment keeps its notch in both states.
        const bool filled = int(i) < _displayed_boss_health;
        const bool notched = int(i) == BOSS_SEGMENT_NOTCH_INDEX;
        seg->set_color(filled ? BOSS_SEGMENT_FILLED_COLOR : BOSS_SEGMENT_DEPLETED_COLOR);
        seg->set_points(filled ? (notched ? SEGMENT_FILLED_NOTCHED : SEGMENT_FILLED)
                               : (notched ? SEGMENT_DEPLETED_NOTCHED : SEGMENT_DEPLETED));
    }
}

// Withdraws the request but keeps the last figures, so showing the boss again at the same health
// needs no repaint.
void StageHUD::hide_boss_health() {
    _boss_requested_visible = false;
    _apply_visibility();
}

// --- alerts ---

void StageHUD::present_alert(const std::string& text, double duration_seconds) {
    // A duration of zero or less is refused and a running alert goes on. An accepted call replaces
    // the running alert's text and time; alerts are not queued.
    if (!contract_check(duration_seconds > 0.0, "HUD alert duration must be positive")) return;
    if (!hud_profile || !hud_profile->alert_enabled) return;
    if (Label* label = _parts->alert_label.get()) label->set_text(text);
    _hazard_warning_remaining = duration_seconds;
    _alert_requested_visible = true;
    _apply_visibility();
}

void StageHUD::present_spore_vent_warning(double duration_seconds) {
    present_alert(SPORE_VENT_WARNING_TEXT, duration_seconds);
}

void StageHUD::clear_hazard_warning() {
    _hazard_warning_remaining = 0.0;
    _alert_requested_visible = false;
    _apply_visibility();
}

// --- intro panel and debug readout ---

void StageHUD::set_intro_text(const std::string& text) {
    if (Label* t = _parts->intro_text.get()) t->set_text(text);
}

// Needs no visibility pass of its own: the panel's visible_changed signal, connected in _connect,
// triggers one.
void StageHUD::set_intro_visible(bool value) { set_shown(_parts->intro.get(), value); }

void StageHUD::set_debug_visible(bool value) {
    _debug_visible = value;
    _apply_visibility();
    _refresh_debug();
}

void StageHUD::_refresh_debug() {
    if (!_debug_visible) return;
    Label* line = _parts->state_label.get();
    if (!line) return;
    // A hero that is being freed is treated like a missing one, so its state is not read during
    // teardown.
    const PlayerController* hero = player.get();
    if (hero && !hero->is_freeing())
        line->set_text(strf("STATE: %s  X: %d  FACING: %s", hero->get_state_name().c_str(), hero->get_integer_x(),
                            hero->get_facing_right() ? "right" : "left"));
    else
        line->set_text("STATE: --  X: --  FACING: --");
}

// --- frame and input ---

// --- outcome panel ---

bool StageHUD::is_outcome_visible() const { return _parts->outcome && _parts->outcome->is_visible(); }

// Any action other than exactly "CONTINUE" gives a RETRY button that asks for a restart.
void StageHUD::show_outcome(const std::string& title, const std::string& action) {
    const bool cont = action == "CONTINUE";
    _show_outcome_panel(title, false, "", cont ? "CONTINUE" : "RETRY", cont ? ACTION_CONTINUE : ACTION_RESTART,
                        OutcomeBox::COMPACT);
    if (Label* hook = _parts->hook.get()) hook->set_text("");
}

void StageHUD::show_retry(const std::string& title, const std::string& detail) {
    _show_outcome_panel(title, false, detail, "RETRY", ACTION_RESTART, OutcomeBox::COMPACT);
}

// Unlike the other outcomes, the title line stays visible even when its text is empty, and the
// button restarts the whole campaign.
void StageHUD::show_game_over(const std::string& title, const std::string& detail) {
    _show_outcome_panel(title, true, detail, "START FROM STAGE 1", ACTION_RESTART_CAMPAIGN, OutcomeBox::WIDE);
}

void StageHUD::show_stage02_complete(int /*combined_score*/) {
    show_outcome("", "CONTINUE");
    // Replaces the action that show_outcome has just set, so it has to come second. The button
    // still reads CONTINUE, but a callback receives the bonus action.
    _primary_action = ACTION_START_BONUS;
}

void StageHUD::_show_outcome_panel(const std::string& title, bool title_always, const std::string& detail,
                                   const std::string& button, const std::string& action, OutcomeBox box) {
    Parts& p = *_parts;
    set_shown(p.story.get(), false);  // the presenter's own state stays as it is
    if (Label* t = p.title.get()) {
        t->set_text(title);
        t->set_visible(title_always || !title.empty());
    }
    set_shown(p.hook.get(), false);
    if (Label* stats = p.stats.get()) {
        stats->set_text(detail);
        stats->set_visible(!detail.empty());
    }
    if (Button* restart = p.restart.get()) restart->set_text(button);
    _primary_action = action;
    set_shown(p.secondary.get(), false);

    // The box is centred on the screen; the title and stats lines sit above and below the compact
    // box, inside the wide one.
    Control* panel = p.panel.get();
    const bool wide = box == OutcomeBox::WIDE;
    // Half sizes around the centre: the wide box is 360 by 144 and the compact one 252 by 96. The
    // button rects are centred to match, with margins of 68 and 24 on either side. In the compact
    // box the title sits at y -36, above it, and the stats at y 102, below it.
    const Vector2 half = wide ? Vector2(180, 72) : Vector2(126, 48);
    if (panel) panel->set_offsets(-half.x, -half.y, half.x, half.y);
    const Vector2 size = half * 2.0f;
    if (Button* restart = p.restart.get()) restart->set_rect(wide ? Rect2(68, 70, 224, 56) : Rect2(24, 20, 204, 56));
    if (Label* t = p.title.get()) t->set_rect(wide ? Rect2(18, 12, 324, 38) : Rect2(0, -36, size.x, 30));
    if (Label* stats = p.stats.get()) stats->set_rect(wide ? Rect2(18, 48, 324, 20) : Rect2(0, size.y + 6, size.x, 20));

    set_shown(p.outcome.get(), true);
    // A restart key press within this time is ignored, so one meant for play does not dismiss a
    // panel that has just appeared.
    _outcome_input_grace = OUTCOME_INPUT_GRACE_SECONDS;
    // The panel may have been hidden again by the time the deferred call runs, hence the second
    // visibility test before focus is taken.
    defer([this] {
        Button* restart = _parts->restart.get();
        if (restart && is_outcome_visible()) restart->take_focus();
    });
}

void StageHUD::hide_outcome() {
    Parts& p = *_parts;
    set_shown(p.outcome.get(), false);
    // Focus is dropped just when this button holds it, so focus that has moved elsewhere is left
    // alone.
    if (Button* restart = p.restart.get(); restart && restart->has_focus()) restart->drop_focus();
    for (Label* line : {p.hook.get(), p.stats.get()})
        if (line) {
            line->set_text("");
            line->hide();
        }
    set_shown(p.title.get(), false);
    set_shown(p.secondary.get(), false);
}

// Owner and callback count as a pair: a null owner clears both, which is also how a callback is
// removed. press_primary_outcome checks that the owner is alive before each call.
void StageHUD::set_outcome_action_callback(Object* owner, OutcomeCallback callback) {
    _outcome_callback_owner = owner && callback ? Handle<Object>(owner) : Handle<Object>();
    _outcome_action_callback = owner ? std::move(callback) : OutcomeCallback();
}

void StageHUD::press_primary_outcome() {
    // A callback whose owner is gone counts as none: the request goes out on the bus.
    if (_outcome_action_callback && _outcome_callback_owner.alive()) {
        const std::string action = _primary_action;  // the callback may show another panel
        _outcome_action_callback(action);
        return;
    }
    StageBus* bus = _bus();
    if (!bus) return;
    // Both continue actions send the same bus request, so just a callback can tell the bonus start
    // from a plain continue. An action that matches none of the tests ends in a stage restart.
    if (_primary_action == ACTION_CONTINUE || _primary_action == ACTION_START_BONUS)
        bus->continue_requested.emit();
    else if (_primary_action == ACTION_RESTART_CAMPAIGN)
        bus->restart_campaign_requested.emit();
    else
        bus->restart_requested.emit();
}

// Goes straight to the bus, past any registered outcome callback.
void StageHUD::_on_secondary_pressed() {
    if (StageBus* bus = _bus()) bus->restart_campaign_requested.emit();
}

void StageHUD::on_frame(double delta) {
    count_down(_outcome_input_grace, delta);
    // The test for remaining time comes first so that a finished effect does not redraw the pips
    // on every later frame.
    if (_heart_effect_remaining > 0.0 && count_down(_heart_effect_remaining, delta)) {
        _end_heart_effect();
        _redraw_vitals();
    }
    if (_alert_requested_visible && count_down(_hazard_warning_remaining, delta)) clear_hazard_warning();
    if (_debug_visible) {
        // State and facing changes arrive by signal, but the X position does not, so the line is
        // also refreshed at a fixed interval while the readout is on.
        _tick += delta;
        if (time_reached(_tick, DEBUG_REFRESH_SECONDS)) {
            _tick = 0.0;
            _refresh_debug();
        }
    }
}

void StageHUD::on_unhandled_input(InputEvent& event) {
    if (event.is_key_press(Key::F12)) {
        set_debug_visible(!_debug_visible);
        event.consume();
        return;
    }
    // A restart press without a visible outcome, or during the grace time, is not consumed and
    // stays available to other handlers.
    if (event.is_press_of("restart") && is_outcome_visible() && _outcome_input_grace <= 0.0) {
        event.consume();
        press_primary_outcome();
    }
}

}  // namespace kel
