#pragma once
// Renderer: the tree's viewport. At FrameStage::DRAW it collects the visible canvas items, sorts
// them (canvas layer order; within a layer effective z index, then tree order), runs on_draw() of
// the items that asked for a redraw, and replays every item's commands through the backend.
//
// Backends:
//  - headless (the default): no window, no pixels; the draw recorder holds each frame.
//  - software surface: headless, rasterized into an RGBA surface that can be saved as PNG.
//  - window: SDL2 renderer, a logical screen of at least 640x360 that fills the window (wider
//    windows widen it), drawn into a logical-size target and blitted with nearest filtering,
//    letterboxed.
//
// Whole pixels: an item whose screen transform has no rotation has its screen origin rounded half
// away from zero (5659.5 -> 5660, -0.5 -> -1) before its commands are placed.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_tree.h"
#include "engine/math/color.h"
#include "engine/math/transform2d.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/render_backend.h"

namespace kel {

class Camera2D;
class CanvasItem;
class CanvasLayer;
class SoftwareBackend;
class SdlWindowBackend;

class Renderer : public TreeExtension {
public:
    static constexpr int LOGICAL_WIDTH = 640;
    static constexpr int LOGICAL_HEIGHT = 360;

    explicit Renderer(SceneTree& tree);
    ~Renderer() override;

    // --- backends ---
    // Opens the SDL window (SDL video is initialised here). False, with an error logged, on failure.
    bool open_window(const std::string& title, int width, int height);
    bool has_window() const { return _window != nullptr; }
    // Window size changed (the app loop reports SDL's resize events); recomputes the logical size.
    void set_window_size(int width, int height);
    // Window pixels to logical screen pixels (touch and pointer positions).
    Vector2 window_to_logical(Vector2 window_point) const;
    // Headless rasterizing into a width x height RGBA surface (the logical size becomes that size).
    void use_software_surface(int width = LOGICAL_WIDTH, int height = LOGICAL_HEIGHT);
    bool has_software_surface() const { return _software != nullptr; }
    // Headless logical size without a surface (tests of layout on wide screens).
    void set_headless_size(int width, int height);
    Vector2i logical_size() const;
    void set_clear_color(Color c) { _clear = c; }

    // Draws a frame now (also what FrameStage::DRAW does).
    void draw_frame();
    // Window: shows the drawn frame. Otherwise nothing.
    void present();
    // Window: whether presenting waits for the display's vsync, and the display's refresh rate
    // (0 when unknown). False and 0 without a window.
    bool presents_with_vsync() const;
    double display_refresh_hz() const;
    // Software surface: writes the last frame as PNG to a file path. False on failure or no surface.
    bool save_png(const std::string& file_path) const;
    // Software surface: one pixel of the last frame (transparent outside or without a surface).
    Color pixel(int x, int y) const;
    uint32_t pixel_word(int x, int y) const;

    // Off: FrameStage::DRAW draws nothing (a headless run that needs pixels only now and then);
    // draw_frame() still draws when called.
    void set_frame_drawing(bool on) { _frame_drawing = on; }
    bool is_frame_drawing() const { return _frame_drawing; }

    // --- the draw recorder (on by default when headless, off with a window) ---
    void set_recording(bool on) { _recording = on; }
    bool is_recording() const { return _recording; }
    const DrawRecorder& recorder() const { return _recorder; }

    // --- camera ---
    Camera2D* current_camera() const;
    // World (layer-0) coordinates to screen pixels, from the current camera (identity without one).
    Transform2D camera_transform() const;
    // The screen transform of items in this layer (null: the default world layer).
    Transform2D layer_transform(const CanvasLayer* layer) const;
    // The screen transform that an item is drawn with, after whole-pixel rounding.
    Transform2D item_screen_transform(const CanvasItem* item) const;

    uint64_t frames_drawn() const { return _frames_drawn; }
    // Frames the backend drew: a frame the same as the one before is not drawn again.
    uint64_t frames_painted() const { return _frames_painted; }
    // The backend lost the frame it held (the window's render targets were reset): draw it again.
    void forget_drawn_frame() { _drawn_on = nullptr; }
    size_t items_drawn_last_frame() const { return _items_drawn; }

    void on_stage(FrameStage stage, double delta) override;

    void _set_current_camera(Camera2D* camera);
    void _camera_left(Camera2D* camera);

private:
    struct Entry;
    struct Group;
    void _collect(Node* node, int group_index, std::vector<Group>& groups, int& order);
    void _replay(const CanvasItem* item, const Canvas& canvas, const Transform2D& xf, Color tint, int layer,
                 bool paint);
    void _emit(const DrawCommand& cmd, const Transform2D& xf, Color color);
    void _decode_shown_art();
    RenderBackend* _backend() const;

    SceneTree& _tree;
    std::unique_ptr<SoftwareBackend> _software;
    std::unique_ptr<SdlWindowBackend> _window;
    Vector2i _headless_size{LOGICAL_WIDTH, LOGICAL_HEIGHT};
    Color _clear = Color::black();
    bool _recording = true;
    bool _frame_drawing = true;
    DrawRecorder _recorder;
    Handle<Camera2D> _camera;
    std::unordered_map<ObjectId, Canvas> _canvases;
    std::vector<Group> _groups;
    // This frame's items with their drawing, in drawing order.
    struct FrameItem {
        CanvasItem* item;
        const Canvas* canvas;
        Transform2D xf;
        int layer;
    };
    std::vector<FrameItem> _frame;
    // What the backend last drew: a frame that would draw the same is not drawn again (the
    // backend's picture of it is still there).
    struct DrawnItem {
        ObjectId id;
        uint64_t version;
        Transform2D xf;
        Color tint;
        int layer;
        bool operator==(const DrawnItem& o) const {
            return id == o.id && version == o.version && xf.x == o.xf.x && xf.y == o.xf.y &&
                   xf.origin == o.xf.origin && tint == o.tint && layer == o.layer;
        }
    };
    std::vector<DrawnItem> _drawn, _drawing;
    const RenderBackend* _drawn_on = nullptr;
    Vector2i _drawn_size;
    Color _drawn_clear;
    uint64_t _frames_painted = 0;
    std::vector<const Texture*> _shown;
    uint64_t _frames_drawn = 0;
    size_t _items_drawn = 0;
};

}  // namespace kel
