/*
 * Checks how JSON scene files become node trees. Loading gives a parsed scene that can be
 * instantiated again and again, and each instantiation builds new nodes. Some mistakes surface
 * while parsing and others only when nodes are built, so the tests keep the two steps apart. The
 * last test takes the same route through a SceneTree, where both kinds of failure come back from
 * switch_scene as an error code.
 */
#include "engine/resource/scene_file.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/io/packaged_data.h"
#include "engine/resource/resource_loader.h"
#include "resource_test_types.h"

namespace kel {
namespace {

using namespace kel::test;

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the node class along with the records, since scenes here name TestWidget as a
        // node type and also refer to records.
        register_test_types();
        PackagedData::set_data_root(std::string(KELVARO_TEST_FIXTURES) + "/resource");
        // Scene props can pull in records, so records cached by earlier tests are dropped before a
        // scene is loaded.
        ResourceLoader::clear_cache();
    }
    void TearDown() override {
        ResourceLoader::clear_cache();
        PackagedData::reset_data_root();
    }
};

TEST_F(SceneFileTest, InstanceWithOverrides) {
    SceneFile::LoadResult r = SceneFile::load("scenes/stage.scene.json");
    ASSERT_TRUE(r.scene) << r.message;
    std::string msg;
    // The returned pointer owns the whole tree. The raw child pointers taken below are valid only
    // while stage lives.
    std::unique_ptr<Node2D> stage = r.scene->instantiate_as<Node2D>(&msg);
    ASSERT_TRUE(stage) << msg;
    EXPECT_EQ(stage->name(), "Stage");
    EXPECT_EQ(stage->position(), Vector2(1.5f, 2.0f));
    EXPECT_EQ(stage->meta().get("tag", Value()).as_text(), "a");
    EXPECT_EQ(stage->meta().get("order", Value()).as_dict().entries().front().first, "b");

    auto* hud = dynamic_cast<TestWidget*>(stage->child("MyHUD"));
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->label, "over");                // overridden
    EXPECT_EQ(hud->size, Vector2(10.0f, 20.0f));  // kept from the instanced scene
    // An override adds to what the instanced scene brings: the node is in both groups, and its
    // children are Inner followed by Added. The plain instance further down has just one child.
    EXPECT_TRUE(hud->in_group("hud"));
    EXPECT_TRUE(hud->in_group("extra"));
    EXPECT_EQ(hud->meta().get("voice", Value()).as_text(), "hero");
    ASSERT_EQ(hud->child_count(), 2u);
    EXPECT_EQ(hud->child_at(0)->name(), "Inner");
    EXPECT_EQ(hud->child_at(1)->name(), "Added");

    // A plain instance keeps its own name and props.
    auto* plain = dynamic_cast<TestWidget*>(stage->child("HUD"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->label, "base");
    EXPECT_EQ(plain->child_count(), 1u);

    auto* w = dynamic_cast<TestWidget*>(stage->child("W"));
    ASSERT_NE(w, nullptr);
    // The prop holds the very object that the resource loader hands out for this path, not a copy
    // of it.
    EXPECT_EQ(w->profile.get(), ResourceLoader::load("content/shapes/box.res.json").resource.get());
    EXPECT_EQ(w->next, "scenes/hud.scene.json");
    EXPECT_EQ(w->cell, Vector2i(3, 4));
    EXPECT_EQ(w->tint, Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(w->area, Rect2(0, 0, 640, 360));
    ASSERT_EQ(w->points.size(), 3u);
    // Values inside a list are converted too, so the entries arrive as vectors and not as lists of
    // two numbers.
    EXPECT_EQ(w->points[1].as_vector2(), Vector2(4.0f, 2.0f));

    // Each instancing makes a fresh tree; the parsed file is cached.
    auto again = r.scene->instantiate();
    ASSERT_TRUE(again);
    // Because stage is still alive, the second tree cannot have been given its address by reuse.
    // The cast brings both sides to the same pointer type.
    EXPECT_NE(again.get(), static_cast<Node*>(stage.get()));
    EXPECT_TRUE(SceneFile::is_cached("scenes/stage.scene.json"));
    EXPECT_EQ(SceneFile::load("scenes/stage.scene.json").scene.get(), r.scene.get());
}

TEST_F(SceneFileTest, ARefusedPropFailsNamingFileNodeAndProp) {
    SceneFile::LoadResult r = SceneFile::load("scenes/bad_prop.scene.json");
    // The file loads without complaint. Whether a prop is accepted is for the node's set_prop to
    // say, and that is asked only when nodes are built.
    ASSERT_TRUE(r.scene) << r.message;
    std::string msg;
    EXPECT_FALSE(r.scene->instantiate(&msg));
    // The node is named by its path from the root, so the message alone is enough to find it in
    // the file.
    EXPECT_NE(msg.find("scenes/bad_prop.scene.json: node 'Root/W': prop 'colour'"), std::string::npos) << msg;
}

TEST_F(SceneFileTest, ParseFailuresNameTheNode) {
    struct Case {
        const char* json;
        const char* part;
    };
    // These texts already fail while parsing, before any node is built. Records and scenes that a
    // prop refers to are checked at this stage as well. A faulty child is named by its path, as in
    // 'R/C', which is why a slash inside a name has to be refused: it would make such paths
    // ambiguous.
    const Case cases[] = {
        {R"({"type": "Nope"})", "unknown node type 'Nope'"},
        {R"({"name": "X"})", "either \"type\" or \"instance\""},
        {R"({"type": "Node", "instance": "scenes/hud.scene.json"})", "either"},
        {R"({"type": "Node", "name": "R", "children": [{"type": "Node", "name": "C", "propz": {}}]})",
         "node 'R/C': unknown key \"propz\""},
        {R"({"type": "Node", "name": "a/b"})", "\"name\""},
        {R"({"type": "Node", "groups": [1]})", "\"groups\""},
        {R"({"type": "Node", "name": "R", "children": [{"instance": "scenes/none.scene.json"}]})",
         "cannot instance 'scenes/none.scene.json'"},
        {R"({"type": "Node", "children": [{"instance": "../x.scene.json"}]})", "Refused packaged path"},
        {R"({"type": "TestWidget", "props": {"profile": {"$res": "content/none.res.json"}}})",
         "prop 'profile'"},
        {R"({"type": "TestWidget", "props": {"next": {"$scene": "scenes/none.scene.json"}}})", "prop 'next'"},
        {R"({"type": "TestWidget", "props": {"cell": {"$vector2i": [1.5, 2]}}})", "prop 'cell'"},
        {R"({"type": "Node", "children": [{"instance": "scenes/loop.scene.json"}]})", "instances itself"},
    };
    for (const Case& c : cases) {
        SceneFile::LoadResult r = SceneFile::parse_text(c.json, "t.scene.json");
        EXPECT_FALSE(r.scene) << c.json;
        // A missing or refused file that is named inside the text still counts as corruption of
        // the text itself. Only a path passed in directly gets FILE_NOT_FOUND or
        // INVALID_PARAMETER, as the next test shows.
        EXPECT_EQ(r.error, Error::FILE_CORRUPT);
        EXPECT_NE(r.message.find("t.scene.json"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.part), std::string::npos) << c.json << " -> " << r.message;
    }
}

TEST_F(SceneFileTest, TreeSwitchesThroughTheInstalledLoader) {
    SceneTree tree;
    // Must come before the first switch, as the tree reads scene files through the loader
    // installed here.
    install_scene_loader(tree);
    // switch_scene answers only a code, so the name of the refused prop has to be read from the
    // log. The capture is set up before the failing calls so that it sees their output.
    LogCapture log;
    EXPECT_EQ(tree.switch_scene("../resource/scenes/stage.scene.json"), Error::INVALID_PARAMETER);
    EXPECT_EQ(tree.switch_scene("scenes/none.scene.json"), Error::FILE_NOT_FOUND);
    EXPECT_EQ(tree.switch_scene("scenes/corrupt.scene.json"), Error::FILE_CORRUPT);
    // This file parses but cannot be built, and the caller gets the same code as for text that
    // does not parse.
    EXPECT_EQ(tree.switch_scene("scenes/bad_prop.scene.json"), Error::FILE_CORRUPT);
    EXPECT_TRUE(log.has_error_containing("prop 'colour'"));
    EXPECT_FALSE(tree.scene_exists("scenes/none.scene.json"));
    EXPECT_FALSE(tree.scene_exists("scenes/corrupt.scene.json"));
    EXPECT_TRUE(tree.scene_exists("scenes/stage.scene.json"));

    ASSERT_EQ(tree.switch_scene("scenes/stage.scene.json"), Error::OK);
    // A frame is stepped before the tree is examined, so the checks do not depend on the new scene
    // being in place as soon as switch_scene returns.
    tree.step_frame(1.0 / 60.0);
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "Stage");
    EXPECT_TRUE(tree.current_scene()->in_tree());
    // The search reaches below the scene root: MyHUD, a child of Stage, is one of the two nodes.
    EXPECT_EQ(tree.nodes_in_group("hud").size(), 2u);
}

}  // namespace
}  // namespace kel
