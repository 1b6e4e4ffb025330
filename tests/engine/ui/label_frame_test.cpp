/*
 * Checks that labels, panels and polygons end up as the right pixels without a window. Each test
 * builds a scene tree, gives its renderer a software surface of fixed size, adds nodes under a
 * canvas layer and steps a frame; only then are draw records, surface pixels or a saved PNG read.
 * After a node is changed another frame is stepped before looking again, because the surface still
 * shows the previous one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/scene_tree.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/ui/button.h"
#include "engine/ui/filled_polygon.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

// Counts pixels of a PNG frame inside a rectangle that are brighter than the black background.
int lit_pixels(const Texture& png, Rect2 r) {
    int n = 0;
    // Right and bottom edges are left out, and fractional bounds are cut to whole pixels.
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x) {
            const Color c = png.pixel(x, y);
            // The three channels of white add up to 3.0, so a pixel has to pass half of that.
            // Faint pixels at the edge of a glyph are not counted.
            if (c.r + c.g + c.b > 1.5f) ++n;
        }
    return n;
}

TEST(LabelFrame, RenderedTextAppearsInAHeadlessPngFrame) {
    ASSERT_TRUE(Font::available());
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    r.set_clear_color(Color::black());
    // The tree takes over the scene node, and the add calls return plain pointers to nodes it
    // owns, so these must not be used after the tree is gone.
    auto* layer = tree.set_current_scene(std::make_unique<Node>("Scene"))->add<CanvasLayer>("Ui");
    auto* label = layer->add<Label>("Title", "KELVARO\nswamp");
    label->set_font_size(22);
    label->set_h_align(HAlign::CENTER);
    label->set_rect({200, 100, 240, 80});
    tree.step_frame(1.0 / 60.0);

    // The recorder has both lines, centred in the box.
    int texts = 0;
    for (const DrawRecord* rec : r.recorder().of_name("Title")) {
        if (rec->command.kind != DrawKind::TEXT) continue;
        ++texts;
        const float w = Font::measure_text(rec->command.text, 22).x;
        EXPECT_NEAR(rec->command.points[0].x, 200 + (240 - w) / 2, 1.0f) << rec->command.text;
    }
    // The line break in the text has to give two draw records, one for each line.
    EXPECT_EQ(texts, 2);

    test::TempFolder tmp;
    const std::string file = tmp.file("label.png");
    ASSERT_TRUE(r.save_png(file));
    auto png = Textures::decode_file(file);
    ASSERT_NE(png, nullptr);
    const Vector2 first = Font::measure_text("KELVARO", 22);
    // The first line starts at the top of the label, y = 100, and uses the same centring as above.
    const Rect2 line1(200 + (240 - first.x) / 2, 100, first.x, Font::line_height(22));
    // The exact number of lit pixels depends on the glyph shapes, so only a lower bound is asked
    // for.
    EXPECT_GT(lit_pixels(*png, line1), 40);
    // The label covers rows 100 to 179. The dark areas end at row 90 and begin again at 190, which
    // leaves ten rows of slack on either side.
    EXPECT_EQ(lit_pixels(*png, {0, 0, 640, 90}), 0);     // nothing above the label
    EXPECT_EQ(lit_pixels(*png, {0, 190, 640, 170}), 0);  // nor below it

    label->hide();
    // Hiding shows up in the picture only once a new frame has been drawn; the PNG is then written
    // over the first one.
    tree.step_frame(1.0 / 60.0);
    ASSERT_TRUE(r.save_png(file));
    EXPECT_EQ(lit_pixels(*Textures::decode_file(file), line1), 0);
}

TEST(LabelFrame, StyleBoxesDrawBorderAndBackground) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(64, 64);
    r.set_clear_color(Color::black());
    auto* panel =
        tree.set_current_scene(std::make_unique<Node>("Scene"))->add<CanvasLayer>("Ui")->add<Panel>("P");
    StyleBoxFlat box(Color(0, 0, 1));
    box.border_color = Color(1, 0, 0);
    // The order is left, top, right, bottom. With the panel at 8, 8 the left border fills columns
    // 8 and 9 and the top border rows 8 to 11, so the background starts at column 10 and row 12.
    box.border_width = {2, 4, 2, 4};
    panel->set_style_override("panel", box);
    panel->set_rect({8, 8, 40, 40});
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(r.pixel(28, 9), Color(1, 0, 0, 1));  // top border, 4 wide
    EXPECT_EQ(r.pixel(28, 11), Color(1, 0, 0, 1));
    EXPECT_EQ(r.pixel(28, 12), Color(0, 0, 1, 1));  // background
    EXPECT_EQ(r.pixel(9, 28), Color(1, 0, 0, 1));   // left border, 2 wide
    EXPECT_EQ(r.pixel(10, 28), Color(0, 0, 1, 1));
    EXPECT_EQ(r.pixel(4, 4), Color(0, 0, 0, 1));

    box.set_corner_radius_all(10);
    // The local box has changed since it was handed over, so it is set again for the panel to pick
    // up the corners.
    panel->set_style_override("panel", box);
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(r.pixel(8, 8), Color(0, 0, 0, 1));  // the rounded corner leaves the corner pixel out
    // Column 28 is 20 pixels from the panel's left edge, well past the corner radius of 10, so the
    // straight part of the border is unchanged.
    EXPECT_EQ(r.pixel(28, 9), Color(1, 0, 0, 1));
    EXPECT_EQ(r.pixel(28, 28), Color(0, 0, 1, 1));
}

TEST(PolygonFrame, NotchedPolygonFromSceneProps) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(64, 64);
    r.set_clear_color(Color::black());
    auto* seg = tree.set_current_scene(std::make_unique<Node>("Scene"))
                    ->add<CanvasLayer>("Ui")
                    ->add<FilledPolygon>("S");
    // A 20 x 10 bar with a notch cut up into its bottom edge to half its height.
    const List points{Value(Vector2(0, 0)), Value(Vector2(20, 0)), Value(Vector2(20, 10)),
                      Value(Vector2(10, 5)), Value(Vector2(0, 10))};
    ASSERT_TRUE(seg->set_prop("points", Value(points)));
    ASSERT_TRUE(seg->set_prop("color", Value(Color(1, 0, 0))));
    // The entries are plain numbers where points are needed, so the whole list is turned down.
    EXPECT_FALSE(seg->set_prop("points", Value(List{Value(1.0), Value(2.0)})));
    EXPECT_EQ(seg->points().size(), 5u) << "a refused list leaves the points alone";
    // Points are relative to the node's rectangle, so (0, 0) lands on pixel (10, 10).
    seg->set_rect({10, 10, 20, 10});
    EXPECT_EQ(seg->mouse_filter(), MouseFilter::IGNORE);
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(r.pixel(12, 12), Color(1, 0, 0, 1));
    // This is (18, 8) in the polygon's own coordinates. The slanted edge from (20, 10) to (10, 5)
    // is at y = 9 there, so the pixel lies just inside.
    EXPECT_EQ(r.pixel(28, 18), Color(1, 0, 0, 1));
    // Here the local point is (10, 8), below the tip of the notch at (10, 5), so the background
    // shows through.
    EXPECT_EQ(r.pixel(20, 18), Color(0, 0, 0, 1)) << "inside the notch";
    EXPECT_EQ(r.pixel(5, 5), Color(0, 0, 0, 1));

    seg->set_color(Color(0, 1, 0));
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(r.pixel(12, 12), Color(0, 1, 0, 1));
}

}  // namespace
}  // namespace kel
