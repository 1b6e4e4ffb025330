/*
 * Turns each observed frame into table rows that keep the worst case seen. observe drops per-scene
 * state on a scene change, refreshes the tick, the control rectangles and the HUD rectangles, then
 * hands the scene to one of three observers chosen by its type. An observer turns sprites into
 * clipped screen boxes, scores them with _measure or _outside and folds the shares into rows
 * through _take. The order matters, because the helpers read _tick, _controls and _hud as members
 * that must already belong to this frame. print and rows_for read the rows collected so far and
 * change nothing.
 */
#include "visibility_review.h"

#include <algorithm>
#include <cmath>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/enemies/mud_spider.h"
#include "actors/player/player_controller.h"
#include "actors/stage_loader_base.h"
#include "content/enemy_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_definition.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite2d.h"
#include "engine/ui/control.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_gauntlet_run_model.h"
#include "lanes/lane_run_hazard_definition.h"
#include "stages/blackwater_bonus_run_01/bonus_lane_stage_director.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "stages/pit_hazard_cue.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "stages/stage_director.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "ui/mobile_controls.h"
#include "ui/touch_safe_zone.h"

namespace kel {

namespace {

Rect2 scaled_about_centre(const Rect2& r, double s) {
    const Vector2 size = r.size * float(s);
    return {r.center() - size * 0.5f, size};
}

// A pit marker's box over its gap: its rim ticks rise 27 px above the ground line and its water sinks
// 36 px below it.
constexpr float PIT_MARK_ABOVE = 27.0f;
constexpr float PIT_MARK_BELOW = 36.0f;
// Alpha from which a pixel counts as part of a silhouette.
constexpr uint32_t OPAQUE_ALPHA = 128;

}  // namespace

// Both the tree and its renderer are kept as references, so they have to outlive the review.
VisibilityReview::VisibilityReview(SceneTree& tree, std::string frames_dir)
    : _tree(tree), _renderer(tree.ext<Renderer>()), _frames_dir(std::move(frames_dir)) {}

// Finds a stage by name or appends it, so _stages stays in the order of first visit. The reference
// points into a vector and goes stale when another stage is appended; observe therefore fetches it
// once per frame, before the observers run.
VisibilityReview::Stage& VisibilityReview::_stage(const std::string& name) {
    for (Stage& s : _stages)
        if (s.name == name) return s;
    _stages.push_back(Stage{name, {}, {}});
    return _stages.back();
}

// Hands back a copy, and an empty list for a stage that was not observed.
std::vector<VisibilityReview::Row> VisibilityReview::rows_for(const std::string& stage) const {
    for (const Stage& s : _stages)
        if (s.name == stage) return s.rows;
    return {};
}

// Folds one moment into the row for its key. The first call fixes the row's subject, moment,
// against and presets; later calls change only the count, the tick and the shares. Example: with
// {0.9, 0.8, 0.7} stored and {0.95, 0.6, 0.75} arriving, per_preset_least gives {0.9, 0.6, 0.7}, a
// mix of two frames, while the other mode takes over {0.95, 0.6, 0.75} whole.
void VisibilityReview::_take(Stage& stage, const std::string& key, const std::string& subject,
                             const std::string& moment, const std::string& against, const Shares& shares,
                             bool presets, bool per_preset_least) {
    const auto found = stage.index.find(key);
    if (found == stage.index.end()) {
        stage.index[key] = stage.rows.size();
        stage.rows.push_back(Row{subject, moment, against, _tick, shares, presets, 1, key});
        return;
    }
    Row& row = stage.rows[found->second];
    // A row opened by _take_off_screen holds placeholder shares of 1.0 and a count of 0, so the
    // first real measurement replaces them instead of being compared with them.
    if (!row.measured) {
        row.measured = true;
        row.count = 1;
        row.shares = shares;
        row.tick = _tick;
        return;
    }
    ++row.count;
    if (per_preset_least) {
        // The tick follows the default preset alone. It has to be compared before the loop below
        // lowers the stored share, or the test could not succeed.
        if (shares[DEFAULT_PRESET] < row.shares[DEFAULT_PRESET]) row.tick = _tick;
        for (int p = 0; p < PRESETS; ++p) row.shares[size_t(p)] = std::min(row.shares[size_t(p)], shares[size_t(p)]);
    } else if (shares[DEFAULT_PRESET] < row.shares[DEFAULT_PRESET]) {
        // The comparison is strict, so on a tie the earliest moment keeps its tick.
        row.shares = shares;
        row.tick = _tick;
    }
}

// Counts the tell without touching shares or count. A new row is marked unmeasured so that _take
// can still fill it later; a row that already has measurements just gains the off_screen count
// that print appends.
void VisibilityReview::_take_off_screen(Stage& stage, const std::string& key, const std::string& subject) {
    if (stage.index.find(key) == stage.index.end()) {
        stage.index[key] = stage.rows.size();
        Row row{subject, "tell", "touch", _tick, {1.0, 1.0, 1.0}, _controls_have_presets, 0, key};
        row.measured = false;
        stage.rows.push_back(row);
    }
    ++stage.rows[stage.index[key]].off_screen;
}

double VisibilityReview::_outside(const Rect2& subject, const std::vector<Rect2>& exclusions) const {
    return TouchSafeZone::visible_ratio_outside_exclusions(subject, exclusions);
}

// Scores the same box against each preset's own rectangle list. Where the controls have no presets
// the three lists are equal, and so are the three shares.
VisibilityReview::Shares VisibilityReview::_measure(const Rect2& subject) const {
    Shares s{};
    for (int p = 0; p < PRESETS; ++p) s[size_t(p)] = _outside(subject, _controls[size_t(p)]);
    return s;
}

// Rebuilds the lists from nothing on each frame, since controls can be shown, hidden or moved.
// Once a MobileControls node is found the MotorControls buttons are not looked at, even if that
// node is hidden; the lists then stay empty.
void VisibilityReview::_read_controls(Node& scene) {
    for (auto& c : _controls) c.clear();
    _controls_have_presets = true;
    if (auto* mc = scene.find_descendant<MobileControls>()) {
        if (!mc->visible_in_scene()) return;
        // Gives null for a missing or hidden node alike, because a control that is not drawn
        // covers nothing.
        auto shown = [&](const char* path) -> const Control* {
            const auto* c = mc->node_at_as<Control>(path);
            return c && c->visible_in_scene() ? c : nullptr;
        };
        if (const Control* stick = shown("SafeArea/BottomBar/LeftArea/MoveStick"))
            for (auto& c : _controls) c.push_back(stick->global_rect());
        // Rectangles and nodes are paired by index, jump first and attack second, so both arrays
        // must keep the same order. The node tells whether the button is shown, the rectangle
        // where it is.
        const std::array<Rect2, 2> right = mc->get_right_touch_control_rects();
        const std::array<const Control*, 2> right_nodes = {shown("SafeArea/BottomBar/RightArea/BtnJump"),
                                                           shown("SafeArea/BottomBar/RightArea/BtnAttack")};
        std::vector<Rect2> scaled_buttons;
        for (size_t i = 0; i < right.size(); ++i)
            if (right_nodes[i] && right[i].has_area()) scaled_buttons.push_back(right[i]);
        for (const char* path : {"SafeArea/BottomBar/LeftArea/BtnLeft", "SafeArea/BottomBar/LeftArea/BtnRight"})
            if (const Control* b = shown(path)) scaled_buttons.push_back(b->global_rect());
        // The factor is applied to the rectangles as they were read, so they give a preset's true
        // size only when read at scale 1.
        for (int p = 0; p < PRESETS; ++p)
            for (const Rect2& r : scaled_buttons)
                _controls[size_t(p)].push_back(scaled_about_centre(r, MobileControls::SCALE_PRESETS[size_t(p)]));
        return;
    }
    // The same rectangle goes into all three lists, and clearing the flag makes print show a
    // single value. The flag is cleared only when at least one of these buttons is visible.
    for (const char* path : {"MotorControls/JumpButton", "MotorControls/ShootButton"}) {
        const auto* b = scene.node_at_as<Control>(path);
        if (!b || !b->visible_in_scene()) continue;
        _controls_have_presets = false;
        for (auto& c : _controls) c.push_back(b->global_rect());
    }
}

// Re-read each frame, so a plate that is hidden at the moment, such as the boss bar, does not
// count as cover.
void VisibilityReview::_read_hud(Node& scene) {
    _hud.clear();
    for (const char* path : {"HUD/CombatHUD/VitalsPlate", "HUD/CombatHUD/ScorePlate", "HUD/CombatHUD/StatusStrip",
                             "HUD/CombatHUD/BossBar"}) {
        const auto* c = scene.node_at_as<Control>(path);
        if (c && c->visible_in_scene()) _hud.push_back(c->global_rect());
    }
}

// Scans the region for its opaque box, in pixels from the region's own top left corner. The result
// is cached under the atlas serial and the region's integer rectangle and survives scene changes,
// so it relies on a serial standing for unchanging pixels.
Rect2 VisibilityReview::_opaque_bounds(const AtlasRegion& region) const {
    const Rect2& r = region.region;
    const auto key = std::make_tuple(region.atlas->serial(), int(r.position.x), int(r.position.y), int(r.size.x),
                                     int(r.size.y));
    if (const auto hit = _opaque_cache.find(key); hit != _opaque_cache.end()) return hit->second;
    const Texture& t = *region.atlas;
    // The box starts inside out, and x1 still at -1 after the scan means that no opaque pixel was
    // found.
    int x0 = int(r.size.x), y0 = int(r.size.y), x1 = -1, y1 = -1;
    for (int y = 0; y < int(r.size.y); ++y)
        for (int x = 0; x < int(r.size.x); ++x) {
            const int tx = int(r.position.x) + x, ty = int(r.position.y) + y;
            // A region may reach past the edge of its atlas; pixels out there are skipped, as
            // transparent ones are.
            if (tx < 0 || ty < 0 || tx >= t.width() || ty >= t.height()) continue;
            if ((t.pixel_word(tx, ty) >> 24) < OPAQUE_ALPHA) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    // Both ends are inclusive, hence the + 1: opaque columns 3 to 10 are 8 pixels wide.
    const Rect2 bounds = x1 < 0 ? Rect2() : Rect2(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
    _opaque_cache[key] = bounds;
    return bounds;
}

// Transforms all four corners and takes their extremes, since a rotation or flip can make any
// corner the outermost. For a rotated item the box is larger than the shape: a 10 x 10 square
// turned by 45 degrees gives about 14.1 x 14.1.
std::optional<Rect2> VisibilityReview::_screen_box(const CanvasItem& item, const Rect2& local) const {
    if (!local.has_area()) return std::nullopt;
    const Transform2D t = _renderer.item_screen_transform(&item);
    const Vector2 corners[] = {t.xform(local.position), t.xform({local.right(), local.top()}),
                               t.xform({local.left(), local.bottom()}), t.xform(local.end())};
    Vector2 lo = corners[0], hi = corners[0];
    for (const Vector2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect2(lo, hi - lo);
}

// Yields nothing for a hidden item, one without a valid picture, a fully transparent frame, or an
// item that is neither kind of sprite. Callers treat that as nothing to measure, except _threat,
// which counts a tell without a silhouette as off screen.
std::optional<Rect2> VisibilityReview::_silhouette(const CanvasItem& item) const {
    if (!item.visible_in_scene()) return std::nullopt;
    AtlasRegion region;
    Rect2 picture;
    bool mirror = false;
    if (const auto* a = dynamic_cast<const AnimatedSprite2D*>(&item)) {
        const AtlasRegion* f = a->current_frame();
        if (!f || !f->is_valid()) return std::nullopt;
        region = *f;
        picture = Sprite2D::picture_rect(f->size(), a->centered(), a->offset());
        mirror = a->mirror_x();
    } else if (const auto* s = dynamic_cast<const Sprite2D*>(&item)) {
        if (!s->region().is_valid()) return std::nullopt;
        region = s->region();
        picture = s->draw_rect();
        mirror = s->mirror_x();
    } else {
        return std::nullopt;
    }
    Rect2 opaque = _opaque_bounds(region);
    if (!opaque.has_area()) return std::nullopt;
    // A mirrored sprite has its opaque box on the other side of the region: in a 64 px wide region
    // a box at x = 10, 20 px wide, moves to 64 - 10 - 20 = 34.
    if (mirror) opaque.position.x = region.region.size.x - opaque.position.x - opaque.size.x;
    // Region pixels are used directly as local units here; any scaling of the item comes in
    // through its screen transform.
    return _screen_box(item, Rect2(picture.position + opaque.position, opaque.size));
}

// Cuts the box to the logical screen, so a subject half outside is scored on its shown half. No
// overlap gives nullopt, which spares callers from scoring an empty box.
std::optional<Rect2> VisibilityReview::_on_screen(const Rect2& r) {
    const Rect2 screen(0, 0, float(Renderer::LOGICAL_WIDTH), float(Renderer::LOGICAL_HEIGHT));
    if (!screen.overlaps(r)) return std::nullopt;
    return screen.intersection(r);
}

bool VisibilityReview::_wholly_on_screen(const Rect2& r) {
    return Rect2(0, 0, float(Renderer::LOGICAL_WIDTH), float(Renderer::LOGICAL_HEIGHT)).encloses(r);
}

// The name is marked as taken before the picture is written, so a failed save is not tried again,
// and only successful ones are listed. _frame_taken is not cleared between scenes, which makes it
// once per run rather than once per stage.
void VisibilityReview::_save_frame(const std::string& name) {
    if (_frames_dir.empty() || _frame_taken[name]) return;
    _frame_taken[name] = true;
    _renderer.draw_frame();
    const std::string path = _frames_dir + "/" + name + ".png";
    if (_renderer.save_png(path)) _frames_written.push_back(path);
}

void VisibilityReview::observe(const std::string& scene_name, uint64_t scene_ticks) {
    Node* scene = _tree.current_scene();
    // The rfind call tests for the prefix "ui/". Leaving here keeps _scene_name and _tick as they
    // were, so a menu in between does not by itself reset the stage's state.
    if (!scene || scene_name.rfind("ui/", 0) == 0) return;
    // A tick count that runs backwards under the same name means that the stage was started
    // afresh. Object ids and numbering are forgotten, but the rows stay, so a new attempt's first
    // enemy of a kind is number 1 again and folds into the same row.
    if (scene_name != _scene_name || scene_ticks < _tick) {
        _seen.clear();
        _names.clear();
        _numbering.clear();
        _boss_lives = -1;
        _lost_boss_id = 0;
        _retry_frame_countdown = -1;
        _retry_ticks_left = 0;
        _gauntlet_frame_countdown = -1;
    }
    _scene_name = scene_name;
    _tick = scene_ticks;
    Stage& stage = _stage(scene_name);
    _read_controls(*scene);
    _read_hud(*scene);
    if (dynamic_cast<RootwayGauntletDirector*>(scene)) return _observe_gauntlet(*scene, stage);
    if (dynamic_cast<BonusLaneStageDirector*>(scene)) return _observe_bonus(*scene, stage);
    // A scene that matches none of the three types still has its stage entry, but without rows it
    // adds nothing to the table.
    if (dynamic_cast<StageLoaderBase*>(scene)) _observe_side(*scene, stage);
}

// Takes up to two moments of a threat under separate keys: "#tell" on the frame where the caller
// reports a tell starting, and "#screen" the first time its whole silhouette is on screen. An
// empty group_key means that the subject serves as the key.
void VisibilityReview::_threat(Stage& stage, const CanvasItem& item, ObjectId id, const std::string& subject,
                               const std::string& group_key, bool tell_started) {
    const std::optional<Rect2> sil = _silhouette(item);
    const std::string key = group_key.empty() ? subject : group_key;
    const bool presets = _controls_have_presets;
    if (tell_started) {
        // A tell that begins off screen is hidden by the screen's edge, not by a control: it is counted
        // apart.
        if (const std::optional<Rect2> shown = sil ? _on_screen(*sil) : std::nullopt)
            _take(stage, key + "#tell", subject, "tell", "touch", _measure(*shown), presets, false);
        else
            _take_off_screen(stage, key + "#tell", subject);
    }
    // Slot 0 is the same record in which the enemy and boss loops keep last_state. Each side uses
    // its own fields, and std::map references stay valid when entries are added.
    Seen& seen = _seen[{id, 0}];
    if (!seen.on_screen_done && sil && _wholly_on_screen(*sil)) {
        seen.on_screen_done = true;
        _take(stage, key + "#screen", subject, "first wholly on screen", "touch", _measure(*sil), presets, false);
    }
}

// The static cast relies on observe having matched the scene's type. The hero is measured first,
// then enemies, the boss with its attacks, pits and vents; without a StageDirector node nothing is
// taken.
void VisibilityReview::_observe_side(Node& scene, Stage& stage) {
    auto& loader = static_cast<StageLoaderBase&>(scene);
    PlayerController* hero = loader.get_player();
    auto* director = scene.node_at_as<StageDirector>("StageDirector");
    if (hero && hero->sprite && director) {
        if (const auto sil = _silhouette(*hero->sprite))
            if (const auto on = _on_screen(*sil)) {
                // The entry walk has a row of its own so that it cannot lower the share in play.
                // Frames with completion armed, a scripted exit or a life transition running go
                // into neither row.
                if (hero->is_scripted_entry_active())
                    _take(stage, "hero#entry", "hero", "least, scripted entry walk", "touch", _measure(*on), true, true);
                else if (director->run_state == StageDirector::RUN_PLAYING && !director->is_completion_armed() &&
                         !hero->is_scripted_exit_active() && director->life_transition_remaining() <= 0.0)
                    _take(stage, "hero#play", "hero", "least in play", "touch", _measure(*on), true, true);
            }
    }
    if (!director) return;

    for (EnemyActor* e : director->live_enemies()) {
        if (!e->sprite) continue;
        const ObjectId id = e->object_id();
        // An empty string marks an object not yet named. The name is given at first sight and kept
        // by object id, so the second enemy of a kind stays "kind 2" after the first one is gone.
        std::string& name = _names[id];
        if (name.empty()) {
            const std::string kind = e->definition ? e->definition->enemy_id : "enemy";
            name = strf("%s %d", kind.c_str(), ++_numbering[kind]);
        }
        Seen& seen = _seen[{id, 0}];
        // A tell lasts over several frames but is taken on the first one only. The old state must
        // be read before the next line overwrites it, or no start would be detected.
        const bool tell = e->state == EnemyActor::STATE_TELL && seen.last_state != EnemyActor::STATE_TELL;
        seen.last_state = e->state;
        _threat(stage, *e->sprite, id, name, "", tell);
        if (const auto* spider = dynamic_cast<const MudSpider*>(e))
            if (spider->mud_sink_depth_px >= 14.0 && spider->mud_sink_depth_px <= 22.0)
                _save_frame("stage05_half_sunk_spider");
    }

    if (auto* boss = scene.find_descendant<BogrootMatriarch>(); boss && boss->sprite) {
        const ObjectId id = boss->object_id();
        Seen& seen = _seen[{id, 0}];
        const bool telling = boss->state == BogrootMatriarch::STATE_ROOT_TELL ||
                             boss->state == BogrootMatriarch::STATE_MIRE_TELL;
        // The boss has two tell states, so the new state is compared with the last one: going
        // straight from one tell to the other counts as a second tell.
        const bool tell = telling && seen.last_state != boss->state;
        seen.last_state = boss->state;
        _threat(stage, *boss->sprite, id, "Bogroot Matriarch", "", tell);
        // The two waves use slots 1 and 2 of the boss's id and the mire mark slot 4, apart from
        // the boss's own slot 0. A launch is the frame where in_use turns true; if the wave is off
        // screen then, it is not taken later in its flight.
        for (int i = 0; i < 2; ++i) {
            const auto& wave = boss->root_wave_record(i);
            Seen& w = _seen[{id, i + 1}];
            if (wave.in_use && wave.node && !w.was_visible)
                if (const auto sil = _silhouette(*wave.node))
                    if (const auto on = _on_screen(*sil))
                        _take(stage, "root_wave", "root wave", "launch", "touch", _measure(*on), true, false);
            w.was_visible = wave.in_use;
        }
        const auto& mark = boss->mire_marker_record();
        Seen& m = _seen[{id, 4}];
        if (mark.in_use && mark.node && !m.was_visible)
            if (const auto sil = _silhouette(*mark.node))
                if (const auto on = _on_screen(*sil))
                    _take(stage, "mire_mark", "mire mark", "shown", "touch", _measure(*on), true, false);
        m.was_visible = mark.in_use;

        // The boss retry: a life lost while the fight runs, then a new boss with the hero on the boss
        // checkpoint.
        const bool fighting = boss->state != BogrootMatriarch::STATE_DORMANT &&
                              boss->state != BogrootMatriarch::STATE_DEFEAT;
        // While the boss fights, _boss_lives follows the director's lives. When they fall, say
        // from 3 to 2, the boss's id is remembered as the lost one, with 0 standing for none.
        if (fighting && _lost_boss_id == 0) {
            if (_boss_lives >= 0 && director->lives < _boss_lives) _lost_boss_id = id;
            else _boss_lives = director->lives;
        }
        // A boss with another id means that the fight was set up again. The countdown ends at 0,
        // not -1, so this fires once until observe resets the state; a restart of the whole scene
        // clears _lost_boss_id and does not count as a retry.
        if (_lost_boss_id != 0 && id != _lost_boss_id && _retry_frame_countdown < 0) {
            _retry_frame_countdown = 45;
            _retry_ticks_left = RETRY_WINDOW_TICKS;
        }
    }
    // The hero in the first seconds of the retried fight, once the camera has framed it.
    if (_retry_ticks_left > 0 && hero && hero->sprite) {
        // The window runs down even on frames where the hero has no silhouette or is off screen.
        --_retry_ticks_left;
        if (const auto sil = _silhouette(*hero->sprite))
            if (const auto on = _on_screen(*sil))
                _take(stage, "hero#retry", "hero", "least, first 3 s of the boss retry", "touch", _measure(*on), true,
                      true);
    }
    // -1 means not started and 0 means done. The first decrement comes in the frame that set the
    // counter, so a start of 45 saves the picture 44 frames later.
    if (_retry_frame_countdown > 0 && --_retry_frame_countdown == 0) _save_frame("stage02_boss_retry");
    // The mire's spider gauntlet a second after its walls rise, its three spiders out.
    if (dynamic_cast<const MireCrossingLoader*>(&loader) && loader.are_arena_planes_active()) {
        // Works like the retry countdown, but stands still while the arena planes are inactive and
        // does not start again after reaching 0.
        if (_gauntlet_frame_countdown < 0) _gauntlet_frame_countdown = 60;
        if (_gauntlet_frame_countdown > 0 && --_gauntlet_frame_countdown == 0) _save_frame("stage05_spider_gauntlet");
    }

    // Pit cues are looked for by type through the whole scene, so their place in the tree does not
    // matter.
    scene.walk([&](Node* node) {
        auto* cue = dynamic_cast<PitHazardCue*>(node);
        if (!cue || !cue->visible_in_scene()) return;
        const float half = float(cue->get_gap_width() * 0.5);
        // The cue's origin is taken as the middle of the gap on the ground line: a gap of 96 px
        // gives x from -48 to 48 and y from -27 to 36, a box of 96 x 63.
        const auto box = _screen_box(*cue, Rect2(-half, -PIT_MARK_ABOVE, 2.0f * half, PIT_MARK_ABOVE + PIT_MARK_BELOW));
        Seen& seen = _seen[{cue->object_id(), 0}];
        // A pit wider than the screen cannot meet this test and gets no row.
        if (box && !seen.on_screen_done && _wholly_on_screen(*box)) {
            seen.on_screen_done = true;
            _take(stage, "pit " + cue->hazard_id(), "pit " + cue->hazard_id(), "first wholly on screen", "touch",
                  _measure(*box), true, false);
        }
    });

    if (auto* stage02 = dynamic_cast<Stage02Director*>(director);
        stage02 && loader.definition_res && loader.definition_res->stage02_hazards) {
        for (const auto& vent : loader.definition_res->stage02_hazards->vents) {
            if (!vent) continue;
            // A vent's sprite is found by the hazard id as node name; a vent without such a node
            // is skipped.
            auto* sprite = loader.node_at_as<CanvasItem>("StageRoot/HazardPresentationLayer/" + vent->hazard_id);
            if (!sprite) continue;
            Seen& seen = _seen[{sprite->object_id(), 5}];
            const std::string& state = stage02->vent_state(vent->hazard_id);
            // A vent the hero has left behind threatens it no more: its tells are not taken.
            const bool ahead = hero && float(vent->affect_rect.position.x + vent->affect_rect.size.x) >
                                           hero->get_body_rect().position.x;
            // Whether the vent is ahead counts only on the frame the tell starts. last_state is
            // updated either way, so a tell that began behind the hero is not picked up if the
            // hero turns back during it.
            const bool tell = state == SporeVentDefinition::STATE_TELL && seen.last_state != state && ahead;
            seen.last_state = state;
            // The row is named after the last two characters of the id, so ids need at least two
            // characters (substr throws on shorter ones), and vents that share an ending share a
            // row.
            _threat(stage, *sprite, sprite->object_id(), "spore vent " + vent->hazard_id.substr(vent->hazard_id.size() - 2),
                    "", tell);
        }
    }
}

void VisibilityReview::_observe_gauntlet(Node& scene, Stage& stage) {
    auto& d = static_cast<RootwayGauntletDirector&>(scene);
    const LaneGauntletRunModel* model = d.model();
    // _observe_rider_and_prizes stands first in the condition because it does the measuring;
    // behind another test, short-circuiting would skip it on most frames. The rest picks a rider
    // settled in lane 0 and above 85% of the jump's peak height.
    if (_observe_rider_and_prizes(d, stage) && model && d.course && model->target_lane_index() == 0 &&
        model->current_lane_position() < 0.05 && model->jump_height() > 0.85 * d.course->jump_peak_height)
        _save_frame("gauntlet_top_lane_jump");
    if (!d.course) return;
    std::map<std::string, const LaneRunHazardDefinition*> hazards;
    // Maps node names to definitions so that a layer child can be traced back to its kind and
    // lane. The raw pointers are used within this call only.
    for (const auto& h : d.course->hazards)
        if (h) hazards["Hazard_" + h->hazard_id] = h.get();
    if (Node* layer = d.node_at("HazardLayer"))
        for (const auto& child : layer->children()) {
            const auto found = hazards.find(child->name());
            auto* item = dynamic_cast<CanvasItem*>(child.get());
            if (found == hazards.end() || !item) continue;
            const LaneRunHazardDefinition& h = *found->second;
            // Hazards of one kind in one lane share a row, which keeps the worst of them, while
            // on_screen_done is still tracked for each node.
            const std::string group = strf("%s, lane %d", h.kind.c_str(), h.lane_index);
            Seen& seen = _seen[{item->object_id(), 0}];
            const auto sil = _silhouette(*item);
            if (!seen.on_screen_done && sil && _wholly_on_screen(*sil)) {
                seen.on_screen_done = true;
                _take(stage, group, group, "first wholly on screen", "touch", _measure(*sil), false, false);
                if (h.lane_index == 2 && model && model->distance() > 4000.0) _save_frame("gauntlet_hazard_entering");
            }
        }
    // No tell is reported for the warden, so it only gets the row for standing wholly on screen.
    if (Sprite2D* warden = d.warden()) _threat(stage, *warden, warden->object_id(), "warden", "", false);
    if (Node* shots = d.node_at("ProjectileLayer"))
        for (const auto& child : shots->children()) {
            auto* sprite = dynamic_cast<Sprite2D*>(child.get());
            if (!sprite) continue;
            // A shot starts when its sprite turns visible, so a sprite that is hidden and shown
            // again counts as a new shot. The texture path tells the warden's shots from other
            // sprites in the layer.
            Seen& seen = _seen[{sprite->object_id(), 0}];
            const bool shown = sprite->visible_in_scene();
            const bool warden_shot = sprite->texture() && sprite->texture()->path() ==
                                                              RootwayGauntletDirector::WARDEN_SHOT_TEXTURE;
            if (shown && !seen.was_visible && warden_shot)
                if (const auto sil = _silhouette(*sprite))
                    if (const auto on = _on_screen(*sil))
                        _take(stage, "warden shot", "warden shot", "first frame shown", "touch", _measure(*on), false,
                              false);
            seen.was_visible = shown;
        }
}

void VisibilityReview::_observe_bonus(Node& scene, Stage& stage) {
    // The returned flag is dropped, as no frame is saved in this stage.
    _observe_rider_and_prizes(static_cast<BonusLaneStageDirector&>(scene), stage);
}

bool VisibilityReview::_observe_rider_and_prizes(LaneStageDirector& d, Stage& stage) {
    bool rider_shown = false;
    // The entry and exit rides are left out, so they cannot lower the rider's least share in play.
    const bool in_play = d.is_running() && !d.is_entry_ride_active() && !d.is_exit_ride_active();
    if (AnimatedSprite2D* rider = d.rider(); rider && in_play)
        if (const auto sil = _silhouette(*rider))
            if (const auto on = _on_screen(*sil)) {
                rider_shown = true;
                _take(stage, "rider#play", "rider", "least in play", "touch", _measure(*on), false, true);
                // The HUD has no size presets, so one share fills all three places and the row is
                // marked as having none.
                const double hud = _outside(*on, _hud);
                _take(stage, "rider#hud", "rider", "least in play", "HUD", {hud, hud, hud}, false, true);
            }
    // Prizes are measured whether or not the rider is in play, and they all fold into one row. A
    // prize partly off screen is scored on its shown part.
    if (Node* tokens = d.node_at("TokenLayer"))
        for (const auto& child : tokens->children())
            if (auto* item = dynamic_cast<CanvasItem*>(child.get()))
                if (const auto sil = _silhouette(*item))
                    if (const auto on = _on_screen(*sil)) {
                        const double hud = _outside(*on, _hud);
                        _take(stage, "prize#hud", "prizes", "least", "HUD", {hud, hud, hud}, false, true);
                    }
    return rider_shown;
}
// Writes one Markdown line per row, stages in order of first visit and rows in order of first
// appearance.
void VisibilityReview::print(std::FILE* out) const {
    std::fprintf(out, "| stage | subject | moment | tick | against | small | default | large |\n");
    std::fprintf(out, "|---|---|---|---|---|---|---|---|\n");
    for (const Stage& s : _stages)
        for (const Row& r : s.rows) {
            // Moments that are separate events get the number taken, while the "least" rows,
            // sampled frame by frame, show none. Three measured tells and one off screen read
            // "tell (worst of 3); 1 more began off screen".
            std::string moment = r.moment;
            if (r.moment == "tell" || r.moment == "launch" || r.moment == "shown" || r.moment == "first frame shown" ||
                (r.count > 1 && r.moment == "first wholly on screen"))
                moment = strf("%s (worst of %d)", r.moment.c_str(), r.count);
            if (!r.measured) moment = strf("tell (all %d began off screen)", r.off_screen);
            else if (r.off_screen > 0) moment += strf("; %d more began off screen", r.off_screen);
            const auto share = [](double v) { return strf("%.2f", v); };
            // Without presets the value stands in the default column alone, with dashes on both
            // sides. An unmeasured row shows dashes in all three, which keeps its placeholder 1.0
            // from looking like full visibility.
            const bool presets = r.presets && r.measured;
            std::fprintf(out, "| %s | %s | %s | %llu | %s | %s | %s | %s |\n", s.name.c_str(), r.subject.c_str(),
                         moment.c_str(), static_cast<unsigned long long>(r.tick), r.against.c_str(),
                         presets ? share(r.shares[0]).c_str() : "–",
                         r.measured ? share(r.shares[DEFAULT_PRESET]).c_str() : "–",
                         presets ? share(r.shares[2]).c_str() : "–");
        }
}

}  // namespace kel
