// The lane track: band, lane lines, scrolling dashes and streaks at their exact places, nothing
// before a course, and one drawing however many changes a frame brings.
#include "stages/blackwater_bonus_run_01/bonus_track_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "lanes/bonus_course_definition.h"

namespace kel {
namespace {

// Checks the track's draw commands in two ways: drawn() calls on_draw directly for exact geometry,
// while the last test runs a SceneTree to count drawings per frame. The commands come in a fixed
// order, band, lane lines and streaks last, and the tests index by it. configure() takes a bare
// pointer, so each test declares its course before the track or tree and thereby keeps it alive
// longer.
std::shared_ptr<BonusCourseDefinition> lanes_150_215_280() {
    auto c = std::make_shared<BonusCourseDefinition>();
    c->lane_y_values = {150.0f, 215.0f, 280.0f};
    return c;
}

// Uses a fresh canvas each time, so commands of an earlier distance cannot mix in. The result is a
// copy, as the canvas ends with the call.
std::vector<DrawCommand> drawn(BonusTrackRenderer& track) {
    Canvas canvas;
    track.on_draw(canvas);
    return canvas.commands();
}

// The dashes of one lane: lines 2 px wide whose y is the lane's y + 29.
std::vector<float> dash_starts(const std::vector<DrawCommand>& commands, float lane_y) {
    // Streak heights span the same range as the dashes, so the colour is tested along with y. Draw
    // order is kept, which makes front() the first dash drawn.
    std::vector<float> xs;
    for (const auto& c : commands)
        if (c.kind == DrawKind::LINE && c.points[0].y == lane_y + 29.0f && c.color == BonusTrackRenderer::DASH_COLOR)
            xs.push_back(c.points[0].x);
    return xs;
}

TEST(BonusTrackRenderer, BandLanesDashesAndStreaksAtDistanceZero) {
    auto course = lanes_150_215_280();
    BonusTrackRenderer track;
    EXPECT_TRUE(drawn(track).empty()) << "nothing before configure";
    track.configure(course.get());
    const auto commands = drawn(track);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].kind, DrawKind::RECT);
    // The band reaches 38 px beyond the outer lanes: 150 - 38 = 112 at the top and 280 + 38 = 318
    // at the bottom, a height of 206.
    EXPECT_EQ(commands[0].rect, Rect2(0, 112, 640, 206));
    EXPECT_EQ(commands[0].color, BonusTrackRenderer::BAND_COLOR);
    EXPECT_EQ(commands[1].points[0], Vector2(0, 150));
    EXPECT_EQ(commands[1].points[1], Vector2(640, 150));
    EXPECT_EQ(commands[1].width, 2.0f);

    const float lanes[] = {150, 215, 280};
    // Each lane starts 23 px, a quarter of the 92 px spacing, left of the one above. The last dash
    // starts within one spacing past the right edge, for example 0 + 7 * 92 = 644 or -23 + 8 * 92
    // = 713.
    const float firsts[] = {0, -23, -46};
    for (int i = 0; i < 3; ++i) {
        const auto xs = dash_starts(commands, lanes[i]);
        ASSERT_FALSE(xs.empty());
        EXPECT_EQ(xs.front(), firsts[i]) << i;
        EXPECT_LT(xs.back(), 640 + 92);
        EXPECT_GE(xs.back(), 640);
    }
    // The last 18 lines are the streaks.
    const std::vector<DrawCommand> streaks(commands.end() - 18, commands.end());
    EXPECT_EQ(streaks[0].points[0], Vector2(-110, 92));
    EXPECT_EQ(streaks[0].points[1], Vector2(-76, 92));
    EXPECT_EQ(streaks[0].width, 1.0f);
    EXPECT_FLOAT_EQ(streaks[0].color.a, 0.12f);
    EXPECT_EQ(streaks[5].points[0].y, 327.0f);
    for (const auto& s : streaks) {
        EXPECT_GE(s.points[0].y, 92.0f);
        EXPECT_LE(s.points[0].y, 327.0f);
    }
}

TEST(BonusTrackRenderer, DashesRepeatEvery184UnitsAndStreaksWrapOffScreen) {
    auto course = lanes_150_215_280();
    BonusTrackRenderer track;
    track.configure(course.get());
    track.set_distance(1000.0);
    const auto before = drawn(track);
    // 184 units are 92 px at two units a pixel, exactly one dash spacing, so the pictures must
    // match.
    track.set_distance(1184.0);
    const auto after = drawn(track);
    for (float y : {150.0f, 215.0f, 280.0f}) EXPECT_EQ(dash_starts(before, y), dash_starts(after, y)) << y;
    // Far along (and backwards) every streak still starts within its 220 px wider span.
    for (double d : {-5000.0, 123456.0}) {
        // The span is 640 + 220 = 860 px, from -110 up to but not including 750. The negative
        // distance matters because a C++ remainder keeps the dividend's sign, which could put a
        // streak left of -110.
        track.set_distance(d);
        const auto commands = drawn(track);
        for (auto it = commands.end() - 18; it != commands.end(); ++it) {
            EXPECT_GE(it->points[0].x, -110.0f) << d;
            EXPECT_LT(it->points[0].x, 750.0f) << d;
        }
    }
}

TEST(BonusTrackRenderer, TwoChangesInAFrameDrawOnce) {
    auto course = lanes_150_215_280();
    SceneTree tree;
    Renderer& renderer = tree.ext<Renderer>();
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("Scene"));
    auto* track = static_cast<BonusTrackRenderer*>(scene->add_child(std::make_unique<BonusTrackRenderer>()));
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(track->draw_count(), 0) << "no course yet";
    // Three changes, counting configure(), fall between two frames and must cost one drawing.
    track->configure(course.get());
    track->set_distance(10.0);
    track->set_distance(20.0);
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(track->draw_count(), 1);
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(track->draw_count(), 1) << "no change, no drawing";
    EXPECT_FALSE(renderer.recorder().of_item(track->object_id()).empty()) << "the last drawing is replayed";
}

}  // namespace
}  // namespace kel
