#pragma once
// SdlWindowBackend: draws through SDL2's renderer into a logical-size target texture, then blits it
// to the window with nearest filtering, letterboxed. The logical screen is at least 640x360 and
// widens (or heightens) to the window's shape. SDL video is initialised and shut down here.
// Where the renderer rasterises on the CPU itself (SDL's software renderer, OpenGL through llvmpipe
// on a virtual display), the frame is drawn by the headless rasteriser instead and handed over as
// one picture: the same pixels as a headless frame, for a fraction of the work.
#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace kel {

class SdlWindowBackend : public RenderBackend {
public:
    // Null (with an error logged) when SDL video, the window or the renderer cannot be made.
    static std::unique_ptr<SdlWindowBackend> open(const std::string& title, int width, int height);
    ~SdlWindowBackend() override;

    // Logical size for a window: at least min_w x min_h, keeping the window's aspect ratio.
    static Vector2i logical_size_for(int window_w, int window_h, int min_w, int min_h);

    Vector2i logical_size() const override;
    void begin_frame(Color clear) override;
    void end_frame() override;
    void fill_triangles(const Vector2* points, size_t count, Color color, BlendMode blend) override;
    void fill_rect(Rect2 rect, Color color, BlendMode blend) override;
    void draw_thin_line(Vector2 a, Vector2 b, Color color, BlendMode blend) override;
    void draw_texture(const Texture& tex, Rect2 source, Rect2 dest, bool flip_h, Color modulate,
                      BlendMode blend) override;
    void draw_texture_quad(const Texture& tex, Rect2 source, const Vector2 corners[4], Color modulate,
                           BlendMode blend) override;

    void set_window_size(int width, int height);
    // Window pixels to logical pixels, through the letterbox.
    Vector2 window_to_logical(Vector2 p) const;
    void present();
    bool presents_with_vsync() const;
    double display_refresh_hz() const;

private:
    struct Impl;
    explicit SdlWindowBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace kel
