// A headless software frame at 640x360: a 5396 px panorama in four chunks, 40 animated sprites and
// 200 custom-drawn shapes redrawn every frame, under a panning camera. Target: under 3 ms a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/camera2d.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite2d.h"

using namespace kel;

namespace {

constexpr int PANORAMA_WIDTH = 5396;
constexpr int PANORAMA_HEIGHT = 941;
constexpr int CHUNKS = 4;

// Fills one opaque chunk in row-major order. Red may run past 255 and wraps in its byte cast, and
// index shifts it by 40 so that the chunks differ; y / 4 peaks at 235 and fits as it is.
std::shared_ptr<Texture> chunk_texture(int index, int width) {
    std::vector<uint32_t> px(size_t(width) * PANORAMA_HEIGHT);
    for (int y = 0; y < PANORAMA_HEIGHT; ++y)
        for (int x = 0; x < width; ++x)
            px[size_t(y) * size_t(width) + size_t(x)] =
                Texture::pack(uint8_t(x * 7 + index * 40), uint8_t(y / 4), uint8_t((x ^ y) & 0x3f), 255);
    return Texture::from_pixels(width, PANORAMA_HEIGHT, std::move(px));
}

// Paints six 96 px cells side by side in one strip, each with a disc one pixel larger in radius
// than the last, from 30 to 35. That stays under the half cell of 48, so no disc spills into its
// neighbour.
std::shared_ptr<AnimationSet> creature_set() {
    constexpr int CELL = 96, FRAMES = 6;
    std::vector<uint32_t> px(size_t(CELL) * FRAMES * CELL, 0u);
    for (int y = 0; y < CELL; ++y)
        for (int x = 0; x < CELL * FRAMES; ++x) {
            // Offsets from the middle of the pixel's own cell: x = 100 is column 4 of cell 1, so
            // cx is -44 and the radius tested is 31. Disc pixels with cx above 20 get alpha 160,
            // which adds translucent texels to the load.
            const int cx = x % CELL - CELL / 2, cy = y - CELL / 2;
            if (cx * cx + cy * cy < (30 + x / CELL) * (30 + x / CELL))
                px[size_t(y) * CELL * FRAMES + size_t(x)] = Texture::pack(90, 120, 60, cx > 20 ? 160 : 255);
        }
    auto strip = Texture::from_pixels(CELL * FRAMES, CELL, std::move(px));
    auto set = std::make_shared<AnimationSet>();
    set->add_animation("walk", 10.0, true);
    set->add_strip_frames("walk", strip, {CELL, CELL}, FRAMES);
    return set;
}

class Shape : public Node2D {
public:
    explicit Shape(int k) : Node2D("Shape" + std::to_string(k)), _k(k) {}
    void on_frame(double) override { request_redraw(); }
    void on_draw(Canvas& c) override {
        // Green climbs in 20 steps from 0.5 to 0.88, and alpha 0.8 keeps each shape translucent.
        const Color col(0.9f, 0.5f + 0.02f * float(_k % 20), 0.2f, 0.8f);
        // Consecutive k values cycle through the four kinds of drawing, so 200 shapes give 50 of
        // each.
        switch (_k % 4) {
            case 0:
                c.draw_polygon({{-16, -11},
                                {-9, -14},
                                {-3, -11},
                                {3, -14},
                                {9, -10},
                                {16, -12},
                                {10, 4},
                                {3, 17},
                                {1, 20},
                                {-1, 20},
                                {-3, 17},
                                {-10, 4}},
                               col);
                break;
            case 1:
                c.draw_rect(Rect2(-10, -10, 20, 20), col, false, 2);
                break;
            case 2:
                c.draw_circle_outline({0, 0}, 12, 32, col, 2);
                break;
            default:
                c.draw_line({-20, 0}, {20, 5}, col, 1);
                c.draw_line({-20, 8}, {20, 13}, col, 3);
                break;
        }
    }

private:
    int _k;
};

void BM_SoftwareFrame(benchmark::State& state) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    r.set_recording(false);
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("Stage"));
    auto* panels = scene->add<Node2D>("PanelLayer");
    panels->set_z_index(-100);
    // 5396 / 4 is exactly 1349, so the chunks meet edge to edge; a count that did not divide the
    // width would drop the leftover columns.
    const int width = PANORAMA_WIDTH / CHUNKS;
    for (int i = 0; i < CHUNKS; ++i) {
        auto* p = panels->add<Sprite2D>("Chunk" + std::to_string(i));
        p->set_texture(chunk_texture(i, width));
        p->set_centered(false);
        p->set_position({float(i * width), 0.0f});
    }
    auto set = creature_set();
    for (int i = 0; i < 40; ++i) {
        auto* s = scene->add<AnimatedSprite2D>("Creature" + std::to_string(i));
        s->set_animation_set(set);
        s->set_position({float(200 + i * 23), float(520 + (i % 5) * 20)});
        s->set_mirror_x(i % 2 == 1);
        s->play("walk");
        // Staggered starts put neighbours on different cells: creature 7 begins at frame 1.
        s->set_frame(i % 6);
    }
    for (int k = 0; k < 200; ++k) {
        auto* s = scene->add<Shape>(k);
        s->set_position({float(100 + (k * 37) % 1100), float(400 + (k * 53) % 300)});
    }
    auto* cam = scene->add<Camera2D>("Camera");
    // The limits are 360 px apart vertically, the same as the surface height, and y = 564 below is
    // their middle, so the view pans sideways only.
    cam->set_limits(0, 384, float(PANORAMA_WIDTH), 744);
    cam->make_current();
    double x = 320;
    for (auto _ : state) {
        // Pans 3 px a frame and goes back to 320 rather than pass 1200: after 1199 the next step
        // would be 1202, so it wraps.
        x = x + 3.0 > 1200.0 ? 320.0 : x + 3.0;
        cam->set_position({float(x), 564.0f});
        tree.step_frame(1.0 / 60.0);
        benchmark::DoNotOptimize(r.pixel_word(320, 180));
    }
    // Read after the loop, so this is the count of the final frame, not an average.
    state.counters["items"] = double(r.items_drawn_last_frame());
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
