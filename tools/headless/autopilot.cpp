#include "autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/enemies/mud_spider.h"
#include "actors/player/player_controller.h"
#include "actors/stage_loader_base.h"
#include "content/authored_values.h"
#include "content/directional_pit_definition.h"
#include "content/enemy_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage05/mire_crossing_stage_definition.h"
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

// A press of attack starts a blow now: the hero stands, runs, ducks or lands, and is not hurt.
bool ready_to_strike(const PlayerController& hero) {
    const std::string& s = hero.get_state_name();
    return s == PlayerController::STATE_IDLE || s == PlayerController::STATE_RUN || s == PlayerController::STATE_DUCK ||
           s == PlayerController::STATE_LANDING;
}

// Stages 01, 02 and 05 seen the same way: the hero walks right, jumps the gaps in the ground and the
// obstacles ahead, and fights what comes within reach, facing it first; in the mud crossing it hops
// the mud and meets the spiders its own way (_cross_mire). While the stage is not in play (its
// entry, its exit, a life's respawn) the hands are still.
class SideScrollPolicy : public ScenePolicy {
public:
    // lose_one_boss_life: in the boss fight the hero first stands still until it has lost a life,
    // so a review sees the boss retry; then it fights as always.
    explicit SideScrollPolicy(bool lose_one_boss_life = false) : _lose_one_boss_life(lose_one_boss_life) {}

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
        if (!_mire_spans.empty()) {
            _cross_mire(*director, *hero, hands);
            return;
        }
        const float x = hero->position().x;
        // The boss appears with its fight; look for it now and then.
        if (!_boss.get() && scene_ticks % 30 == 0) _boss = scene.find_descendant<BogrootMatriarch>();
        const BogrootMatriarch* boss = _boss.get();
        if (boss && boss->state != BogrootMatriarch::STATE_DORMANT && boss->state != BogrootMatriarch::STATE_DEFEAT) {
            if (_lose_one_boss_life) {
                if (_lives_at_fight < 0) _lives_at_fight = director->lives;
                if (director->lives >= _lives_at_fight) {
                    hands.hold("move_right", false);
                    hands.hold("move_left", false);
                    hands.hold("duck", false);
                    return;
                }
                _lose_one_boss_life = false;
            }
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
        if (target) {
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

    // The mud crossing. Spiders hurt only by touch, and a chasing spider's touch reaches 1 px
    // farther than the hero's shove: a hero that walks or jumps into one is touched first whenever
    // a step ends in that pixel, and one that stands while a spider crawls in (less than a pixel a
    // tick) always is. So the hero never walks into a spider. It waits on firm ground for each
    // spider to come:
    //  - one crawling in over mud that a shove would leave on the mud: the hero hops in place as
    //    it comes and lands on its back pressing toward it, which shoves it before it can touch;
    //    it slides deeper in and sinks, and the hero keeps still while it does;
    //  - any other within reach of the jab: the hero strikes it from standing until it is defeated
    //    (a struck spider is stunned and knocked back, so it cannot close in between blows).
    // It crosses mud only while no spider is ahead within MIRE_ENGAGE, hopping as soon as a foot
    // touches it, and never stands on mud to strike.
    void _cross_mire(const StageDirector& director, const PlayerController& hero, PilotHands& hands) {
        hands.hold("duck", false);
        const float x = hero.position().x;
        const bool grounded = hero.floor_contact();
        const MudSpider* nearest = nullptr;
        float nearest_d = 0.0f;
        const MudSpider* ahead = nullptr;  // the nearest fighting spider ahead within MIRE_ENGAGE
        float ahead_d = MIRE_ENGAGE;
        for (const Handle<EnemyActor>& handle : director.enemies) {
            const EnemyActor* e = handle.get();
            if (!e || e->is_freeing() || e->health <= 0 || e->state == EnemyActor::STATE_DEFEAT) continue;
            const auto* spider = dynamic_cast<const MudSpider*>(e);
            if (!spider) continue;
            const float d = spider->position().x - x;
            if (!nearest || std::abs(d) < std::abs(nearest_d)) nearest = spider, nearest_d = d;
            if (d >= 0.0f && d < ahead_d) ahead_d = d, ahead = spider;
        }
        const int at = _mire_span_at(x);
        const bool on_mud = at >= 0 && _mire_spans[size_t(at)].mud;
        // Mud swallows a hero who stands on it: hop on as soon as a foot touches it.
        if (on_mud && grounded) hands.tap("jump");
        // A hop in place that comes down on a spider's back: the hands are still until the last
        // frames of the fall, then press toward the spider, since a hero that lands on it shoves it
        // only while moving toward it.
        if (_hop_ticks > 0) {
            ++_hop_ticks;
            const bool down = grounded && hero.position().y >= _mire_ground_y - 1.0f;
            if (grounded && _hop_ticks > MIRE_HOP_SETTLE_TICKS) _hop_landed = true;
            if ((!down || _hop_ticks <= MIRE_HOP_SETTLE_TICKS) && _hop_ticks <= MIRE_HOP_MAX_TICKS) {
                const bool press = !grounded && !_hop_landed && hero.velocity.y > 0.0f &&
                                   hero.position().y >= _mire_ground_y - MIRE_HOP_PRESS_HEIGHT;
                hands.hold("move_right", press && _hop_dir > 0.0f);
                hands.hold("move_left", press && _hop_dir < 0.0f);
                return;
            }
            _hop_ticks = 0;
        }
        if (nearest && grounded && !on_mud) {
            const float ad = std::abs(nearest_d);
            const float dir = nearest_d >= 0.0f ? 1.0f : -1.0f;
            // A spider sliding from a shove (it cannot touch) or sinking: the mud finishes it; keep
            // still unless it crawls back within the touch's reach.
            const bool sliding = nearest->state == MudSpider::STATE_PUSHED;
            const bool settling = sliding || nearest->mud_sink_depth_px > 0.0;
            // An unshoved spider crawling in over mud that a shove would leave on the mud: wait for
            // it and hop in place as it comes, so the hero comes down on its back and shoves it.
            const bool sinkable = !settling && nearest->state == MudSpider::STATE_CHASE &&
                                  _mire_sinks_after_shove(x, dir);
            // The hop begins when the spider will have crawled to MIRE_SHOVE_DISTANCE by the time
            // the hero comes down; a little nearer still does, nearer than that it is struck.
            const float speed = nearest->definition ? float(nearest->definition->move_speed) : 0.0f;
            const float hop_at = MIRE_SHOVE_DISTANCE + speed * MIRE_HOP_DOWN_SECONDS;
            if (sliding || (settling && ad > MIRE_CLOSE) || (sinkable && ad >= hop_at - MIRE_HOP_LATE)) {
                if (sinkable && ad <= hop_at && std::abs(hero.velocity.x) < 1.0f &&
                    (hero.get_state_name() == PlayerController::STATE_IDLE ||
                     hero.get_state_name() == PlayerController::STATE_RUN)) {
                    hands.tap("jump");
                    _hop_ticks = 1;
                    _hop_landed = false;
                    _hop_dir = dir;
                }
                if (settling || ad < MIRE_WAIT_DISTANCE) {
                    hands.hold("move_right", false);
                    hands.hold("move_left", false);
                    return;
                }
            }
        }
        // A spider within the jab's reach: stop, face it, strike.
        if (nearest && grounded && !on_mud) {
            const Rect2 hurt = nearest->get_hurt_rect();
            const bool right = nearest_d >= 0.0f;
            const float near_edge = right ? hurt.position.x - x : x - hurt.end().x;
            if (near_edge < JAB_FAR - 6.0f) {
                hands.hold(right ? "move_left" : "move_right", false);
                if (hero.get_facing_right() != right) {
                    // Turn to face it with one tick of input toward it.
                    hands.hold(right ? "move_right" : "move_left", true);
                    return;
                }
                hands.hold(right ? "move_right" : "move_left", false);
                // Only from (almost) standing: at speed the press starts the tackle, whose lunge
                // carries the hero into the spider's touch.
                if (ready_to_strike(hero) && std::abs(hero.velocity.x) < MIRE_JAB_SPEED) hands.tap("attack");
                return;
            }
        }
        // Where to stand: with a spider ahead, short of it on the firm ground the hero is on (or,
        // from mud, the firm ground behind), so it crawls into reach; else on to the right.
        float goal = MIRE_OPEN_GOAL;
        if (ahead) {
            int home = at;
            if (on_mud) {
                // Over mud: on to the firm ground ahead when the hop lands clear of the spider,
                // else back.
                const float vy = hero.velocity.y;
                const float g = float(hero.gravity);
                const float drop = std::max(0.0f, _mire_ground_y - hero.position().y);
                const float t = grounded ? -2.0f * float(hero.jump_speed) / g
                                         : (vy + std::sqrt(std::max(0.0f, vy * vy + 2.0f * g * drop))) / g;
                const float landing = x + (grounded ? float(hero.run_speed) : std::max(0.0f, hero.velocity.x)) * t;
                const float crawl = ahead->definition ? float(ahead->definition->move_speed) * t : 0.0f;
                const bool on = ahead_d - crawl - (landing - x) > MIRE_LAND_CLEARANCE;
                const int step = on ? 1 : -1;
                home = at + step;
                while (home >= 0 && home < int(_mire_spans.size()) && _mire_spans[size_t(home)].mud) home += step;
                if (home >= int(_mire_spans.size())) home = -1;
            }
            goal = x + ahead_d - MIRE_STAND_OFF;
            if (home >= 0) {
                const MireSpan& firm = _mire_spans[size_t(home)];
                goal = std::clamp(goal, std::min(firm.x0 + MIRE_EDGE, firm.x1), std::max(firm.x1 - MIRE_EDGE, firm.x0));
            }
        }
        // Let go early enough that the hero's braking ends at the goal.
        const float vx = hero.velocity.x;
        const float brake = vx * vx / (2.0f * float(hero.ground_friction));
        const float dx = goal - x;
        hands.hold("move_right", dx > MIRE_GOAL_TOLERANCE + (vx > 0.0f ? brake : 0.0f));
        hands.hold("move_left", dx < -(MIRE_GOAL_TOLERANCE + (vx < 0.0f ? brake : 0.0f)));
    }

    // Whether a spider shoved from MIRE_SHOVE_DISTANCE toward dir slides onto mud and stays on
    // that mud, crawling back, until it has sunk deep enough or comes within MIRE_CLOSE.
    bool _mire_sinks_after_shove(float x, float dir) const {
        const int slid = _mire_span_at(x + dir * (MIRE_SHOVE_DISTANCE + float(MudSpider::PUSH_DISPLACEMENT_PX)));
        const int back = _mire_span_at(x + dir * MIRE_CLOSE);
        return slid >= 0 && slid == back && _mire_spans[size_t(slid)].mud;
    }

    struct MireSpan {
        float x0 = 0.0f;
        float x1 = 0.0f;
        bool mud = false;
    };

    // The span holding x as the stage tells it, or -1 outside them all (firm ground).
    int _mire_span_at(float x) const { return _mire_definition->span_at_x(double(x)); }

    // The mud crossing: a spider this far ahead or nearer holds the hero on firm ground; the hero
    // stands this far short of it, keeps this far from the mud's edge (room for the jab's forward
    // step), and with no spider ahead walks on toward this x.
    static constexpr float MIRE_ENGAGE = 700.0f;
    static constexpr float MIRE_STAND_OFF = 80.0f;
    static constexpr float MIRE_EDGE = 36.0f;
    static constexpr float MIRE_GOAL_TOLERANCE = 4.0f;
    static constexpr float MIRE_OPEN_GOAL = 1e9f;
    // Below the move catalog's neutral speed (72 px/s) a released stick jabs.
    static constexpr float MIRE_JAB_SPEED = 60.0f;
    // A chasing spider's touch lands within 54 px (root to root); one that has touched cannot
    // again until it has been 62 px away. Nearer than MIRE_CLOSE the hero strikes whatever the
    // spider is doing.
    static constexpr float MIRE_CLOSE = 62.0f;
    // The hop in place: from the ground the hero's feet are above a spider's back from its 8th
    // tick to its 38th and come down on it in the 39th (the hop begins a frame after the press),
    // while the spider crawls nearer; the hero lands on it with the roots MIRE_SHOVE_DISTANCE
    // apart (the press at the end carries the hero some 3 px on), well inside the 53 px a shove
    // reaches and clear of the touch while the hero is low. The shoved spider, some 84 px off
    // after its slide, sinks in half a second, before it crawls back within touch. The hop's
    // hands run for at least MIRE_HOP_SETTLE_TICKS frames and at most MIRE_HOP_MAX_TICKS, until
    // the hero stands on the ground again.
    static constexpr float MIRE_SHOVE_DISTANCE = 45.0f;
    static constexpr float MIRE_HOP_DOWN_SECONDS = 40.0f / 60.0f;
    static constexpr float MIRE_HOP_LATE = 6.0f;  // a hop begun this much late still lands on it
    static constexpr int MIRE_HOP_SETTLE_TICKS = 3;
    static constexpr int MIRE_HOP_MAX_TICKS = 90;
    // The fall's last frames, from this high above the ground: the press toward the spider.
    static constexpr float MIRE_HOP_PRESS_HEIGHT = 80.0f;
    // A spider to be shoved holds the hero still from this near on.
    static constexpr float MIRE_WAIT_DISTANCE = 100.0f;
    // A hop over mud goes on only when it lands at least this far short of the spider ahead.
    static constexpr float MIRE_LAND_CLEARANCE = 110.0f;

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
        if (const auto* mire = dynamic_cast<const MireCrossingLoader*>(&loader))
            if (const MireCrossingStageDefinition* def = mire->mire_definition()) {
                _mire_definition = def;
                for (const Dict& row : def->mud_spans) {
                    MireSpan span;
                    double x0 = 0.0, x1 = 0.0;
                    dict_pair(row, "x_range", 0.0, 0.0, x0, x1);
                    span.x0 = float(x0);
                    span.x1 = float(x1);
                    span.mud = dict_text(row, "surface", "safe") == "mud";
                    _mire_spans.push_back(span);
                    _mire_ground_y = float(def->ground_y);
                }
            }
        if (auto* builder = dynamic_cast<StageLoader*>(&loader)) {
            const auto& spans = builder->get_ground_spans();
            for (size_t i = 1; i < spans.size(); ++i)
                _hazards.emplace_back(float(spans[i - 1].y), float(spans[i].x));
        }
    }

    Handle<BogrootMatriarch> _boss;
    bool _lose_one_boss_life = false;
    int _lives_at_fight = -1;
    bool _hazards_read = false;
    std::vector<std::pair<float, float>> _hazards;
    std::vector<const SporeVentDefinition*> _vents;
    const MireCrossingStageDefinition* _mire_definition = nullptr;  // held by the stage
    std::vector<MireSpan> _mire_spans;  // the definition's spans, by the same index
    float _mire_ground_y = 0.0f;
    int _hop_ticks = 0;  // frames since a shoving hop in place began; 0 when none runs
    float _hop_dir = 0.0f;  // toward the spider it comes down on
    bool _hop_landed = false;  // it has come down (on the spider's back or the ground)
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
        if (!_zone.get()) _zone = scene.find_descendant<LaneSwipeControls>();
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

// Read off the public state before each frame: a drop since the last frame is a hit or a lost life.
void Autopilot::_count_losses(Node& scene) {
    if (_tallies.empty() || _tallies.back().stage != _scene_name) return;
    StageTally& tally = _tallies.back();
    int vitals = -1;
    if (auto* lane = dynamic_cast<RootwayGauntletDirector*>(&scene)) {
        if (const LaneGauntletRunModel* model = lane->model()) vitals = model->integrity();
    } else if (auto* loader = dynamic_cast<StageLoaderBase*>(&scene)) {
        if (const PlayerController* hero = loader->get_player()) vitals = hero->health;
    }
    if (vitals >= 0 && _last_vitals >= 0 && vitals < _last_vitals) ++tally.hits;
    _last_vitals = vitals;
    const CampaignFlow* flow = CampaignFlow::find(_tree);
    const int lives = flow ? flow->campaign_lives : -1;
    if (lives >= 0 && _last_lives >= 0 && lives < _last_lives) tally.lives_lost += _last_lives - lives;
    _last_lives = lives;
}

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
        return std::make_unique<SideScrollPolicy>(_lose_one_boss_life && id == CampaignFlow::STAGE02_ID);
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
        if (is_stage_id(_scene_name)) _tallies.push_back({_scene_name});
        _last_vitals = _last_lives = -1;
    }
    _count_losses(*scene);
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
