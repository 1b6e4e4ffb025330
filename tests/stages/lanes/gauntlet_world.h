#pragma once
// The lane gauntlet's packaged stage scene in a tree of its own: StageBus (traced into a list) and
// CampaignFlow as services, a temporary user folder for the lane records, and the director started
// from stages/rootway_gauntlet_04/rootway_gauntlet_04.scene.json, optionally on an edited copy of
// the packaged course. Time runs one frame of 1/60 s at a time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/actor_types.h"
#include "content/content_types.h"
#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/sprite2d.h"
#include "engine/resource/node_type_registry.h"
#include "engine/ui/gui.h"
#include "engine/core/scene_tree.h"
#include "engine/io/user_data_folder.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "engine/ui/label.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_types.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "stages/stage_types.h"
#include "support/process_state.h"
#include "support/temp_folder.h"
#include "ui/stage_hud.h"
#include "ui/ui_types.h"

namespace kel::test {

constexpr const char* GAUNTLET_SCENE = "stages/rootway_gauntlet_04/rootway_gauntlet_04.scene.json";
constexpr double FRAME = 1.0 / 60.0;

struct GauntletWorld : ::testing::Test {
    TempFolder user;
    std::unique_ptr<SceneTree> tree;
    StageBus* bus = nullptr;
    CampaignFlow* flow = nullptr;
    RootwayGauntletDirector* director = nullptr;
    StageHUD* hud = nullptr;
    std::vector<std::string> emitted;
    std::vector<List> emitted_args;

    void SetUp() override {
        // The engine's node types the scene names (the engine's own registration lives with the app).
        NodeTypeRegistry::ensure_engine_types();
        register_node_type<Sprite2D>("Sprite2D");
        register_node_type<AnimatedSprite2D>("AnimatedSprite2D");
        register_node_type<CanvasLayer>("CanvasLayer");
        Gui::register_types();
        register_content_types();
        register_ui_types();
        register_actor_types();
        register_lane_types();
        register_stage_types();
        UserDataFolder::set_path(user.path());
        ResourceLoader::clear_cache();
        SceneFile::clear_cache();
        OS::reset();
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        bus = tree->add_service(std::make_unique<StageBus>());
        flow = tree->add_service(std::make_unique<CampaignFlow>());
        bus->set_trace([this](std::string_view name, const List& args) {
            emitted.emplace_back(name);
            emitted_args.push_back(args);
        });
    }

    void TearDown() override {
        tree.reset();
        reset_process_state();
    }

    // The packaged course with the hazards and prizes before x 34000 removed: a clear road to the
    // last stretch and the warden.
    static std::shared_ptr<LaneGauntletCourseDefinition> open_road() {
        auto packaged = ResourceLoader::load_as<LaneGauntletCourseDefinition>("content/stage04/rootway_gauntlet_04.res.json");
        auto c = std::make_shared<LaneGauntletCourseDefinition>(*packaged);
        std::erase_if(c->hazards, [](const auto& h) { return h->distance < 34000.0; });
        std::erase_if(c->tokens, [](const auto& t) { return t->distance < 34000.0; });
        return c;
    }
    // The campaign's lives just before the step that failed the run (prizes may earn an extra life).
    int lives_at_failure = -1;
    bool run_to_failure(int limit = 6000) {
        return run_until([&] {
            if (!director->model()->failed()) lives_at_failure = flow->campaign_lives;
            return director->model()->failed();
        }, limit);
    }

    // Starts the stage scene; `lives` sets the campaign's lives first.
    void start(std::shared_ptr<const LaneGauntletCourseDefinition> course = nullptr, int lives = 3,
               bool combat = true) {
        flow->current_lives_or_default(3);
        flow->set_current_lives(lives);
        const SceneFile::LoadResult scene = SceneFile::load(GAUNTLET_SCENE);
        ASSERT_TRUE(scene.ok()) << scene.message;
        std::string message;
        auto root = scene.scene->instantiate_as<RootwayGauntletDirector>(&message);
        ASSERT_NE(root, nullptr) << message;
        if (course) root->course = course;
        root->motor_combat_enabled = combat;
        director = static_cast<RootwayGauntletDirector*>(tree->set_current_scene(std::move(root)));
        hud = director->hud();
        frame();
    }

    void frame(double dt = FRAME) { tree->step_frame(dt); }
    // Frames until the predicate holds (at most `limit`); false when it never does.
    bool run_until(const std::function<bool()>& done, int limit = 6000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    std::string legend() const { return hud->part<Label>("CombatHUD/StatusStrip/EventLegend")->text(); }
    int count(const std::string& name) const { return int(std::count(emitted.begin(), emitted.end(), name)); }
    // Arguments of the last emission of a signal (empty when none).
    List last_args(const std::string& name) const {
        for (size_t i = emitted.size(); i-- > 0;)
            if (emitted[i] == name) return emitted_args[i];
        return {};
    }
    int index_of(const std::string& name, size_t from = 0) const {
        for (size_t i = from; i < emitted.size(); ++i)
            if (emitted[i] == name) return int(i);
        return -1;
    }
};

}  // namespace kel::test
