// The mud crossing's builder: its own start-up over the packaged definition (backdrops, footing,
// the mud decal, the builder's world and hero, stage_ready), footing widths and alternation on
// authored span tables, the missing-cut sentence, and surface_at_x.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/actor_types.h"
#include "actors/player/player_controller.h"
#include "content/content_types.h"
#include "content/difficulty_profile.h"
#include "content/stage05/mire_crossing_stage_definition.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/io/packaged_data.h"
#include "engine/render/sprite2d.h"
#include "engine/render/texture.h"
#include "engine/resource/resource_loader.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"

namespace kel {
namespace {

using L = MireCrossingLoader;
constexpr const char* DEFINITION = "content/stage05/mire_crossing_05_stage_definition.res.json";

// A failed load fails the running test with the loader's own message, then still returns, handing
// null to the caller. The type registration comes before the load so that the load can find the
// types the resource names.
std::shared_ptr<const MireCrossingStageDefinition> packaged_definition() {
    PackagedData::reset_data_root();
    register_content_types();
    register_actor_types();
    std::string message;
    auto def = ResourceLoader::load_as<MireCrossingStageDefinition>(DEFINITION, &message);
    EXPECT_TRUE(def) << message;
    return def;
}

// The packaged definition with other mud spans (rows of x0, x1, surface).
std::shared_ptr<const MireCrossingStageDefinition> with_spans(
    const std::vector<std::tuple<double, double, const char*>>& rows) {
    // The copy is needed because packaged_definition() hands out a pointer to const: the rows are
    // swapped on a private object, and every other field keeps its packaged value. Rows go in
    // exactly as given, with no sorting or gap check here.
    auto def = std::make_shared<MireCrossingStageDefinition>(*packaged_definition());
    def->mud_spans.clear();
    for (auto [x0, x1, surface] : rows)
        def->mud_spans.push_back(Dict{{"x_range", List{x0, x1}}, {"surface", surface}});
    return def;
}

// Sets up a tree with its services and a loader that is built but not yet started. The gap between
// construction and start() lets a test change the loader first, as RefusesADefinitionOfAnotherKind
// does.
struct MireWorld {
    // The throwing contract mode turns a broken contract into a ContractViolation that a test can
    // catch. The default argument is evaluated before any member exists, so the packaged
    // definition loads before this mode takes effect.
    explicit MireWorld(std::shared_ptr<const MireCrossingStageDefinition> def = packaged_definition())
        : contract(ContractMode::THROW) {
        bus = tree.add_service(std::make_unique<StageBus>());
        tree.add_service(std::make_unique<DevSettings>());
        // Connected before start(), because the signal fires during start-up; a later connection
        // would leave ready at 0.
        bus->stage_ready.connect(&listener, [this](const std::shared_ptr<const StageDefinition>& d) {
            ++ready;
            announced = d;
        });
        auto l = std::make_unique<L>();
        l->definition_res = std::move(def);
        l->player_scene = "actors/player/player.scene.json";
        l->add_mire_layout();
        // Plain nodes stand under the names of the director and the HUD, so no director logic runs
        // here and the tests see the builder's work alone.
        l->add_child(std::make_unique<Node>("StageDirector"));
        l->add_child(std::make_unique<Node>("HUD"));
        loader = l.get();
        pending = std::move(l);
    }
    // Start-up runs inside this call: tests read the finished stage right after it and catch its
    // contract violations around it. It hands the loader to the tree and leaves pending empty, so
    // call it once per world.
    void start() { tree.set_current_scene(std::move(pending)); }

    // Returns the sprites in child order, which the tests rely on when they index footings from
    // left to right. Children of other types are passed over.
    std::vector<Sprite2D*> footing() const {
        std::vector<Sprite2D*> out;
        for (const auto& c : loader->presentation_layer->children())
            if (auto* s = dynamic_cast<Sprite2D*>(c.get())) out.push_back(s);
        return out;
    }

    // Members are destroyed in reverse order, so declaring this first keeps the throwing mode in
    // force until the tree and everything in it are gone.
    ContractModeScope contract;
    SceneTree tree;
    StageBus* bus = nullptr;
    // Non-owning, and valid both while pending holds the loader and after the tree has taken it.
    L* loader = nullptr;
    std::unique_ptr<L> pending;
    Node listener{"Listener"};
    int ready = 0;
    std::shared_ptr<const StageDefinition> announced;
};

// A path without a slash comes back whole, since npos + 1 wraps to 0.
std::string texture_file(const Sprite2D* s) {
    const std::string& p = s->texture()->path();
    return p.substr(p.rfind('/') + 1);
}

TEST(MireCrossingLoader, BuildsThePackagedStage) {
    MireWorld w;
    w.start();
    L* l = w.loader;
    ASSERT_TRUE(l->is_started());
    EXPECT_EQ(w.ready, 1);
    // Compares pointers: the signal must carry the very object the loader holds, not an equal
    // copy.
    EXPECT_EQ(w.announced, l->definition_res);
    EXPECT_EQ(l->stage_id, "mire_crossing_05");
    EXPECT_EQ(l->stage_min_x, 0);
    EXPECT_EQ(l->stage_max_x, 3916);
    EXPECT_EQ(l->stage_ground_y, 704);
    ASSERT_NE(l->difficulty_profile, nullptr);
    // Backdrops, top-left anchored, in order.
    ASSERT_EQ(l->panel_layer->child_count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto* s = dynamic_cast<Sprite2D*>(l->panel_layer->child_at(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name(), "MireBackdrop_" + std::to_string(L::BACKDROP_ORIGINS[i]));
        EXPECT_EQ(s->position(), Vector2(float(L::BACKDROP_ORIGINS[i]), 0));
        EXPECT_FALSE(s->centered());
        EXPECT_EQ(s->texture()->size(), Vector2i(1672, 941));
    }
    // Footing on every packaged safe span, stone and log in turn, never wider than its span.
    const struct {
        const char* file;
        float center_x;
    } expected[] = {{"mire_root_stone_island_01.png", 479},      {"mire_log_island_02_w240.png", 1000},
                    {"mire_root_stone_island_01_w122.png", 1321}, {"mire_log_island_02_w240.png", 1598},
                    {"mire_root_stone_island_01_w122.png", 1899}, {"mire_log_island_02_w240.png", 2200},
                    {"mire_root_stone_island_01_w100.png", 2490}, {"mire_log_island_02_w240.png", 2780},
                    {"mire_root_stone_island_01_w100.png", 3070}, {"mire_log_island_02.png", 3459}};
    const auto footing = w.footing();
    ASSERT_EQ(footing.size(), std::size(expected));
    for (size_t i = 0; i < footing.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(footing[i]->name(), strf("SafeFooting_%02d", int(i)));
        EXPECT_EQ(texture_file(footing[i]), expected[i].file);
        EXPECT_EQ(footing[i]->position().x, expected[i].center_x);
        // A centred sprite's bottom edge is its y plus half its height, so art of differing
        // heights must still end on the ground line at 704.
        EXPECT_EQ(footing[i]->position().y + float(footing[i]->texture()->height()) * 0.5f, 704.0f);
    }
    // Every packaged safe span is covered by its footing from end to end: no safe ground looks like mud.
    size_t placed = 0;
    // Only safe rows advance the footing index, so mud rows between them do not upset the pairing.
    for (const Dict& row : l->mire_definition()->mud_spans) {
        if (row.get("surface", Value()).as_text() != "safe") continue;
        const List range = row.get("x_range", Value()).as_list();
        ASSERT_LT(placed, footing.size());
        EXPECT_EQ(float(footing[placed++]->texture()->width()), float(range[1].as_real() - range[0].as_real()))
            << range[0].as_real();
    }
    // The decal: hidden, shallow, offset (0, 3), in its own layer below the hero.
    ASSERT_NE(l->sink_feedback, nullptr);
    EXPECT_EQ(l->sink_feedback->name(), "SinkFeedback");
    EXPECT_EQ(l->sink_feedback->parent(), l->surface_decal_layer);
    EXPECT_FALSE(l->sink_feedback->is_visible());
    EXPECT_EQ(texture_file(l->sink_feedback), "mud_shallow_surface.png");
    EXPECT_EQ(l->sink_feedback->offset(), Vector2(0, 3));
    EXPECT_TRUE(l->sink_feedback->centered());
    // This checks tree order only. The decal still draws over the hero's sprite, because its
    // effective z index is higher, as the director's test checks.
    EXPECT_LT(l->surface_decal_layer->index_in_parent(), l->get_player()->index_in_parent());
    // The builder's world: one flat ground span, walls 22 px outside the root bounds, the hero.
    EXPECT_EQ(l->get_ground_spans(), (std::vector<Vector2i>{{0, 3916}}));
    EXPECT_FALSE(l->are_arena_planes_active());
    ASSERT_NE(l->get_player(), nullptr);
    EXPECT_EQ(l->get_player()->position(), Vector2(320, 704));
    EXPECT_EQ(l->hazard_recovery_layer->child_count(), 0u);
    EXPECT_EQ(l->obstacle_layer->child_count(), 0u);
}

TEST(MireCrossingLoader, SurfaceAtXHoldsLeftEndsAndTheLastRightEnd) {
    MireWorld w;
    w.start();
    // A shared boundary belongs to the span on its right: 759.9 is still safe, 760 is mud, 879.9
    // is mud and 880 is safe again. 3916 is the stage's right end and must answer too.
    const struct {
        double x;
        const char* surface;
    } cases[] = {{197.0, "safe"}, {198.0, "safe"}, {759.9, "safe"}, {760.0, "mud"},  {879.9, "mud"},
                 {880.0, "safe"}, {2000.0, "mud"}, {3718.0, "safe"}, {3916.0, "safe"}, {1900.0, "safe"}};
    for (const auto& c : cases) EXPECT_EQ(w.loader->surface_at_x(c.x), c.surface) << c.x;
}

TEST(MireCrossingLoader, FootingWidthsFollowTheSpans) {
    // A 30-px safe span gets nothing and leaves the alternation; 300..350.6 takes the 50-px stone cut
    // centred at 325; the next placed footing is a log, cut to 240; a wide span shows the base art.
    MireWorld w(with_spans({{198, 300, "mud"},
                            {300, 350.6, "safe"},
                            {350.6, 400, "mud"},
                            {400, 430, "safe"},
                            {430, 500, "mud"},
                            {500, 740, "safe"},
                            {740, 1000, "mud"},
                            {1000, 1700, "safe"},
                            {1700, 3718, "mud"}}));
    w.start();
    const auto f = w.footing();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(texture_file(f[0]), "mire_root_stone_island_01_w050.png");
    EXPECT_EQ(f[0]->texture()->width(), 50);
    // The width drops its fraction, 50.6 to 50, where rounding would ask for a 51-px cut. The
    // centre is 325, not the exact midpoint 325.3.
    EXPECT_EQ(f[0]->position().x, 325.0f);
    EXPECT_EQ(texture_file(f[1]), "mire_log_island_02_w240.png");
    EXPECT_EQ(f[1]->position().x, 620.0f);
    // The span 1000 .. 1700 is 700 px, wider than the art, so the uncut file is centred at 1350.
    // It is stone because it is the third footing placed, although it is the fourth safe span.
    EXPECT_EQ(texture_file(f[2]), "mire_root_stone_island_01.png");
    EXPECT_EQ(f[2]->position().x, 1350.0f);
    EXPECT_LT(f[2]->texture()->width(), 700) << "bare ground at both sides";
}

TEST(MireCrossingLoader, ASpanWithoutItsCutStopsTheStartUp) {
    // 345 - 300 gives 45 px: unlike the 30-px span above, this is wide enough to need a footing,
    // but no art of that width exists.
    MireWorld w(with_spans({{198, 300, "mud"}, {300, 345, "safe"}, {345, 3718, "mud"}}));
    try {
        w.start();
        ADD_FAILURE() << "started without the 45-px cut";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "Missing authored Stage 5 footing width 45");
    }
    // The violation must come before the announcement, so listeners never hear of a half-built
    // stage.
    EXPECT_EQ(w.ready, 0);
}

TEST(MireCrossingLoader, RefusesADefinitionOfAnotherKind) {
    MireWorld w;
    // The field accepts any stage definition, so the kind is checked at start-up and not on
    // assignment.
    w.loader->definition_res = std::make_shared<StageDefinition>();
    try {
        w.start();
        ADD_FAILURE() << "started with a plain stage definition";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "MireCrossingLoader requires a MireCrossingStageDefinition");
    }
    EXPECT_EQ(w.ready, 0);
}

}  // namespace
}  // namespace kel
