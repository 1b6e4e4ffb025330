// The renderer: placement on whole pixels, flipped sprites, tints, drawing order, layers, redraws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_window_backend.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"

using namespace kel;

namespace {

// Fills a picture with one packed word, so a test can tell where a sprite landed by its rectangle
// alone; 0xffffffff is opaque white. The size_t casts make the count before any int multiplication
// could overflow.
std::shared_ptr<Texture> solid(int w, int h, uint32_t word) {
    return Texture::from_pixels(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), word));
}

// A fresh tree with an empty scene for each test. Tests add nodes under `scene`, run a frame, then
// read what the recorder kept or what the software surface shows.
struct Scene : ::testing::Test {
    // Declared first because the initialisers of `renderer` and `scene` below both use it, and
    // members are built in order of declaration.
    SceneTree tree;
    Renderer& renderer = tree.ext<Renderer>();
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("Scene"));

    // For items expected to issue a single draw command. EXPECT does not stop the test, so with no
    // record at all it hands back an empty one and the caller's comparisons fail instead of
    // reading past the end. Read the result before drawing another frame, since the records belong
    // to the frame just drawn.
    const DrawRecord& only_record(const Node* item) {
        auto recs = renderer.recorder().of_item(item->object_id());
        EXPECT_EQ(recs.size(), 1u) << item->name();
        static DrawRecord none;
        return recs.empty() ? none : *recs[0];
    }
    // One name per record, in the order drawn; an item that issues two commands appears twice.
    std::vector<std::string> drawn_names() {
        std::vector<std::string> out;
        for (auto& r : renderer.recorder().records()) out.push_back(r.item_name);
        return out;
    }
};

// Draws one rectangle and counts its drawings.
class Box : public Node2D {
public:
    using Node2D::Node2D;
    // Counts runs of on_draw, not frames: a frame that replays the kept commands leaves it as it
    // was.
    int draws = 0;
    // A plain field, so changing it does not ask for a redraw; the caller has to follow it with
    // request_redraw().
    Color color = Color::white();
    void on_draw(Canvas& c) override {
        ++draws;
        c.draw_rect(Rect2(0, 0, 4, 4), color);
    }
};

}  // namespace

// Half away from zero in screen space, never truncation: a root at 5659.5 under a camera centred
// on 5660 stands at screen x 319.5 and draws at 320; one at -0.5 with no camera draws at -1.
TEST_F(Scene, UnrotatedItemsLandOnWholePixelsRoundedHalfAwayFromZero) {
    // With a camera, the screen x is world - camera + 320, half of the 640 wide view.
    struct Case {
        float world_x;
        float camera_x;  // NAN: screen space, no camera
        float expected_screen_x;
    };
    // The halves below zero tell the rounding rules apart: floor(x + 0.5) would put -2.5 at -2,
    // and half-to-even would put 2.5 at 2. 5659.9995 comes to 319.9995, which truncation would
    // draw at 319. 5659.5 under a camera at 5659 is 320.5 and goes up to 321, while 319.4 goes
    // down to 319.
    const Case cases[] = {
        {5659.5f, 5660.0f, 320.0f}, {5659.9995f, 5660.0f, 320.0f}, {-0.5f, NAN, -1.0f},
        {2.5f, NAN, 3.0f},          {-2.5f, NAN, -3.0f},           {5659.5f, 5659.0f, 321.0f},
        {5659.4f, 5660.0f, 319.0f},
    };
    auto tex = solid(8, 8, 0xffffffffu);
    for (const Case& c : cases) {
        // Each case has its own tree, so a camera made current by one case cannot shift the next.
        SceneTree t;
        Renderer& r = t.ext<Renderer>();
        Node* s = t.set_current_scene(std::make_unique<Node2D>("S"));
        auto* root = s->add<Node2D>("Root");
        // The fraction sits on the parent, not on the sprite, so the test also covers a position
        // that is inherited.
        root->set_position({c.world_x, 100.0f});
        auto* sprite = root->add<Sprite2D>("Sprite");
        sprite->set_texture(tex);
        // Puts the rectangle's corner on the root; centred, the 8 pixel picture would start 4
        // pixels to the left.
        sprite->set_centered(false);
        // NAN compares unequal even to itself, so only isnan can recognise the cases without a
        // camera.
        if (!std::isnan(c.camera_x)) {
            auto* cam = s->add<Camera2D>("Cam");
            cam->set_position({c.camera_x, 100.0f});
            cam->make_current();
        }
        t.step_frame(1.0 / 60.0);
        auto recs = r.recorder().of_item(sprite->object_id());
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0]->command.rect.position.x, c.expected_screen_x) << "world x " << c.world_x;
    }
}

// Asks for the transform directly, without drawing a frame. At a quarter turn 10.25 stays as it
// is; back at no rotation the same position rounds to 10.
TEST_F(Scene, RotatedItemsAreNotSnapped) {
    auto* sprite = scene->add<Sprite2D>("Sprite");
    sprite->set_texture(solid(4, 4, 0xffffffffu));
    sprite->set_centered(false);
    sprite->set_position({10.25f, 0.0f});
    sprite->set_rotation(float(M_PI / 2));
    EXPECT_FLOAT_EQ(renderer.item_screen_transform(sprite).origin.x, 10.25f);
    sprite->set_rotation(0.0f);
    EXPECT_FLOAT_EQ(renderer.item_screen_transform(sprite).origin.x, 10.0f);
}

// The regular enemy's geometry: a 384x192 cell with its pivot (128, 176) on the root when facing
// right; facing left the picture mirrors, the offset becomes (-64, -80), and the mirrored pivot
// (256, 176) lands on the root.
TEST_F(Scene, FlippedSpriteMirrorsThePictureAndKeepsItsOffset) {
    // pixel_word needs real pixels to read; without a surface a frame is only recorded.
    renderer.use_software_surface(640, 360);
    std::vector<uint32_t> px(384 * 192, Texture::pack(40, 40, 40, 255));
    // Rows follow one another, so the index is y * width + x: row 176, column 128.
    px[176 * 384 + 128] = Texture::pack(0, 255, 0, 255);  // the pivot pixel
    auto cell = Texture::from_pixels(384, 192, px);
    auto* sprite = scene->add<Sprite2D>("Enemy");
    sprite->set_texture(cell);
    sprite->set_position({320.0f, 300.0f});

    // The offset is half the cell minus the pivot: 192 - 128 = 64 and 96 - 176 = -80. The sprite
    // is centred, so its corner falls at (192, 124), and the pivot pixel at 192 + 128 = 320, 124 +
    // 176 = 300.
    sprite->set_offset({64.0f, -80.0f});
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(only_record(sprite).command.rect, Rect2(320 + 64 - 192, 300 - 80 - 96, 384, 192));
    EXPECT_FALSE(only_record(sprite).command.flip_h);
    EXPECT_EQ(renderer.pixel_word(320, 300), Texture::pack(0, 255, 0, 255));

    // The flip leaves the offset alone, so the caller negates its x itself. The corner is then at
    // 320 - 64 - 192 = 64.
    sprite->set_mirror_x(true);
    sprite->set_offset({-64.0f, -80.0f});
    tree.step_frame(1.0 / 60.0);
    const DrawRecord& rec = only_record(sprite);
    EXPECT_EQ(rec.command.rect, Rect2(320 - 64 - 192, 300 - 80 - 96, 384, 192));
    EXPECT_TRUE(rec.command.flip_h);
    // Mirrored column 128 is column 255 of the picture, which stands at 320 - 256 + 255 = 319.
    EXPECT_EQ(renderer.pixel_word(319, 300), Texture::pack(0, 255, 0, 255));
    // Pixel 320 is column 256 of the mirrored picture, which shows source column 383 - 256 = 127,
    // plain grey. The mirrored pivot is the boundary between columns 255 and 256, hence the shift
    // of one pixel.
    EXPECT_NE(renderer.pixel_word(320, 300), Texture::pack(0, 255, 0, 255));
}

// Centred, the rectangle starts at (7 - 5, 2 - 3) = (2, -1), and mirroring must not change that.
// With centring off it starts at the offset itself, still mirrored.
TEST_F(Scene, FlipMirrorsOnlyThePictureNotTheOffset) {
    auto* sprite = scene->add<Sprite2D>("S");
    sprite->set_texture(solid(10, 6, 0xffffffffu));
    sprite->set_offset({7.0f, 2.0f});
    const Rect2 before = sprite->draw_rect();
    sprite->set_mirror_x(true);
    EXPECT_EQ(sprite->draw_rect(), before);
    sprite->set_centered(false);
    EXPECT_EQ(sprite->draw_rect(), Rect2(7, 2, 10, 6));
}

// The sprite's final colour is the parent's tint times its own self tint: green is 1.12 * 0.5 =
// 0.56, while red and blue keep the parent's 1.18 and 0.72.
TEST_F(Scene, TintsMultiplyAndChannelsAboveOneBrighten) {
    renderer.use_software_surface(64, 64);
    auto* parent = scene->add<Node2D>("Parent");
    parent->set_tint(Color(1.18f, 1.12f, 0.72f, 1.0f));
    parent->set_self_tint(Color(0.0f, 0.0f, 0.0f, 1.0f));  // the parent's own: never reaches the child
    auto* sprite = parent->add<Sprite2D>("S");
    // Mid grey leaves room to brighten: 128 * 1.18 is about 151, below 255, so the pixel shows the
    // factor above one without being clipped.
    sprite->set_texture(solid(8, 8, Texture::pack(128, 128, 128, 255)));
    sprite->set_centered(false);
    sprite->set_self_tint(Color(1.0f, 0.5f, 1.0f, 1.0f));  // the sprite's own flash multiplies in
    tree.step_frame(1.0 / 60.0);
    const Color rec = only_record(sprite).command.color;
    EXPECT_FLOAT_EQ(rec.r, 1.18f);  // final colour, unclamped
    EXPECT_FLOAT_EQ(rec.g, 0.56f);
    const Color p = renderer.pixel(2, 2);
    // The surface holds 8 bits a channel, so two steps of 255 are allowed for rounding.
    EXPECT_NEAR(p.r, 128 / 255.0 * 1.18, 2.0 / 255);
    EXPECT_NEAR(p.g, 128 / 255.0 * 0.56, 2.0 / 255);
    EXPECT_NEAR(p.b, 128 / 255.0 * 0.72, 2.0 / 255);
}

// The z values oppose the layers on purpose: BackBox has the highest z but is drawn first, and
// HudBox has a low one but is drawn last. Hud is also added before Back, so tree order cannot give
// the right answer by chance.
TEST_F(Scene, OrderIsLayerThenZThenTreeOrderAndHiddenNodesHideTheirSubtree) {
    auto add_box = [](Node* parent, const char* name, int z) {
        auto* b = parent->add<Box>(name);
        b->set_z_index(z);
        return b;
    };
    auto* hud = scene->add<CanvasLayer>("Hud");
    hud->set_layer(5);
    add_box(hud, "HudBox", -50);
    auto* back = scene->add<CanvasLayer>("Back");
    back->set_layer(-1);
    add_box(back, "BackBox", 100);
    add_box(scene, "A", 0);
    auto* b = add_box(scene, "B", -100);
    add_box(b, "BChild", 4);  // relative: -96
    add_box(scene, "C", 0);
    auto* hidden = add_box(scene, "Hidden", 0);
    add_box(hidden, "UnderHidden", 10);
    // UnderHidden is not hidden itself and its z of 10 would place it after C; its absence from
    // the list shows that the parent's state reaches it.
    hidden->hide();
    tree.step_frame(1.0 / 60.0);
    // Within the scene's own layer the z values are B -100, BChild -96, then A and C, both 0 and
    // so in tree order.
    EXPECT_EQ(drawn_names(), (std::vector<std::string>{"BackBox", "B", "BChild", "A", "C", "HudBox"}));
}

// The camera's centre maps to (320, 180), the middle of the 640x360 view. World and Moving stand
// exactly there, while Fixed keeps its own coordinates.
TEST_F(Scene, ScreenLayersIgnoreTheCameraAndFollowingLayersUseIt) {
    auto* cam = scene->add<Camera2D>("Cam");
    cam->set_position({1000.0f, 500.0f});
    cam->make_current();
    auto* world = scene->add<Box>("World");
    world->set_position({1000.0f, 500.0f});
    auto* hud = scene->add<CanvasLayer>("Hud");
    auto* fixed = hud->add<Box>("Fixed");
    fixed->set_position({10.0f, 10.0f});
    auto* follow = scene->add<CanvasLayer>("Follow");
    follow->set_follows_camera(true);
    auto* moving = follow->add<Box>("Moving");
    moving->set_position({1000.0f, 500.0f});
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(only_record(world).command.rect.position, Vector2(320, 180));
    EXPECT_EQ(only_record(fixed).command.rect.position, Vector2(10, 10));
    EXPECT_EQ(only_record(moving).command.rect.position, Vector2(320, 180));
}

TEST(CanvasLayerProps, LayerNumbersOutsideIntAreRefusedNotWrapped) {
    CanvasLayer layer("Banner");
    EXPECT_TRUE(layer.set_prop("layer", Value(30)));
    EXPECT_TRUE(layer.set_prop("follows_camera", Value(true)));
    // Cut to 32 bits, the first two would become 0 and -5, both plausible layers. 30.0 and true
    // are refused for their type, and as 30.0 equals the layer already set, only the return value
    // can show that.
    for (const Value& bad :
         {Value(int64_t(1) << 32), Value(-(int64_t(1) << 32) - 5), Value(30.0), Value(true)})
        EXPECT_FALSE(layer.set_prop("layer", bad));
    EXPECT_EQ(layer.layer(), 30);
    EXPECT_TRUE(layer.follows_camera());
}

TEST(CanvasItemProps, ZIndexOutsideIntIsRefusedNotWrapped) {
    Node2D item("Reeds");
    EXPECT_TRUE(item.set_prop("z_index", Value(-3)));
    // Cut to 32 bits, these would become 0 and INT32_MIN; 2.0 is refused for its type.
    for (const Value& bad : {Value(int64_t(1) << 32), Value(int64_t(INT32_MAX) + 1), Value(2.0)})
        EXPECT_FALSE(item.set_prop("z_index", bad));
    EXPECT_EQ(item.z_index(), -3);
}

TEST_F(Scene, CustomDrawingRunsOnceAfterRequestsAndIsReplayedUntilTheNext) {
    auto* box = scene->add<Box>("Box");
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(box->draws, 1);
    tree.step_frame(1.0 / 60.0);
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(box->draws, 1);
    EXPECT_EQ(renderer.recorder().of_item(box->object_id()).size(), 1u);  // still replayed
    box->color = Color(1, 0, 0, 1);
    box->request_redraw();
    // Two requests before a frame merge into one drawing, so the count goes from 1 to 2, not 3.
    box->request_redraw();
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(box->draws, 2);
    EXPECT_EQ(only_record(box).command.color, Color(1, 0, 0, 1));
    box->hide();
    box->request_redraw();
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(box->draws, 2);  // hidden: waits until shown
    box->show();
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(box->draws, 3);
}

TEST(WindowLogicalSize, AtLeast640x360AndWidenedToTheWindowsShape) {
    struct Case {
        int w, h;
        Vector2i logical;
    };
    // The expected sizes are the window divided by the smaller of w / 640 and h / 360. 2400x1080
    // gives min(3.75, 3) = 3, so 800x360; 800x800 gives min(1.25, 2.22) = 1.25, so 640x640. An
    // empty window gets the minimum size.
    const Case cases[] = {{1280, 720, {640, 360}}, {1920, 1080, {640, 360}}, {2400, 1080, {800, 360}},
                          {800, 800, {640, 640}},  {640, 360, {640, 360}},   {0, 0, {640, 360}}};
    for (const Case& c : cases)
        EXPECT_EQ(SdlWindowBackend::logical_size_for(c.w, c.h, 640, 360), c.logical) << c.w << "x" << c.h;
}

TEST_F(Scene, RecorderHoldsScreenCoordinatesAndFinalColours) {
    class Label : public Node2D {
    public:
        using Node2D::Node2D;
        void on_draw(Canvas& c) override {
            c.draw_text({8, -132}, "APPLIED (0.000,0.000)", 9, Color(0.3f, 1.0f, 0.65f, 1.0f));
            c.draw_line({0, 0}, {10, 0}, Color(1, 1, 1, 1), 1.5f);
        }
    };
    auto* cam = scene->add<Camera2D>("Cam");
    cam->set_position({500, 400});
    cam->make_current();
    auto* label = scene->add<Label>("Label");
    label->set_position({510, 500});
    label->set_tint(Color(1, 1, 1, 0.5f));
    tree.step_frame(1.0 / 60.0);
    // Two commands make two records, in the order of the calls, so only_record would not do here.
    auto recs = renderer.recorder().of_name("Label");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]->command.kind, DrawKind::TEXT);
    // The label stands at (510 - 500 + 320, 500 - 400 + 180) = (330, 280), and the text's own
    // position is added to that.
    EXPECT_EQ(recs[0]->command.points[0], Vector2(330 + 8, 280 - 132));
    EXPECT_EQ(recs[0]->command.text, "APPLIED (0.000,0.000)");
    // The label's tint halves the alpha and leaves the other channels as drawn.
    EXPECT_EQ(recs[0]->command.color, Color(0.3f, 1.0f, 0.65f, 0.5f));
    EXPECT_EQ(recs[1]->command.points, (std::vector<Vector2>{{330, 280}, {340, 280}}));
    EXPECT_FLOAT_EQ(recs[1]->command.width, 1.5f);
}

// Art is decoded when a frame shows it, before that frame draws it, and art still waiting is then
// decoded ahead by the background workers; a frame that draws nothing into pixels decodes nothing.
TEST_F(Scene, AFrameDecodesTheArtItShowsAndTheRestIsDecodedAhead) {
    // Returns the texture so that the test holds it and can ask about its decoding later.
    auto place = [&](const char* name, const char* texture, Vector2 at) {
        auto* s = scene->add<Sprite2D>(name);
        s->set_texture(Textures::load(texture));
        s->set_centered(false);
        s->set_position(at);
        return s->texture();
    };
    const auto shown = place("Shown", "assets/samples/marker_cell.png", {620, 340});   // a corner on screen
    const auto beyond = place("Beyond", "assets/samples/blob_strip.png", {640, 100});  // just off the right edge
    ASSERT_TRUE(shown && beyond);
    // Textures are shared by path, so the checks below mean something only if nobody has decoded
    // this one yet.
    ASSERT_FALSE(shown->is_decoded());
    renderer.draw_frame();  // recorded only: no pixels wanted
    EXPECT_FALSE(shown->is_decoded());
    Textures::set_deferred_decoding(true);  // nothing ahead: only what the frame shows
    renderer.use_software_surface(640, 360);
    renderer.draw_frame();
    EXPECT_TRUE(shown->is_decoded());
    EXPECT_FALSE(beyond->is_decoded());
    EXPECT_NE(renderer.pixel_word(625, 345), 0u);
    // The switch is shared by all textures, so it must be turned back for later tests; here it
    // also lets the next frame start decoding ahead.
    Textures::set_deferred_decoding(false);
    renderer.draw_frame();
    // The workers run beside this thread, so without waiting the check below could come too early.
    Textures::wait_for_decode_ahead();
    EXPECT_TRUE(beyond->is_decoded());
}

// A frame that would draw what the backend already holds is not drawn again; any change to an
// item's drawing, place, tint or the set of items draws it. The recorder sees every frame.
TEST_F(Scene, AnUnchangedFrameIsNotDrawnAgain) {
    renderer.use_software_surface(64, 64);
    auto* a = scene->add<Sprite2D>("A");
    a->set_texture(solid(8, 8, Texture::pack(255, 0, 0, 255)));
    a->set_centered(false);
    a->set_position({4, 4});
    renderer.draw_frame();
    renderer.draw_frame();
    // frames_drawn counts calls to draw_frame; frames_painted counts those that really put pixels
    // on the surface.
    EXPECT_EQ(renderer.frames_drawn(), 2u);
    EXPECT_EQ(renderer.frames_painted(), 1u);
    EXPECT_EQ(renderer.pixel_word(6, 6), Texture::pack(255, 0, 0, 255));
    EXPECT_EQ(renderer.recorder().records().size(), 1u);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes add up, each made on top of the last. "redrawn" produces the same commands as
    // before, yet the request alone is enough to paint.
    const Change changes[] = {
        {"moved", [&] { a->set_position({20, 4}); }},
        {"tinted", [&] { a->set_tint({1, 1, 1, 0.5f}); }},
        {"redrawn", [&] { a->request_redraw(); }},
        {"another item", [&] { scene->add<Sprite2D>("B")->set_texture(solid(2, 2, 0xFFFFFFFFu)); }},
        {"hidden", [&] { a->hide(); }},
        {"cleared to another colour", [&] { renderer.set_clear_color(Color(0, 0, 1, 1)); }},
    };
    uint64_t painted = renderer.frames_painted();
    for (const Change& c : changes) {
        c.make();
        renderer.draw_frame();
        // The expected count rises by one for each change, and the second frame must leave it
        // there. It starts at 1, so the six changes bring it to 7.
        EXPECT_EQ(renderer.frames_painted(), ++painted) << c.what;
        renderer.draw_frame();
        EXPECT_EQ(renderer.frames_painted(), painted) << c.what << ", then unchanged";
    }
    // A was moved to (20, 4), so it would cover this pixel if it were still shown.
    EXPECT_EQ(renderer.pixel_word(22, 6), Texture::pack(0, 0, 255, 255));  // A hidden, the new clear
    // A new surface holds no frame, whatever was drawn on the last one.
    renderer.use_software_surface(64, 64);
    // Nothing in the scene has changed since the last frame; the new surface alone causes this
    // painting.
    renderer.draw_frame();
    EXPECT_EQ(renderer.frames_painted(), ++painted);
    EXPECT_EQ(renderer.pixel_word(22, 6), Texture::pack(0, 0, 255, 255));
}
