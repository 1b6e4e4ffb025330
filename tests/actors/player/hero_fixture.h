/*
 * Builds a small running stage in the constructor, then lets a test drive it tick by tick and look
 * back at what happened. The free functions make the data the world is assembled from: attacks,
 * hurt regions, animations and obstacles, none of them loaded from a file. HeroWorld puts
 * services, scene, static bodies and listeners in place before the hero, since the later steps use
 * the earlier ones. After that, step() runs scheduled actions, advances the tree and records the
 * hero, while signal handlers fill the notice lists and counters.
 */
#pragma once
// A bare world for the hero's tests: the bus and developer settings, a ground line at y 704 with two
// world boundaries 22 px outside the stage bounds (198 … 5198), optionally under a StageLoaderBase with
// obstacles and arena planes, and a hero with simple attacks standing on the ground at x 320.
//
// Time runs one physics tick at a time (tree.step_tick()); ticks are numbered from 0 in the order
// they run. Input goes through the action map: press()/release() hold an action, tap() presses and
// releases before the next tick (seen once by it).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actors/player/player_controller.h"
#include "actors/stage_loader_base.h"
#include "content/attack_definition.h"
#include "content/combat_definition.h"
#include "content/hurt_region.h"
#include "content/move_catalog.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "core/collision_layers.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"
#include "engine/render/texture.h"

namespace kel::test {

constexpr double TICK = SceneTree::TICK_SECONDS;
constexpr float GROUND_Y = 704.0f;

// An attack with one window, a straight root-motion ramp to its window's end and fixed-rate frames.
inline std::shared_ptr<AttackDefinition> hero_attack(const std::string& id, const std::string& animation,
                                                     double total, double window_start, double window_end,
                                                     double travel_px, double buffer_open) {
    auto shape = std::make_shared<AttackShape>();
    shape->shape_id = id + "_shape";
    shape->socket_id = "hand_front";
    shape->visual_contact_landmark = "fist";
    shape->center_samples = {{0.0f, 40.0f, -60.0f}};
    shape->half_extents_samples = {{0.0f, 20.0f, 12.0f}};
    auto window = std::make_shared<AttackWindow>();
    window->window_id = id + "_window";
    window->start_seconds = window_start;
    window->end_seconds = window_end;
    window->shapes = {shape};
    auto a = std::make_shared<AttackDefinition>();
    a->attack_id = id;
    a->total_seconds = total;
    a->startup_end_seconds = window_start;
    a->active_end_seconds = window_end;
    a->follow_through_end_seconds = window_end;
    a->facing_lock_until_seconds = window_end;
    a->buffer_open_seconds = buffer_open;
    a->animation_names = {animation};
    a->animation_fps = 20.0;
    // The curve rises to the full travel at the window's end and then stays flat. For the jab that
    // is 0 px at 0 s, 8 px at 0.18 s and still 8 px at 0.36 s, so recovery adds no movement.
    a->root_motion_curve = {
        {0.0f, 0.0f}, {float(window_end), float(travel_px)}, {float(total), float(travel_px)}};
    // The same figure as the curve's last value; change both together, or the two accounts of the
    // travel disagree.
    a->forward_displacement = travel_px;
    a->contact_policy = std::make_shared<ContactPolicy>();
    a->active_windows = {window};
    a->swing_sfx_id = "sfx_" + id + "_swing";
    return a;
}

inline std::shared_ptr<HurtRegion> hero_region(const std::string& id, Vector2 center, Vector2 half) {
    auto r = std::make_shared<HurtRegion>();
    r->region_id = id;
    r->anatomical_landmark = id;
    r->center = center;
    r->half_extents = half;
    return r;
}

// Jab 0.36 s (window 0.08 … 0.18, 8 px), tackle 0.5 s (0.1 … 0.3, 40 px), duck jab 0.3 s
// (0.06 … 0.16, no travel); buffers open at the windows' ends.
inline std::shared_ptr<CombatDefinition> hero_combat() {
    auto catalog = std::make_shared<MoveCatalog>();
    catalog->catalog_id = "kelvaro_moves";
    for (const char* key :
         {"one_button_contextual", "running_intent", "neutral_intent", "duck_intent", "input_buffer_seconds"})
        catalog->selection.set(key, true);
    catalog->moves = {hero_attack("player_jab", "jab", 0.36, 0.08, 0.18, 8.0, 0.18),
                      hero_attack("player_tackle", "tackle", 0.5, 0.1, 0.3, 40.0, 0.3),
                      hero_attack("player_duck_jab", "duck_jab", 0.3, 0.06, 0.16, 0.0, 0.16)};
    auto c = std::make_shared<CombatDefinition>();
    c->move_catalog = catalog;
    // Offsets are negative upward from the root at the feet. The head spans y -96 to -72 and the
    // torso -76 to -32, so they overlap by 4 px and leave no gap between them. The duck body spans
    // -60 to -12, which leaves the space above 60 px free of hurt regions.
    c->player_hurt_regions = {hero_region("player_head", {2, -84}, {12, 12}),
                              hero_region("player_torso", {0, -54}, {18, 22})};
    c->player_duck_hurt_regions = {hero_region("player_duck_body", {0, -36}, {20, 24})};
    return c;
}

// Every animation the hero plays, from a one-pixel texture; frame counts as the hero's art has them.
inline std::shared_ptr<AnimationSet> hero_frames() {
    // One white pixel is shared by every frame, so only the animation names and frame counts carry
    // meaning here. A new hero animation needs an entry in this table.
    auto tex = Texture::from_pixels(1, 1, {Texture::pack(255, 255, 255, 255)});
    auto set = std::make_shared<AnimationSet>();
    const std::pair<const char*, int> anims[] = {{"idle", 4},     {"run", 6},  {"jump", 3},  {"fall", 4},
                                                 {"landing", 3},  {"duck", 4}, {"jab", 6},   {"tackle", 6},
                                                 {"duck_jab", 6}, {"hurt", 2}, {"defeat", 4}};
    for (auto [name, count] : anims) {
        set->add_animation(name, 10.0, true);
        for (int i = 0; i < count; ++i) set->add_frame(name, AtlasRegion(tex, Rect2(0, 0, 1, 1)));
    }
    return set;
}

struct HeroWorldOptions {
    bool with_loader = false;
    std::vector<std::shared_ptr<const TraversalObstacleDefinition>> obstacles;
    bool configure_combat = true;
    Vector2 spawn{320.0f, GROUND_Y};
    // The ground line ends here; beyond it a lower floor 96 px down (walking off an edge).
    float ground_end_x = 6000.0f;
};

// Rests an obstacle on the ground line: height 40 gives a center at y 684 and a span from 664 to
// 704, with 44 px of root clearance. Pass an even height, because the halving is done in integers:
// 41 would put the center at 684 too and the bottom at 704.5.
inline std::shared_ptr<TraversalObstacleDefinition> obstacle_at(const std::string& id, int center_x,
                                                                int height = 40) {
    auto o = std::make_shared<TraversalObstacleDefinition>();
    o->obstacle_id = id;
    o->asset_id = id + "_art";
    o->collision_size = {48, height};
    o->collision_center = {center_x, int(GROUND_Y) - height / 2};
    o->required_root_clearance_px = height + 4;
    return o;
}

// The tree owns the nodes and services; the raw pointers below only borrow them, so one goes stale
// once its node is freed. The signal handlers capture this, so a world must stay at the address
// where it was built.
class HeroWorld {
public:
    explicit HeroWorld(HeroWorldOptions options = {}) : _contract(ContractMode::THROW) {
        bus = tree.add_service(std::make_unique<StageBus>());
        dev = tree.add_service(std::make_unique<DevSettings>());
        auto def = std::make_shared<StageDefinition>();
        for (const auto& o : options.obstacles) def->traversal_obstacles.push_back(o);
        definition = def;
        std::unique_ptr<Node2D> root;
        if (options.with_loader) {
            auto l = std::make_unique<StageLoaderBase>("Stage");
            l->definition_res = definition;
            // The plain pointer is taken before ownership moves into root; without the loader
            // option it stays null.
            loader = l.get();
            root = std::move(l);
        } else {
            root = std::make_unique<Node2D>("Stage");
        }
        stage = static_cast<Node2D*>(tree.set_current_scene(std::move(root)));
        const float end = options.ground_end_x;
        // The rectangle is 8 px thick and centered 4 px below GROUND_Y, which puts its top face
        // exactly at 704.
        add_static("Ground", {0, 0}, {end, 8}, {end * 0.5f, GROUND_Y + 4}, CollisionLayers::GROUND, "");
        // With an end at 1000 the lower floor runs from x 1000 to 6000 with its top at 800. At the
        // default end no width would remain, so no lower floor is made.
        if (end < 6000.0f)
            add_static("LowerGround", {0, 0}, {6000.0f - end, 8}, {(6000.0f + end) * 0.5f, GROUND_Y + 100},
                       CollisionLayers::GROUND, "");
        // Both walls are 40 px wide and placed by their inner faces: 156 + 20 = 176 on the left
        // and 5240 - 20 = 5220 on the right.
        add_static("WorldMin", {0, 0}, {40, 600}, {176 - 20, GROUND_Y - 300}, CollisionLayers::GROUND,
                   "world_boundary");
        add_static("WorldMax", {0, 0}, {40, 600}, {5220 + 20, GROUND_Y - 300}, CollisionLayers::GROUND,
                   "world_boundary");
        for (const auto& o : options.obstacles) {
            const Rect2 r = o->collision_rect();
            add_static("Obstacle_" + o->obstacle_id, {0, 0}, r.size, r.center(),
                       CollisionLayers::WORLD_OBSTACLE, "traversal_obstacle")
                ->set_collision_mask(0);
        }
        // These bus listeners are connected before the hero joins the stage, so notices sent while
        // it enters are recorded too. The hero's own signals are connected after it is added, so
        // health_notices starts later.
        bus->player_state_changed.connect(&_listener,
                                          [this](const std::string& s) { state_notices.push_back(s); });
        bus->player_facing_changed.connect(&_listener, [this](bool f) { facing_notices.push_back(f); });
        bus->player_jump_accepted.connect(&_listener, [this] { ++jumps; });
        bus->player_landed.connect(&_listener, [this] { ++landings; });
        bus->release_inputs_requested.connect(&_listener, [this] { ++releases; });
        bus->combat_event.connect(&_listener, [this](const CombatEvent& e) { combat_events.push_back(e); });

        auto h = std::make_unique<PlayerController>();
        h->definition = definition;
        h->sprite->set_animation_set(hero_frames());
        h->sprite->play("idle");
        h->set_position(options.spawn);
        hero = stage->add_owned(std::move(h));
        hero->health_changed.connect(&_listener, [this](int v) { health_notices.push_back(v); });
        hero->life_depleted.connect(&_listener, [this] { ++lives_lost; });
        hero->scripted_entry_finished.connect(&_listener, [this](bool t) {
            // The counter moves on only at the end of step(), so a signal raised during a tick is
            // stamped with that tick's own number.
            entry_finished.push_back({tick, t});
        });
        hero->scripted_exit_finished.connect(&_listener, [this](bool t) {
            exit_finished.push_back({tick, t});
        });
        // Stand on the ground from the first tick, as a hero that has already settled.
        hero->snap_to_floor();
        if (options.configure_combat) hero->configure_combat(hero_combat());
    }

    // Size is the full extent and center is the rectangle's offset from pos. The callers here pass
    // a zero pos, so their centers read as stage coordinates. An empty group name means no group
    // is joined.
    StaticBody2D* add_static(const std::string& name, Vector2 pos, Vector2 size, Vector2 center,
                             uint32_t layer, const std::string& group) {
        auto b = std::make_unique<StaticBody2D>(name);
        b->set_position(pos);
        b->set_rect(size, center);
        b->set_collision_layer(layer);
        b->set_collision_mask(0);
        if (!group.empty()) b->join_group(group);
        return stage->add_owned(std::move(b));
    }

    Input& input() { return tree.ext<Input>(); }
    void press(const char* action, double strength = 1.0) { input().inject(action, true, strength); }
    void release(const char* action) { input().inject(action, false, 0.0); }
    void tap(const char* action) {
        press(action);
        release(action);
    }

    // Runs one tick (numbered by `tick`) after the actions scheduled for it.
    void step() {
        if (auto it = schedule.find(tick); it != schedule.end())
            for (auto& f : it->second) f();
        tree.step_tick();
        // Recorded after the tick, one entry per step, so index i in each of these lists holds the
        // hero as tick i left it. The pose before tick 0 is not kept.
        states.push_back(hero->state);
        xs.push_back(hero->position().x);
        ys.push_back(hero->position().y);
        vxs.push_back(hero->velocity.x);
        vys.push_back(hero->velocity.y);
        facings.push_back(hero->facing_right);
        ++tick;
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) step();
    }
    // Actions for one tick run in the order they were added. Schedule only for ticks still to
    // come: a past tick is not looked up again, and adding to the running tick from inside its own
    // action would grow the list being looped over.
    void at(int t, std::function<void()> f) { schedule[t].push_back(std::move(f)); }
    // The first recorded tick at or after `from` in the given state, or -1.
    int first_tick_in(const std::string& s, int from = 0) const {
        for (size_t i = size_t(from); i < states.size(); ++i)
            if (states[i] == s) return int(i);
        return -1;
    }

    SceneTree tree;
    StageBus* bus = nullptr;
    DevSettings* dev = nullptr;
    Node2D* stage = nullptr;
    StageLoaderBase* loader = nullptr;
    PlayerController* hero = nullptr;
    std::shared_ptr<StageDefinition> definition;

    int tick = 0;
    std::map<int, std::vector<std::function<void()>>> schedule;
    std::vector<std::string> states;
    std::vector<float> xs, ys, vxs, vys;
    std::vector<bool> facings;
    // Unlike the per-tick lists above, these grow only when a signal arrives, so their indexes are
    // not tick numbers.
    std::vector<std::string> state_notices;
    std::vector<bool> facing_notices;
    std::vector<int> health_notices;
    std::vector<CombatEvent> combat_events;
    std::vector<std::pair<int, bool>> entry_finished, exit_finished;
    int jumps = 0, landings = 0, releases = 0, lives_lost = 0;

private:
    ContractModeScope _contract;
    // Declared last, so it is destroyed first, ahead of the lists its handlers write to and the
    // tree that sends the signals. Keep it below them.
    Node _listener{"TestListener"};
};

}  // namespace kel::test
