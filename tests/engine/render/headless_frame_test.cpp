// A whole headless frame: a camera, a sprite and a polygon rasterized, saved as PNG, read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/scene_tree.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"

using namespace kel;

namespace {

// Draws in local coordinates. With the node at the camera's position, local (0, 0) lands on the
// screen centre (320, 180), from which the probe positions for the polygon, line and text follow.
class Diamond : public Node2D {
public:
    using Node2D::Node2D;
    void on_draw(Canvas& c) override {
        // A non-convex arrow head: the notch at (0, 4) must stay empty.
        c.draw_polygon({{0, -20}, {20, 20}, {0, 4}, {-20, 20}}, Color(1, 0.5f, 0, 1));
        // Two pixels wide around y 30, it covers local 29 to 31, which is screen rows 209 and 210.
        c.draw_line({-30, 30}, {30, 30}, Color(1, 1, 1, 1), 2);
        c.draw_text({-30, -30}, "Swamp", 12, Color(1, 1, 1, 1));
    }
};

}  // namespace

TEST(HeadlessFrame, CameraSpriteAndPolygonRasterizeAndSaveAsPng) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    // Gives the renderer a pixel surface to draw into; it has to be in place before the frame is
    // stepped for there to be an image to save.
    r.use_software_surface(640, 360);
    r.set_clear_color(Color(0, 0, 0, 1));
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("Scene"));
    auto* cam = scene->add<Camera2D>("Cam");
    cam->set_position({1000, 500});
    cam->set_offset({0.4f, 0});  // fractional view offset: items still land on whole pixels
    cam->make_current();

    auto* marker = scene->add<Sprite2D>("Marker");
    marker->set_texture(Textures::load("assets/samples/marker_cell.png"));
    marker->set_centered(false);
    marker->set_position({700, 400});  // screen (19.6 -> 20, 80)
    auto* mirrored = scene->add<Sprite2D>("Mirrored");
    mirrored->set_texture(Textures::load("assets/samples/marker_cell.png"));
    mirrored->set_centered(false);
    mirrored->set_mirror_x(true);
    mirrored->set_position({700, 420});  // screen (20, 100)

    auto* shape = scene->add<Diamond>("Shape");
    shape->set_position({1000, 500});  // screen centre
    // Children of this layer are placed in screen space, so the tile's position below is already
    // in pixels.
    auto* hud = scene->add<CanvasLayer>("Hud");
    auto* tile = hud->add<Sprite2D>("Tile");
    tile->set_texture(Textures::load("assets/samples/swamp_tile.png"));
    tile->set_centered(false);
    tile->set_position({600, 8});

    // One step is enough to draw the whole scene, so everything must be set up before it.
    tree.step_frame(1.0 / 60.0);

    const std::string file = (std::filesystem::temp_directory_path() / "kelvaro_headless_frame.png").string();
    ASSERT_TRUE(r.save_png(file));
    // The checks read the decoded file rather than the surface, so they cover the PNG writer and
    // reader as well as the rasterizer.
    auto png = Textures::decode_file(file);
    // An assertion rather than an expectation, because every check below dereferences the image.
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->size(), Vector2i(640, 360));

    const uint32_t red = Texture::pack(255, 0, 0, 255), blue = Texture::pack(0, 0, 255, 255);
    const uint32_t green = Texture::pack(0, 255, 0, 255), black = Texture::pack(0, 0, 0, 255);
    // The polygon's green of 0.5 becomes 127.5 and is expected to round up to 128.
    const uint32_t orange = Texture::pack(255, 128, 0, 255), white = Texture::pack(255, 255, 255, 255);
    struct Probe {
        int x, y;
        uint32_t word;
        const char* what;
    };
    // Marker probes are offsets from its corner at (20, 80): its colour changes at column 8, so x
    // 28 is blue. The green pixel at cell (3, 6) shows at (23, 86), and in the mirrored copy at
    // column 15 - 3 = 12, so at (32, 106). For the arrow head, y 186 is local 6, just past the
    // notch at 4, while y 175 is inside the body.
    const Probe probes[] = {
        {20, 80, red, "marker's left half at the rounded screen position"},
        {19, 80, black, "nothing left of it"},
        {28, 80, blue, "marker's right half"},
        {23, 86, green, "marker's probe pixel"},
        {20, 100, blue, "mirrored marker starts blue"},
        {32, 106, green, "mirrored probe pixel at 15 - 3"},
        {320, 175, orange, "polygon body"},
        {320, 186, black, "polygon notch"},
        {302, 197, orange, "polygon left barb"},
        {300, 209, white, "two-pixel line, upper row"},
        {300, 210, white, "two-pixel line, lower row"},
        {300, 211, black, "below the line"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(png->pixel_word(p.x, p.y), p.word) << p.what << " at " << p.x << "," << p.y;
    // The screen-space tile ignores the camera: it is a copy of the texture at (600, 8).
    auto tile_tex = Textures::load("assets/samples/swamp_tile.png");
    EXPECT_EQ(png->pixel_word(600, 8), tile_tex->pixel_word(0, 0));
    // The far corner, 31 pixels on in both directions, shows that the tile is drawn unscaled.
    EXPECT_EQ(png->pixel_word(631, 39), tile_tex->pixel_word(31, 31));
    // Some text pixels are lit above the shape.
    int lit = 0;
    // The text starts at local (-30, -30), which is screen (290, 150). The window spans rows 136
    // to 153 and stops above the arrow's tip at 160, so the shape cannot add to the count.
    for (int y = 150 - 14; y < 150 + 4; ++y)
        for (int x = 290; x < 340; ++x) lit += (png->pixel_word(x, y) & 0xff) > 128;
    // A loose minimum out of 900 pixels checks that glyphs were drawn without fixing their exact
    // form.
    EXPECT_GT(lit, 20);
    std::filesystem::remove(file);
}
