// The stage builder: the world it builds from the packaged stages (ground spans, recovery areas,
// walls, planes, obstacles), the hero's spawn before stage_ready, the start-up checks, and the
// queries the directors and the hero ask of it.
#include <cmath>

#include <gtest/gtest.h>

#include "content/pit_hazard_definition.h"
#include "core/collision_layers.h"
#include "engine/core/log.h"
#include "engine/physics/area_2d.h"
#include "engine/physics/static_body_2d.h"
#include "stage_world.h"

namespace kel::test {
namespace {

// The packaged catalog is loaded once for the suite and shared as const. A test that needs altered
// content must copy the definition, or the catalog, before it changes anything.
class StageLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalog = packaged_catalog(); }
    static inline std::shared_ptr<const StageCatalog> catalog;

    // Only the catalog and the stage id are chosen here; everything else keeps the defaults of
    // StageSetup.
    std::unique_ptr<StageWorld> stage(const std::string& id) {
        StageSetup setup;
        setup.catalog = catalog;
        setup.stage_id = id;
        return std::make_unique<StageWorld>(setup);
    }
};

// The result is null when the child is missing or is not a static body, so callers that are not
// sure of it should assert before use.
StaticBody2D* ground_of(StageLoader& loader) {
    return dynamic_cast<StaticBody2D*>(loader.ground_layer->child("Ground"));
}

TEST_F(StageLoaderTest, Stage02GroundIsTwoSpansAroundTheCausewayWithOneRecoveryArea) {
    auto w = stage("swamp_walk_02");
    StaticBody2D* ground = ground_of(*w->loader);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->collision_layer(), CollisionLayers::GROUND);
    EXPECT_TRUE(ground->in_group("stage_ground"));
    ASSERT_EQ(ground->shape_count(), 2u);
    // The rectangles are x, y, width and height. The second span starts at 1120 and is 5276 wide,
    // so it ends at 6396, the stage's right end, and leaves a gap from 1040 to 1120.
    const std::pair<const char*, Rect2> expected[] = {{"GroundSpan_00", Rect2(0, 704, 1040, 8)},
                                                      {"GroundSpan_01", Rect2(1120, 704, 5276, 8)}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ground->shape(i).name, expected[i].first);
        EXPECT_EQ(ground->shape_world_rect(i), expected[i].second) << i;
    }

    const auto areas = w->loader->get_pit_recovery_areas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->name(), "CollapsedCausewayGap01Recovery");
    // The area is the gap drawn in by 22 px on each side: 1040 + 22 = 1062 and 1120 - 22 = 1098,
    // which leaves a width of 36. Its top lies 96 px below the ground line at 704.
    EXPECT_EQ(areas[0]->shape_world_rect(0), Rect2(1062, 800, 36, 2048));
    EXPECT_EQ(areas[0]->collision_layer(), CollisionLayers::HAZARD_RECOVERY);
    EXPECT_EQ(areas[0]->collision_mask(), CollisionLayers::PLAYER);
    // The causeway's gap cuts the ground and gets a recovery area without being listed as a pit
    // hazard, so the two lists need not have the same length.
    EXPECT_TRUE(w->loader->get_pit_hazards().empty());

    // Both edges of the gap still count as ground; only the x values between them have none.
    EXPECT_TRUE(w->loader->has_ground_collision_at_x(1040.0));
    EXPECT_FALSE(w->loader->has_ground_collision_at_x(1080.0));
    EXPECT_TRUE(w->loader->has_ground_collision_at_x(1120.0));
}

TEST_F(StageLoaderTest, Stage01PitsCutThreeSpansAndNarrowerAreas) {
    auto w = stage("swamp_walk_01");
    StaticBody2D* ground = ground_of(*w->loader);
    ASSERT_EQ(ground->shape_count(), 3u);
    // These pairs are start and end, not start and width. The pits are the holes between them:
    // 1160 to 1224 and 4500 to 4572.
    EXPECT_EQ(w->loader->get_ground_spans(),
              (std::vector<Vector2i>{{0, 1160}, {1224, 4500}, {4572, 5396}}));
    const auto areas = w->loader->get_pit_recovery_areas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0]->name(), "SinkholeGap01Recovery");
    // The same 22 px inset applies: 1160 + 22 = 1182, and the 64 px gap leaves 64 - 44 = 20. The
    // second pit gives 72 - 44 = 28. The top is 752 here, against 800 on the second stage.
    EXPECT_EQ(areas[0]->shape_world_rect(0), Rect2(1182, 752, 20, 2048));
    EXPECT_EQ(areas[1]->name(), "BlackwaterWashout02Recovery");
    EXPECT_EQ(areas[1]->shape_world_rect(0), Rect2(4522, 752, 28, 2048));
    EXPECT_EQ(w->loader->get_pit_hazards().size(), 2u);
}

// A pit with only what the ground and recovery steps read.
std::shared_ptr<PitHazardDefinition> gap(const std::string& id, int x0, int x1) {
    auto p = std::make_shared<PitHazardDefinition>();
    p->hazard_id = id;
    p->floor_gap_x = {x0, x1};
    return p;
}

TEST(StageGroundSpans, PitsAreSortedBeforeTheSpansAreCutAndOverlapsAreRefused) {
    const auto right = gap("right_gap", 3000, 3072), left = gap("left_gap", 1000, 1064);
    // The right-hand pit is passed first on purpose. If the spans were cut in the order given, the
    // first would run to 3000, straight across the left pit.
    EXPECT_EQ(StageLoader::ground_spans_between({right.get(), left.get()}, 0, 5396),
              (std::vector<Vector2i>{{0, 1000}, {1064, 3000}, {3072, 5396}}));
    // Without pits the whole range comes back as one span.
    EXPECT_EQ(StageLoader::ground_spans_between({}, 0, 3916), (std::vector<Vector2i>{{0, 3916}}));

    // This gap starts at 1040, before the left one ends at 1064. Sorting cannot separate them, so
    // the call is refused and no span is cut.
    const auto overlapping = gap("overlap_gap", 1040, 1100);
    EXPECT_EQ(broken_contract([&] { StageLoader::ground_spans_between({left.get(), overlapping.get()}, 0, 5396); }),
              "Pit hazards must be ordered and non-overlapping");
}

TEST_F(StageLoaderTest, AGapNoWiderThanTheHeroBodyGetsNoRecoveryArea) {
    // Content validation refuses such a stage-01 gap first, so the step runs on a definition of its own.
    TestStageLoader loader;
    add_stage_layout(loader);
    // The definition is a copy because the catalog is shared by the whole suite. The loader then
    // holds the same object as def, so the later change to def->pit_hazards reaches it without a
    // new assignment.
    auto def = std::make_shared<StageDefinition>(*catalog->get_stage_definition("swamp_walk_01"));
    // A 44 px gap less 22 px on each side leaves an area of width 0, which is refused. The 45 px
    // gap below leaves 1 px and is accepted.
    def->pit_hazards = {gap("narrow_gap", 1000, 1044)};
    loader.definition_res = def;
    // The build step is called directly, without the normal start-up, so the loader has to find
    // its layer nodes first.
    ASSERT_TRUE(loader._resolve_scene_nodes());
    EXPECT_EQ(broken_contract([&] { loader._build_pit_recovery_areas(); }),
              "Pit recovery area is narrower than the player movement body");
    def->pit_hazards = {gap("just_wide_enough", 1000, 1045)};
    EXPECT_TRUE(loader._build_pit_recovery_areas());
}

TEST_F(StageLoaderTest, WorldBoundariesStopTheHeroExactlyOnTheRootBounds) {
    auto w = stage("swamp_walk_01");
    auto* left = w->loader->world_boundary_layer->child("WorldBoundary_left");
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->in_group("world_boundary"));
    struct Case {
        float start_x;
        const char* action;
        double stop_x;
    };
    // Each case starts a short way from its wall and pushes into it for 60 ticks. The 20 ticks
    // after release let the hero settle, so the stop can be compared exactly and a rebound or
    // creep would show.
    for (const Case c : {Case{260.0f, "move_left", 198.0}, Case{5140.0f, "move_right", 5198.0}}) {
        w->hero()->set_position({c.start_x, 704.0f});
        w->hold(c.action);
        w->run(60);
        w->let_go(c.action);
        w->run(20);
        EXPECT_EQ(double(w->hero()->position().x), c.stop_x) << c.action;
    }
}

TEST_F(StageLoaderTest, ArenaPlanesHoldTheHeroOnlyWhileSet) {
    auto w = stage("swamp_walk_01");
    StageLoader& loader = *w->loader;
    EXPECT_FALSE(loader.are_arena_planes_active());
    // Returns where the hero comes to rest: placed at from, walked for 40 ticks, then left for 20
    // without input.
    auto walk = [&](float from, const char* action) {
        w->hero()->set_position({from, 704.0f});
        w->hold(action);
        w->run(40);
        w->let_go(action);
        w->run(20);
        return double(w->hero()->position().x);
    };

    loader.set_arena_planes(1360, 2160);
    EXPECT_TRUE(loader.are_arena_planes_active());
    EXPECT_EQ(loader.get_arena_planes_x(), Vector2(1360, 2160));
    // The planes hold the body, not the root, so the root stops 22 px inside each one: 1360 + 22 =
    // 1382 and 2160 - 22 = 2138.
    EXPECT_EQ(walk(1500, "move_left"), 1382.0);
    EXPECT_EQ(walk(2000, "move_right"), 2138.0);

    // Set again while set: both walls move at once.
    loader.set_arena_planes(1400, 2100);
    EXPECT_EQ(walk(1500, "move_left"), 1422.0);
    EXPECT_EQ(walk(2000, "move_right"), 2078.0);

    loader.clear_arena_planes();
    EXPECT_FALSE(loader.are_arena_planes_active());
    // NaN stands for no planes. It never compares equal, even to itself, so the check has to use
    // isnan; an equality test would always fail.
    EXPECT_TRUE(std::isnan(loader.get_arena_planes_x().x) && std::isnan(loader.get_arena_planes_x().y));
    // The same walk that was stopped at 1382 and 1422 now passes the place of the old left wall.
    EXPECT_LT(walk(1500, "move_left"), 1360.0);
    auto* plane = static_cast<StaticBody2D*>(loader.arena_plane_layer->child("ArenaPlane_left"));
    // Clearing switches the wall's collision off and keeps the node, so the body can still be
    // looked up by name and stays in its group.
    EXPECT_EQ(plane->collision_layer(), 0u);
    EXPECT_EQ(plane->position(), Vector2(1400, 0)) << "a cleared wall stays where it stood";
    EXPECT_TRUE(plane->in_group("arena_plane"));

    // Equal bounds are refused as well as reversed ones would be by an ordering rule, and the
    // refused call leaves the planes inactive.
    EXPECT_EQ(broken_contract([&] { loader.set_arena_planes(2000, 2000); }), "Arena planes must be ordered");
    EXPECT_FALSE(loader.are_arena_planes_active());
}

TEST(StageObstacleQuery, ObstacleBetweenRootsNeedsTheBoxStrictlyInsideTheInterval) {
    StageLoader loader;
    auto def = std::make_shared<StageDefinition>();
    auto box = std::make_shared<TraversalObstacleDefinition>();
    box->obstacle_id = "box";
    box->collision_center = {1000, 684};
    box->collision_size = {48, 40};  // x 976 .. 1024
    def->traversal_obstacles = {box};
    loader.definition_res = def;
    struct Case {
        double a, b;
        bool between;
    };
    // The box counts when the interval overlaps its open range 976 to 1024. Ending at 976 or
    // starting at 1024 only touches it and gives false, while 1000 to 1000 lies inside and gives
    // true. The roots may come in either order, as 1100 and 900 show.
    for (const Case c : {Case{900, 1000, true}, Case{1024, 1100, false}, Case{1000, 1000, true},
                         Case{976, 976, false}, Case{1100, 900, true}, Case{900, 976, false}})
        EXPECT_EQ(loader.is_obstacle_between_roots(c.a, c.b), c.between) << c.a << " " << c.b;
}

TEST_F(StageLoaderTest, ObstacleBodiesStandOnTheirCollisionCentresAndMapBack) {
    auto w = stage("swamp_walk_01");
    auto* body = dynamic_cast<StaticBody2D*>(w->loader->obstacle_layer->child("root_hop_log_01"));
    ASSERT_NE(body, nullptr);
    // The box spans 664 to 704 vertically, so its lower edge rests exactly on the ground line.
    EXPECT_EQ(body->shape_world_rect(0), Rect2(936, 664, 48, 40));
    EXPECT_EQ(body->collision_layer(), CollisionLayers::WORLD_OBSTACLE);
    EXPECT_TRUE(body->in_group("traversal_obstacle"));
    ASSERT_NE(w->loader->get_obstacle_definition_for_collider(body), nullptr);
    EXPECT_EQ(w->loader->get_obstacle_definition_for_collider(body)->obstacle_id, "root_hop_log_01");
    // A collider that is not an obstacle, here the hero, gives null, and so does a null collider,
    // so callers can pass whatever they hit and test the result.
    EXPECT_EQ(w->loader->get_obstacle_definition_for_collider(w->hero()), nullptr);
    EXPECT_EQ(w->loader->get_obstacle_definition_for_collider(nullptr), nullptr);
}

TEST_F(StageLoaderTest, TheHeroStandsIdleAtTheSpawnRootBeforeStageReadyIsHeard) {
    auto w = stage("swamp_walk_02");
    // The listener's hero fields are checked as it recorded them, so they describe the hero at the
    // moment stage_ready was heard and not after later ticks.
    const ReadyListener& d = *w->director;
    EXPECT_EQ(d.ready_count, 1);
    EXPECT_EQ(d.definition, w->loader->definition_res);
    // This compares pointers: the loader hands out the catalog's own definition, not an equal
    // copy.
    EXPECT_EQ(d.definition, catalog->get_stage_definition("swamp_walk_02"));
    EXPECT_EQ(d.hero_root, Vector2(320, 704));
    EXPECT_EQ(d.hero_animation, "idle");
    EXPECT_TRUE(d.hero_playing);
    EXPECT_EQ(w->hero()->parent(), w->loader->stage_root);
    EXPECT_EQ(w->hero()->definition, w->loader->definition_res);
    EXPECT_EQ(w->hero()->sprite->offset(), Vector2(66, -136));
    EXPECT_EQ(w->loader->difficulty_profile, catalog->get_difficulty("normal"));
    EXPECT_EQ(w->loader->stage_min_x, 0);
    EXPECT_EQ(w->loader->stage_max_x, 6396);
    EXPECT_EQ(w->loader->stage_ground_y, 704);
    // Thirty ticks later the count is still one, so stage_ready is not repeated while the stage
    // runs.
    w->run(30);
    EXPECT_EQ(w->director->ready_count, 1);
}

TEST_F(StageLoaderTest, RecoveryAreaReportsTheHeroInTheTickOfTheMoveThatEnteredIt) {
    auto w = stage("swamp_walk_02");
    PlayerController* hero = w->hero();
    std::vector<std::pair<uint64_t, float>> reports;  // (tick, hero y) at each report
    w->loader->pit_recovery_body_entered.connect(w->director, [&](const std::string& id, Node* body) {
        EXPECT_EQ(id, "collapsed_causeway_gap_01");
        EXPECT_EQ(body, hero);
        reports.push_back({w->tree.tick_count(), hero->position().y});
    });
    // The director ticks after the hero: the tick it first sees the root below the fall line must
    // already have brought the report.
    uint64_t first_tick_below = 0;
    size_t reports_then = 0;
    w->director->on_tick_fn = [&] {
        // Only the first tick below 800, the top of the recovery area, is recorded, together with
        // the number of reports at that moment. A report arriving a tick late would leave
        // reports_then at 0.
        if (first_tick_below == 0 && hero->position().y > 800.0f) {
            first_tick_below = w->tree.tick_count();
            reports_then = reports.size();
        }
    };
    // 1080 is the middle of the gap between 1040 and 1120, so the hero has no ground under it and
    // falls straight into the area.
    hero->set_position({1080.0f, 704.0f});
    w->run(60);
    ASSERT_NE(first_tick_below, 0u);
    // There is one report for the entry, although the hero goes on for the rest of the 60 ticks.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports_then, 1u);
    EXPECT_EQ(reports[0].first, first_tick_below);
    EXPECT_GT(reports[0].second, 800.0f);
}

TEST_F(StageLoaderTest, AFailedStartUpCheckStopsTheStartUpBeforeAnythingIsAnnounced) {
    struct Case {
        const char* label;
        // Each change is applied to a setup that is otherwise valid, so the sentence logged can
        // only come from the one thing altered.
        std::function<void(StageSetup&)> change;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"no catalog", [](StageSetup& s) { s.catalog = nullptr; }, "StageLoader requires a StageCatalog"},
        {"unknown stage", [](StageSetup& s) { s.stage_id = "swamp_walk_09"; },
         "StageLoader stage id 'swamp_walk_09' is not registered in catalog 'kelvaro_stage_catalog'"},
        {"unknown difficulty", [](StageSetup& s) { s.difficulty_id = "nightmare"; },
         "StageLoader difficulty id 'nightmare' is not registered in catalog 'kelvaro_stage_catalog'"},
        {"no player scene", [](StageSetup& s) { s.player_scene.clear(); },
         "StageLoader requires player_scene assigned in scene"},
        {"not a hero", [](StageSetup& s) { s.player_scene = "ui/landing_screen.scene.json"; },
         "player_scene did not instantiate a PlayerController"},
    };
    for (const Case& c : cases) {
        // The release path: the check logs and the start-up stops there.
        ContractModeScope release(ContractMode::CONTINUE);
        // The capture must exist before the world, because the start-up runs while StageWorld is
        // being constructed.
        LogCapture log;
        StageSetup setup;
        setup.catalog = catalog;
        setup.stage_id = "swamp_walk_02";
        c.change(setup);
        StageWorld w(setup);
        ASSERT_FALSE(log.errors().empty()) << c.label;
        // The first error is the one compared, so the named check must be the first to fail.
        EXPECT_EQ(log.errors().front(), c.sentence) << c.label;
        EXPECT_EQ(w.director->ready_count, 0) << c.label;
        EXPECT_FALSE(w.loader->is_started()) << c.label;
        EXPECT_EQ(w.hero(), nullptr) << c.label;
    }
}

TEST_F(StageLoaderTest, AnInvalidStageDefinitionStopsTheStartUpWithItsOwnSentence) {
    // Copying the catalog copies its list of shared definitions, not the definitions themselves.
    // The stage is therefore copied too, and entry 1 of the new list is pointed at that copy,
    // which leaves the suite's catalog untouched.
    auto broken = std::make_shared<StageCatalog>(*catalog);
    auto def = std::make_shared<StageDefinition>(*catalog->get_stage_definition("swamp_walk_02"));
    // One marker fewer than there are narrative events is enough to break the count rule.
    def->story_marker_ids.pop_back();
    broken->definitions[1] = def;
    ContractModeScope release(ContractMode::CONTINUE);
    LogCapture log;
    StageSetup setup;
    setup.catalog = broken;
    setup.stage_id = "swamp_walk_02";
    StageWorld w(setup);
    EXPECT_TRUE(log.has_error_containing("story_marker_ids must match the narrative event count"));
    EXPECT_EQ(w.director->ready_count, 0);
    EXPECT_EQ(w.hero(), nullptr);
}

// The art step with one change to what it placed.
class AlteredArt : public TestStageLoader {
public:
    // This must be set before the loader enters the tree: the art step calls it without a check,
    // and calling an empty std::function throws.
    std::function<void(Node2D&)> alter;
    bool _build_stage_art() override {
        // The real step runs first and its own result is returned, so the start-up carries on and
        // the altered art has to be caught by a later check.
        const bool built = StageLoader::_build_stage_art();
        alter(*presentation_layer);
        return built;
    }
};

TEST_F(StageLoaderTest, AnObstacleWhoseSpriteDisagreesWithItsDataStopsTheStartUp) {
    struct Case {
        std::function<void(Node2D&)> alter;
        std::string sentence;
    };
    // Two kinds of mismatch, each with its own sentence. A sprite that is being freed or has moved
    // disagrees on placement; a sprite in its place with a changed or erased tag disagrees on its
    // data.
    const std::vector<Case> cases = {
        {[](Node2D& art) { art.child("root_hop_log_01")->free_later(); },
         "Obstacle visual root and collision center disagree: root_hop_log_01"},
        {[](Node2D& art) { static_cast<Node2D*>(art.child("fallen_log_02"))->set_position({2901, 704}); },
         "Obstacle visual root and collision center disagree: fallen_log_02"},
        {[](Node2D& art) { art.child("fallen_log_02")->meta().set("collision_size", Value(Vector2i{48, 41})); },
         "Obstacle art tags disagree with its data: fallen_log_02"},
        {[](Node2D& art) { art.child("root_hop_log_01")->meta().erase("asset_id"); },
         "Obstacle art tags disagree with its data: root_hop_log_01"},
    };
    for (const Case& c : cases) {
        ContractModeScope release(ContractMode::CONTINUE);
        LogCapture log;
        SceneTree tree;
        tree.add_service(std::make_unique<StageBus>());
        tree.add_service(std::make_unique<DevSettings>());
        auto loader = std::make_unique<AlteredArt>();
        loader->alter = c.alter;
        loader->stage_catalog = catalog;
        loader->player_scene = PLAYER_SCENE;
        add_stage_layout(*loader);
        // The tree takes ownership of the loader, so only this raw pointer is left for the checks,
        // and it is valid while the tree lives. The start-up has already run when the call
        // returns, which is why the log can be read at once.
        auto* l = static_cast<StageLoader*>(tree.set_current_scene(std::move(loader)));
        ASSERT_FALSE(log.errors().empty()) << c.sentence;
        EXPECT_EQ(log.errors().front(), c.sentence);
        EXPECT_FALSE(l->is_started());
        EXPECT_EQ(l->get_player(), nullptr);
    }
}

}  // namespace
}  // namespace kel::test
