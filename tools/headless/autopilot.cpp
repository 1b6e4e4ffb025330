#include "autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/enemies/mud_spider.h"
#include "actors/player/player_controller.h"
#include "actors/stage_loader_base.h"
#include "content/directional_pit_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "core/campaign_flow.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "lanes/bonus_course_definition.h"
#include "lanes/bonus_run_model.h"
#include "lanes/bonus_token_definition.h"
#include "lanes/lane_gauntlet_combat_definition.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_run_hazard_definition.h"
#include "stages/blackwater_bonus_run_01/bonus_lane_stage_director.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "stages/stage_director.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "stages/stage_loader.h"
#include "ui/landing_screen.h"
#include "ui/lane_swipe_controls.h"

namespace kel {

// --- hands ---

void PilotHands::hold(std::string_view action, bool down) {
    const std::string a(action);
    if (down == (_held.count(a) > 0)) return;
    if (down) _held.insert(a);
    else _held.erase(a);
    _input.inject(a, down);
}

void PilotHands::tap(std::string_view action) {
    const std::string a(action);
    if (_held.count(a) || std::find(_tapped.begin(), _tapped.end(), a) != _tapped.end()) return;
    _input.inject(a, true);
    _tapped.push_back(a);
}

void PilotHands::touch(Vector2 point) {
    if (_touching || swiping()) return;
    _input.push_event(InputEvent::touch(0, true, point));
    _touching = true;
    _touch_point = point;
}

void PilotHands::swipe(Vector2 from, Vector2 to, int frames) {
    if (_touching || swiping()) return;
    _input.push_event(InputEvent::touch(0, true, from));
    _swipe_from = from;
    _swipe_to = to;
    _swipe_frames = std::max(1, frames);
    _swipe_frame = 0;
}

void PilotHands::release_everything() {
    for (const std::string& a : _held) _input.inject(a, false);
    _held.clear();
    begin_frame();
    if (swiping()) {
        _input.push_event(InputEvent::touch(0, false, _swipe_to));
        _swipe_frame = -1;
    }
}

void PilotHands::begin_frame() {
    for (const std::string& a : _tapped) _input.inject(a, false);
    _tapped.clear();
    if (_touching) {
        _input.push_event(InputEvent::touch(0, false, _touch_point));
        _touching = false;
    }
    if (swiping()) {
        ++_swipe_frame;
        const float t = std::min(1.0f, float(_swipe_frame) / float(_swipe_frames));
        const Vector2 at = _swipe_from + (_swipe_to - _swipe_from) * t;
        if (_swipe_frame <= _swipe_frames) {
            _input.push_event(InputEvent::drag(0, at));
        } else {
            _input.push_event(InputEvent::touch(0, false, _swipe_to));
            _swipe_frame = -1;
        }
    }
}

// --- policies ---

namespace {

// The landing screen: PLAY once it has the focus, on the first visit only; back from the
// campaign it just shows the record.
// With a stage to start at, it taps that stage's button instead.
class LandingPolicy : public ScenePolicy {
public:
    LandingPolicy(bool first_visit, std::string start_at) : _first_visit(first_visit), _start_at(std::move(start_at)) {}
    void step(Node& scene, PilotHands& hands, uint64_t) override {
        auto& landing = static_cast<LandingScreen&>(scene);
        if (!_first_visit || _pressed || landing.is_start_pending()) return;
        Button* play = landing.play_button();
        if (!play || !play->has_focus() || play->is_disabled()) return;
        _pressed = true;
        if (_start_at.empty()) {
            hands.tap("ui_accept");
        } else if (Button* stage = landing.stage_button(_start_at)) {
            hands.touch(stage->global_rect().center());
        }
    }

private:
    bool _first_visit;
    std::string _start_at;
    bool _pressed = false;
};

template <class T>
T* find_descendant(Node& node) {
    for (const auto& child : node.children()) {
        if (auto* t = dynamic_cast<T*>(child.get())) return t;
        if (T* t = find_descendant<T>(*child)) return t;
    }
    return nullptr;
}

// A press of attack starts a blow now: the hero stands, runs, ducks or lands, and is not hurt.
bool ready_to_strike(const PlayerController& hero) {
    const std::string& s = hero.get_state_name();
    return s == PlayerController::STATE_IDLE || s == PlayerController::STATE_RUN || s == PlayerController::STATE_DUCK ||
           s == PlayerController::STATE_LANDING;
}

// Stages 01, 02 and 05 seen the same way: the hero walks right, jumps the gaps in the ground and the
// obstacles ahead, and fights what comes within reach, facing it first. While the stage is not in
// play (its entry, its exit, a life's respawn) the hands are still.
class SideScrollPolicy : public ScenePolicy {
public:
    // The reach of the hero's jab in front of its root, and the lowest point of its band above the
    // root (the packaged jab and duck jab shapes).
    static constexpr float JAB_NEAR = 16.0f;
    static constexpr float JAB_FAR = 64.0f;
    static constexpr float JAB_BAND_BOTTOM = 50.0f;
    static constexpr float REACH = 62.0f;
    // A jump starts this far (root x) before a gap or an obstacle's near edge.
    static constexpr float JUMP_LEAD_MIN = 48.0f;
    static constexpr float JUMP_LEAD_MAX = 80.0f;

    void step(Node& scene, PilotHands& hands, uint64_t scene_ticks) override {
        auto& loader = static_cast<StageLoaderBase&>(scene);
        PlayerController* hero = loader.get_player();
        auto* director = scene.node_at_as<StageDirector>("StageDirector");
        if (!_hazards_read) _read_hazards(loader);
        if (!hero || !director || director->run_state != StageDirector::RUN_PLAYING || director->is_completion_armed()) {
            hands.hold("move_right", false);
            hands.hold("move_left", false);
            hands.hold("duck", false);
            return;
        }
        const float x = hero->position().x;
        // The boss appears with its fight; look for it now and then.
        if (!_boss.get() && scene_ticks % 30 == 0) _boss = find_descendant<BogrootMatriarch>(scene);
        const BogrootMatriarch* boss = _boss.get();
        if (boss && boss->state != BogrootMatriarch::STATE_DORMANT && boss->state != BogrootMatriarch::STATE_DEFEAT) {
            _fight_boss(*boss, *hero, hands);
            return;
        }
        const EnemyActor* target = nullptr;
        float best = 1e9f;
        for (EnemyActor* e : director->live_enemies()) {
            if (e->state == EnemyActor::STATE_DEFEAT || e->health <= 0) continue;
            const float d = std::abs(e->position().x - x);
            if (d < best) best = d, target = e;
        }
        bool right = true;
        bool walk = true;
        bool duck = false;
        const auto* mire = dynamic_cast<const MireCrossingLoader*>(&loader);
        const bool on_mud = mire && mire->surface_at_x(double(x)) == "mud";
        if (target && dynamic_cast<const MudSpider*>(target)) {
            // A spider is shoved, not struck: walk (or hop) into it, toward where it stands.
            right = target->position().x >= x;
        } else if (target) {
            // The jab reaches JAB_NEAR..JAB_FAR in front of the root, at chest height; a body whose
            // hurt rectangle lies below that band takes the duck jab.
            const Rect2 hurt = target->get_hurt_rect();
            right = hurt.center().x >= x;
            const float near_edge = right ? hurt.position.x - x : x - hurt.end().x;
            const float far_edge = right ? hurt.end().x - x : x - hurt.position.x;
            const bool low = hurt.position.y > hero->position().y - JAB_BAND_BOTTOM;
            if (near_edge < JAB_FAR - 6.0f && far_edge > JAB_NEAR + 4.0f) {
                walk = false;
                duck = low;
                if (hero->get_facing_right() != right) {
                    // Turn to face it with one tick of input toward it.
                    hands.hold("duck", false);
                    hands.hold(right ? "move_right" : "move_left", true);
                    hands.hold(right ? "move_left" : "move_right", false);
                    return;
                }
                if (ready_to_strike(*hero)) hands.tap("attack");
            } else if (far_edge <= JAB_NEAR + 4.0f) {
                // Too close to land a blow: step back from it.
                right = !right;
            }
        }
        // A spore vent ahead that is not at rest: wait short of it until it is dormant again (its
        // tell lasts longer than the walk across it).
        if (walk && right && _vent_ahead_unsafe(*director, x)) walk = false;
        hands.hold("duck", duck);
        hands.hold("move_right", walk && right);
        hands.hold("move_left", walk && !right);
        // Mud swallows a hero who stands on it: hop on as soon as a foot touches it.
        if (on_mud && hero->floor_contact()) hands.tap("jump");
        if (walk && right && hero->floor_contact()) {
            for (const auto& [a, b] : _hazards)
                if (x <= a - JUMP_LEAD_MIN && x >= a - JUMP_LEAD_MAX) hands.tap("jump");
        }
    }

private:
    // The boss: stand off while it attacks, jump its root waves, step out from under the mire mark,
    // and strike the core while it is exposed.
    void _fight_boss(const BogrootMatriarch& boss, const PlayerController& hero, PilotHands& hands) {
        hands.hold("duck", false);
        const float x = hero.position().x;
        const float bx = boss.position().x;
        const bool boss_right = bx >= x;
        float goal = boss_right ? bx - STAND_OFF : bx + STAND_OFF;
        bool strike = false;
        if (boss.is_core_exposed()) {
            const Rect2 core = boss.get_exposed_core_rect();
            const float cx = core.center().x;
            goal = cx >= x ? core.position.x - REACH + 30.0f : core.end().x + REACH - 30.0f;
            strike = std::abs(goal - x) < 24.0f || (cx >= x ? x >= goal : x <= goal);
        }
        // Root waves coming at the hero: run at them and jump, so a pair passes under one jump.
        bool wave_near = false, waves_out = false;
        for (int i = 0; i < 2; ++i) {
            const auto& w = boss.root_wave_record(i);
            if (!w.in_use || !w.damage_enabled || w.damage_consumed) continue;
            const float ahead = (x - w.root.x) * (w.direction >= 0.0f ? 1.0f : -1.0f);
            if (ahead <= -WAVE_HALF_WIDTH) continue;  // gone by
            waves_out = true;
            if (ahead < WAVE_JUMP_DISTANCE) wave_near = true;
        }
        if (waves_out && !strike) goal = bx;
        if (wave_near && hero.floor_contact()) hands.tap("jump");
        // The mire drop, from its tell to its impact: stay clear of its mark.
        const bool mire = boss.state == BogrootMatriarch::STATE_MIRE_TELL ||
                          boss.state == BogrootMatriarch::STATE_MIRE_DROP || boss.current_mire_effect();
        if (mire) {
            const float mx = float(boss.mire_target_x());
            const float side = boss_right ? -1.0f : 1.0f;  // away from the boss
            if (std::abs(goal - mx) < MIRE_CLEARANCE || std::abs(x - mx) < MIRE_CLEARANCE ||
                (goal - mx) * (x - mx) < 0.0f)
                goal = mx + side * MIRE_CLEARANCE;
            strike = strike && std::abs(x - mx) >= MIRE_CLEARANCE;
        }
        if (strike) {
            hands.hold("move_right", false);
            hands.hold("move_left", false);
            if (hero.get_facing_right() != boss_right) {
                hands.hold(boss_right ? "move_right" : "move_left", true);
                return;
            }
            if (ready_to_strike(hero)) hands.tap("attack");
            return;
        }
        const float dx = goal - x;
        hands.hold("move_right", dx > 8.0f);
        hands.hold("move_left", dx < -8.0f);
    }

    bool _vent_ahead_unsafe(const StageDirector& director, float x) const {
        const auto* stage02 = dynamic_cast<const Stage02Director*>(&director);
        for (const SporeVentDefinition* vent : _vents) {
            const float front = x + float(StageDirector::PLAYER_BODY_HALF_WIDTH);
            const float gap = vent->affect_rect.position.x - front;
            if (gap < 0.0f || gap > VENT_WAIT_DISTANCE) continue;
            if (stage02 && stage02->vent_state(vent->hazard_id) != SporeVentDefinition::STATE_DORMANT) return true;
        }
        return false;
    }

    // A vent that is not at rest holds the hero this far short of it.
    static constexpr float VENT_WAIT_DISTANCE = 200.0f;
    // The boss fight: where the hero waits, how far it keeps from the mire mark, and how near a
    // root wave (28 px half width, against the hero's 22) comes before the jump.
    static constexpr float STAND_OFF = 300.0f;
    static constexpr float MIRE_CLEARANCE = 96.0f;
    static constexpr float WAVE_HALF_WIDTH = 50.0f;
    static constexpr float WAVE_JUMP_DISTANCE = 96.0f;

    // The stretches to jump over: every obstacle's collision width and every gap between ground spans.
    void _read_hazards(StageLoaderBase& loader) {
        _hazards_read = true;
        if (loader.definition_res)
            for (const auto& o : loader.definition_res->traversal_obstacles) {
                const Rect2 r = o->collision_rect();
                _hazards.emplace_back(r.position.x, r.position.x + r.size.x);
            }
        if (loader.definition_res && loader.definition_res->stage02_hazards) {
            const Stage02HazardSet& set = *loader.definition_res->stage02_hazards;
            for (const auto& vent : set.vents)
                if (vent) _vents.push_back(vent.get());
            if (set.causeway_pit) {
                const Vector2i gap = set.causeway_pit->get_floor_gap_x();
                _hazards.emplace_back(float(gap.x), float(gap.y));
            }
        }
        if (auto* builder = dynamic_cast<StageLoader*>(&loader)) {
            const auto& spans = builder->get_ground_spans();
            for (size_t i = 1; i < spans.size(); ++i)
                _hazards.emplace_back(float(spans[i - 1].y), float(spans[i].x));
        }
    }

    Handle<BogrootMatriarch> _boss;
    bool _hazards_read = false;
    std::vector<std::pair<float, float>> _hazards;
    std::vector<const SporeVentDefinition*> _vents;
};

// Lane steps through the lane actions, one press at a time, until the target lane is reached.
void steer_to(PilotHands& hands, int target_lane, int wanted) {
    if (wanted < target_lane) hands.tap("lane_up");
    else if (wanted > target_lane) hands.tap("lane_down");
}

// The gauntlet: before each row it leaves a lane with a spore trap (lane 1 when it is free, else
// the nearest free lane), jumps a barrier or a pit in the middle of its clear window, and at the end
// holds lane 1 and fires at the warden, stepping aside from a shell that is about to land there.
class GauntletPolicy : public ScenePolicy {
public:
    void step(Node& scene, PilotHands& hands, uint64_t) override {
        auto& director = static_cast<RootwayGauntletDirector&>(scene);
        const LaneGauntletRunModel* model = director.model();
        if (!model || !director.is_running() || director.is_completion_committed() || !director.controls_enabled())
            return;
        const LaneGauntletCourseDefinition& course = *model->course();
        const int lane = model->target_lane_index();
        const LaneGauntletCombatRunModel* combat = director.combat_model();
        if (combat && (combat->boss_active() || combat->course_finished())) {
            _fight_warden(*combat, course, hands, lane);
            return;
        }
        // The next row still ahead: the hazards of the nearest unresolved encounter.
        double row = -1.0;
        for (const auto& h : course.hazards)
            if (h && !model->is_encounter_resolved(h->encounter_id) && h->distance > model->distance() &&
                (row < 0.0 || h->distance < row))
                row = h->distance;
        if (row < 0.0) {
            steer_to(hands, lane, 1);
            return;
        }
        std::array<const LaneRunHazardDefinition*, LaneGauntletCourseDefinition::LANE_COUNT> in_lane{};
        for (const auto& h : course.hazards)
            if (h && std::abs(h->distance - row) < 0.5 && h->lane_index >= 0 && h->lane_index < int(in_lane.size()))
                in_lane[size_t(h->lane_index)] = h.get();
        auto trapped = [&](int l) {
            return in_lane[size_t(l)] && in_lane[size_t(l)]->kind == LaneRunHazardDefinition::SPORE_TRAP;
        };
        int wanted = lane;
        if (trapped(lane)) {
            wanted = -1;
            for (int l : {1, lane - 1, lane + 1, 0, 2})
                if (l >= 0 && l < int(in_lane.size()) && !trapped(l)) {
                    wanted = l;
                    break;
                }
            if (wanted < 0) wanted = lane;
        } else if (!trapped(1) && lane != 1) {
            wanted = 1;
        }
        steer_to(hands, lane, wanted);
        // A jump so the row falls in the middle of the window in which the rider clears it.
        const LaneRunHazardDefinition* ahead = in_lane[size_t(wanted)];
        if (ahead && ahead->can_be_jump_cleared() && !model->is_jumping()) {
            const double span = course.speed * course.jump_duration;
            const double need = std::clamp(ahead->required_jump_height / (4.0 * course.jump_peak_height), 0.0, 0.25);
            const double u_min = 0.5 - std::sqrt(0.25 - need);
            const double lo = span * u_min;
            const double hi = std::min(span * (1.0 - u_min), span - ahead->longitudinal_extent);
            if (row - model->distance() <= 0.5 * (lo + hi)) hands.tap("runner_jump");
        }
    }

private:
    void _fight_warden(const LaneGauntletCombatRunModel& combat, const LaneGauntletCourseDefinition& course,
                       PilotHands& hands, int lane) {
        const int home = combat.combat_definition() ? combat.combat_definition()->boss_lane_index : 1;
        int wanted = home;
        for (const ProjectileView& shot : combat.active_projectiles()) {
            if (shot.owner != LaneGauntletCombatDefinition::BOSS || shot.lane_index != home) continue;
            const double landing_in = (1.0 - shot.progress) * shot.travel_seconds;
            if (landing_in < course.lane_change_seconds + 0.25) wanted = home == 0 ? 1 : home - 1;
        }
        steer_to(hands, lane, wanted);
        if (lane == home && wanted == home && combat.can_request_shot()) hands.tap("runner_shoot");
    }
};

// The bonus run: for the next row of prizes still ahead it swipes, one lane at a time, toward the
// row's best prize (the nearer one of equal worth), in the swipe zone on screen.
class BonusPolicy : public ScenePolicy {
public:
    static constexpr float SWIPE_PX = 60.0f;

    void step(Node& scene, PilotHands& hands, uint64_t) override {
        auto& director = static_cast<BonusLaneStageDirector&>(scene);
        const BonusRunModel* run = director.run();
        if (!run || !run->course() || !director.is_running() || director.is_completion_committed() ||
            hands.swiping())
            return;
        if (!_zone.get()) _zone = find_descendant<LaneSwipeControls>(scene);
        const LaneSwipeControls* zone = _zone.get();
        if (!zone || !zone->is_swipe_enabled() || !zone->is_swipe_visible()) return;
        const int lane = run->target_lane_index();
        double row = -1.0;
        for (const auto& t : run->course()->tokens)
            if (t && !run->is_token_collected(t->token_id) && t->distance > run->distance() && (row < 0.0 || t->distance < row))
                row = t->distance;
        if (row < 0.0) return;
        const BonusTokenDefinition* best = nullptr;
        for (const auto& t : run->course()->tokens) {
            if (!t || std::abs(t->distance - row) > 0.5) continue;
            if (!best || t->point_value > best->point_value ||
                (t->point_value == best->point_value && std::abs(t->lane_index - lane) < std::abs(best->lane_index - lane)))
                best = t.get();
        }
        if (!best || best->lane_index == lane) return;
        const Vector2 centre = zone->global_rect().center();
        const float dy = best->lane_index < lane ? -SWIPE_PX : SWIPE_PX;
        hands.swipe(centre - Vector2(0.0f, dy * 0.5f), centre + Vector2(0.0f, dy * 0.5f));
    }

private:
    Handle<LaneSwipeControls> _zone;
};

// A scene no policy knows: the hands stay still.
class IdlePolicy : public ScenePolicy {
public:
    void step(Node&, PilotHands&, uint64_t) override {}
};

constexpr const char* STAGE_IDS[] = {CampaignFlow::STAGE01_ID, CampaignFlow::STAGE02_ID, CampaignFlow::BONUS_STAGE_ID,
                                     CampaignFlow::STAGE04_ID, CampaignFlow::STAGE05_ID};

}  // namespace

// --- the autopilot ---

Autopilot::Autopilot(SceneTree& tree, std::string start_at)
    : _tree(tree), _hands(tree.ext<Input>()), _start_at(std::move(start_at)) {}

bool Autopilot::is_stage_id(std::string_view id) {
    for (const char* s : STAGE_IDS)
        if (id == s) return true;
    return false;
}
Autopilot::~Autopilot() = default;

// A stage scene is the stage whose entry the campaign holds open while it plays its entry; the
// landing screen is its own kind.
std::string Autopilot::_identify(Node& scene) const {
    if (dynamic_cast<LandingScreen*>(&scene)) return LANDING;
    if (const CampaignFlow* flow = CampaignFlow::find(_tree))
        for (const char* id : STAGE_IDS)
            if (flow->is_stage_entry_pending(id)) return id;
    return scene.name();
}

std::unique_ptr<ScenePolicy> Autopilot::_policy_for(Node& scene, const std::string& id) const {
    if (id == LANDING) return std::make_unique<LandingPolicy>(_scenes.size() == 1, _start_at);
    if (dynamic_cast<RootwayGauntletDirector*>(&scene)) return std::make_unique<GauntletPolicy>();
    if (dynamic_cast<BonusLaneStageDirector*>(&scene)) return std::make_unique<BonusPolicy>();
    if (dynamic_cast<StageLoaderBase*>(&scene) && scene.node_at_as<StageDirector>("StageDirector"))
        return std::make_unique<SideScrollPolicy>();
    return std::make_unique<IdlePolicy>();
}

void Autopilot::before_frame() {
    _screen_due.clear();
    _hands.begin_frame();
    Node* scene = _tree.current_scene();
    if (!scene || _done) return;
    if (scene->object_id() != _scene_id) {
        _hands.release_everything();
        _scene_id = scene->object_id();
        _scene_name = _identify(*scene);
        _scenes.push_back(_scene_name);
        _policy = _policy_for(*scene, _scene_name);
        _scene_ticks = 0;
    }
    const bool back_home = _scene_name == LANDING && _scenes.size() > 1;
    if (_scene_ticks == FIRST_SCREEN_TICKS && (_scene_name != LANDING || back_home))
        _screen_due = back_home ? "landing_screen_end" : "first_screen_" + _scene_name;
    if (back_home && _scene_ticks >= SETTLE_TICKS) {
        if (Label* record = static_cast<LandingScreen*>(scene)->record_label()) _record_line = record->text();
        _done = true;
        return;
    }
    _policy->step(*scene, _hands, _scene_ticks);
    ++_scene_ticks;
}

}  // namespace kel
