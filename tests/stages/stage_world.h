#pragma once
// A stage scene for the builder's tests: the bus and developer settings, the packaged stage catalog
// (or a copy with one change), and a builder at the root with the stage scene's layout (StageRoot with
// its layers and camera, a "StageDirector" stand-in that listens for stage_ready, and a "HUD" node).
// The builder under test runs the packaged art step; its build steps are within the tests' reach.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actors/actor_types.h"
#include "actors/player/player_controller.h"
#include "content/content_types.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/packaged_data.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/camera2d.h"
#include "engine/resource/resource_loader.h"
#include "stages/stage_loader.h"

namespace kel::test {

inline constexpr const char* CATALOG_PATH = "production/content/catalogs/kelvaro_stage_catalog.res.json";
inline constexpr const char* PLAYER_SCENE = "actors/player/player.scene.json";

inline std::shared_ptr<const StageCatalog> packaged_catalog() {
    PackagedData::reset_data_root();
    register_content_types();
    register_actor_types();
    std::string message;
    auto catalog = ResourceLoader::load_as<StageCatalog>(CATALOG_PATH, &message);
    EXPECT_TRUE(catalog) << message;
    return catalog;
}

// The builder with its steps within reach.
class TestStageLoader : public StageLoader {
public:
    using StageLoader::_build_ground;
    using StageLoader::_build_pit_recovery_areas;
    using StageLoader::_resolve_scene_nodes;
    using StageLoader::StageLoader;

};

// The director's place in the scene: it connects to stage_ready while it readies (before the
// builder starts), and records what a listener finds when the stage is announced.
class ReadyListener : public Node {
public:
    using Node::Node;
    void on_ready() override {
        auto* bus = tree()->service<StageBus>(StageBus::SERVICE_NAME);
        bus->stage_ready.connect(this, [this](const std::shared_ptr<const StageDefinition>& d) {
            auto* loader = static_cast<StageLoader*>(parent());
            PlayerController* hero = loader->get_player();
            ++ready_count;
            definition = d;
            if (hero) {
                hero_root = hero->position();
                hero_animation = hero->sprite->animation();
                hero_playing = hero->sprite->is_playing();
            }
        });
    }
    void on_tick(double) override {
        if (on_tick_fn) on_tick_fn();
    }

    int ready_count = 0;
    std::shared_ptr<const StageDefinition> definition;
    Vector2 hero_root{-1, -1};
    std::string hero_animation;
    bool hero_playing = false;
    std::function<void()> on_tick_fn;
};

// Builds the scene layout under a fresh builder; the layers, camera, director and HUD in scene order.
inline void add_stage_layout(StageLoader& loader) {
    loader.add_stage_root_layout();
    loader.add_child(std::make_unique<ReadyListener>("StageDirector"));
    loader.add_child(std::make_unique<Node>("HUD"));
}

struct StageSetup {
    std::shared_ptr<const StageCatalog> catalog;
    std::string stage_id = "swamp_walk_01";
    std::string difficulty_id = "normal";
    std::string player_scene = PLAYER_SCENE;
};

class StageWorld {
public:
    explicit StageWorld(StageSetup setup) {
        bus = tree.add_service(std::make_unique<StageBus>());
        dev = tree.add_service(std::make_unique<DevSettings>());
        auto l = std::make_unique<TestStageLoader>("SwampStage");
        l->stage_catalog = setup.catalog;
        l->stage_id = setup.stage_id;
        l->difficulty_id = setup.difficulty_id;
        l->player_scene = setup.player_scene;
        add_stage_layout(*l);
        loader = l.get();
        director = static_cast<ReadyListener*>(l->child("StageDirector"));
        tree.set_current_scene(std::move(l));
    }

    PlayerController* hero() const { return loader->get_player(); }
    Input& input() { return tree.ext<Input>(); }
    void hold(const char* action) { input().inject(action, true, 1.0); }
    void let_go(const char* action) { input().inject(action, false, 0.0); }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) tree.step_tick();
    }

    SceneTree tree;
    StageBus* bus = nullptr;
    DevSettings* dev = nullptr;
    TestStageLoader* loader = nullptr;
    ReadyListener* director = nullptr;
};

// The message of the contract broken by fn, or "" when none was.
inline std::string broken_contract(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ContractViolation& e) {
        return e.sentence();
    }
    return "";
}

}  // namespace kel::test
