/*
 * Draws frames of logical size through SDL2 and shows them scaled and centred in the window.
 * open() picks a renderer and decides between two ways of working: drawing into a render target
 * with SDL calls, or drawing into a SoftwareBackend whose pixels end_frame() copies to a streaming
 * texture. Either way the finished frame rests in Impl::target, so present() can show it again
 * without redrawing. The primitives belong between begin_frame() and end_frame(). A change of
 * window size goes through set_window_size(), which remakes the target when the logical size
 * changes.
 */
#include "engine/render/sdl_window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/render/software_backend.h"

namespace kel {

namespace {
constexpr int MIN_W = 640;
constexpr int MIN_H = 360;

SDL_BlendMode sdl_blend(BlendMode b) { return b == BlendMode::ADD ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }
// Clamped before the cast, as a float outside the range of Uint8 has no defined conversion. Adding
// 0.5 rounds to nearest: 0.5 becomes 128 and 1.0 becomes 255.
Uint8 byte(float c) { return Uint8(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

// Whether the renderer rasterises on the CPU (SDL's software renderer, or OpenGL through a software
// rasteriser such as Mesa's llvmpipe on a virtual display): there, drawing each item through it costs
// far more than drawing the frame ourselves and handing it over as one picture.
bool rasterises_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Anything that cannot be found out counts as hardware, which leaves the normal SDL path in
    // use.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    const std::string name = info.name;
    if (name == "software") return true;
    // A prefix test, so that the OpenGL ES renderers, whose names begin the same way, are looked
    // at too.
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    // Looked up at run time through SDL, so the program needs no link to an OpenGL library.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // glGetString answers only while a context is current, so this has to run after the renderer
    // has been created.
    const unsigned char* gl = get && SDL_GL_GetCurrentContext() ? get(GL_RENDERER_NAME) : nullptr;
    if (!gl) return false;
    const std::string who = reinterpret_cast<const char*>(gl);
    // Searched as substrings, since drivers put versions and other details around the name.
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (who.find(soft) != std::string::npos) return true;
    return false;
}

// Owns the SDL objects and the video subsystem reference. It may be destroyed half built, which is
// how open() cleans up when a step fails.
struct SdlWindowBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    // On a renderer that rasterises on the CPU the frame is drawn here (the headless rasteriser)
    // and handed over as one streaming texture, the logical frame.
    std::unique_ptr<SoftwareBackend> cpu;
    // Set once in open(), before the first remake_target(), which creates cpu accordingly. The
    // drawing methods test cpu itself.
    bool cpu_frame = false;
    Uint32 frame_format = SDL_PIXELFORMAT_ABGR8888;
    // The renderer's output size in pixels, which on a high-DPI display can be larger than the
    // window size that SDL reports in points.
    int window_w = 0, window_h = 0;
    Vector2i logical{MIN_W, MIN_H};
    // Uploaded textures by serial; ones unused for a while (gone, or old text lines) are dropped.
    struct Uploaded {
        SDL_Texture* texture;
        uint64_t last_used;
    };
    std::unordered_map<uint64_t, Uploaded> uploads;
    // Counts frames begun on the SDL path, not frames presented; it is the clock for dropping
    // uploads.
    uint64_t frame = 0;
    // Kept between calls so that each batch of triangles reuses the allocation.
    std::vector<SDL_Vertex> verts;
    std::vector<uint32_t> zeros;

    ~Impl() {
        // Textures go before their renderer, the renderer before its window, and the subsystem
        // last. The final call balances the SDL_InitSubSystem in open().
        for (auto& [k, u] : uploads) SDL_DestroyTexture(u.texture);
        if (target) SDL_DestroyTexture(target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Runs on the first set_window_size() and whenever the logical size changes. The new target
    // has no picture yet, so a frame must be drawn before it is shown.
    void remake_target() {
        if (target) SDL_DestroyTexture(target);
        // SDL reads this hint when a texture is created, so it has to be set before the call
        // below.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        if (cpu_frame) {
            cpu = std::make_unique<SoftwareBackend>(logical.x, logical.y);
            // The window's own layout where it is one we can write, so scaling needs no conversion.
            const Uint32 w = SDL_GetWindowPixelFormat(window);
            // Both accepted layouts keep blue in the lowest byte, which is the order end_frame()
            // writes when the format is not ABGR8888. Any other window format falls back to the
            // rasteriser's own order, and SDL converts.
            frame_format =
                w == SDL_PIXELFORMAT_ARGB8888 || w == SDL_PIXELFORMAT_RGB888 ? w : Uint32(SDL_PIXELFORMAT_ABGR8888);
        }
        // Streaming suits a picture replaced as a whole from memory; the SDL path needs a texture
        // that can be a render target.
        target = SDL_CreateTexture(renderer, cpu_frame ? frame_format : Uint32(SDL_PIXELFORMAT_ABGR8888),
                                   cpu_frame ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET, logical.x,
                                   logical.y);
        if (!target)
            log_error(strf("Render target failed: %s", SDL_GetError()));
        else
            SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
    }

    // Returns the SDL copy of a texture, made at first use and found again by serial. The copy
    // stays owned by uploads, so callers must not destroy it or keep it past the frame.
    SDL_Texture* upload(const Texture& tex) {
        if (auto it = uploads.find(tex.serial()); it != uploads.end()) {
            it->second.last_used = frame;
            return it->second.texture;
        }
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           tex.width(), tex.height());
        // Nothing is stored on failure, so the next draw of this texture tries again; the callers
        // skip the draw.
        if (!t) return nullptr;
        if (tex.has_blocks()) {
            upload_blocks(t, tex.blocks());
        } else {
            SDL_UpdateTexture(t, nullptr, tex.whole_row(0), tex.width() * 4);
        }
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        uploads[tex.serial()] = Uploaded{t, frame};
        return t;
    }

    // A texture kept as blocks: cleared a band at a time, then each block put in its place, so the
    // whole picture is never laid out in memory here.
    void upload_blocks(SDL_Texture* t, const TextureBlocks& blocks) {
        const int w = blocks.width(), h = blocks.height();
        constexpr int BAND = TextureBlocks::SIDE;
        // One band of zeros serves the whole height. SDL leaves the content of a new texture
        // undefined, so the places without a block must be cleared to come out transparent.
        zeros.assign(size_t(w) * BAND, 0u);
        for (int y = 0; y < h; y += BAND) {
            // The last band is cut to what is left: a height of two and a half bands gives a third
            // one of half height.
            const SDL_Rect band{0, y, w, std::min(BAND, h - y)};
            SDL_UpdateTexture(t, &band, zeros.data(), w * 4);
        }
        for (size_t i = 0; i < blocks.blocks().size(); ++i) {
            const TextureBlocks::Block& b = blocks.blocks()[i];
            // A block of zero width has no pixels, and its area keeps the zeros written above.
            if (b.w == 0) continue;
            const SDL_Rect r{b.x, b.y, b.w, b.h};
            // The pitch is the block's own width, as its words are packed without gaps between
            // rows.
            SDL_UpdateTexture(t, &r, blocks.words_of(i), b.w * 4);
        }
        // clear() alone would keep the memory, so the band is given back as well.
        zeros.clear();
        zeros.shrink_to_fit();
    }

    void evict_unused() {
        constexpr uint64_t KEEP_FRAMES = 120;
        // Looks through the uploads every 60th frame. One last used in frame 59 has age 61 at
        // frame 120 and stays, then age 121 at frame 180 and goes; one last used in frame 60 has
        // age 120 there and lasts until 240. A dropped texture that is needed again is simply
        // uploaded anew.
        if (++frame % 60 != 0) return;
        for (auto it = uploads.begin(); it != uploads.end();) {
            if (frame - it->second.last_used > KEEP_FRAMES) {
                SDL_DestroyTexture(it->second.texture);
                it = uploads.erase(it);
            } else {
                ++it;
            }
        }
    }
};

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::open(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log_error(strf("SDL video did not start: %s", SDL_GetError()));
        return nullptr;
    }
    // Made only after the subsystem has started, because its destructor stops it. From here on an
    // early return releases whatever exists so far.
    auto impl = std::make_unique<Impl>();
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        log_error(strf("Window did not open: %s", SDL_GetError()));
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, MIN_W, MIN_H);
    // Vsync where the renderer offers it; the application loop paces by the clock where not.
    impl->renderer = SDL_CreateRenderer(impl->window, -1,
                                        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // The last resort, without asking for vsync or render targets.
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        log_error(strf("Renderer did not start: %s", SDL_GetError()));
        return nullptr;
    }
    impl->cpu_frame = rasterises_on_cpu(impl->renderer);
    SDL_RendererInfo info{};
    // If the renderer is already SDL's software one, it is kept; only an OpenGL renderer running
    // on the CPU is exchanged. cpu_frame stays true in both cases.
    if (impl->cpu_frame && SDL_GetRendererInfo(impl->renderer, &info) == 0 && std::string(info.name) != "software") {
        // OpenGL rasterised on the CPU spends several times SDL's own software renderer on putting
        // one picture on the screen: that one it is, straight onto the window's surface. Its presents
        // do not wait for the display, so the loop paces them.
        SDL_DestroyRenderer(impl->renderer);
        // Has to be set before the new renderer takes the window's surface, or SDL may put that
        // surface on the screen through an accelerated renderer again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
        if (!impl->renderer) {
            log_error(strf("Renderer did not start: %s", SDL_GetError()));
            return nullptr;
        }
    }
    // The requested size is the starting value; the output size replaces it, as a high-DPI window
    // can have more pixels than were asked for.
    int ow = width, oh = height;
    SDL_GetRendererOutputSize(impl->renderer, &ow, &oh);
    auto backend = std::unique_ptr<SdlWindowBackend>(new SdlWindowBackend(std::move(impl)));
    // Needed before the first frame: it creates the target, even when the logical size equals the
    // default.
    backend->set_window_size(ow, oh);
    return backend;
}

SdlWindowBackend::SdlWindowBackend(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
SdlWindowBackend::~SdlWindowBackend() = default;

// With a minimum of 640x360, a 2400x1080 window has scale min(3.75, 3) = 3 and gets 800x360, while
// 1280x800 has scale 2 and gets 640x400. Neither axis falls below its minimum.
Vector2i SdlWindowBackend::logical_size_for(int window_w, int window_h, int min_w, int min_h) {
    // A window without area has no scale to divide by, so the minimum is used.
    if (window_w <= 0 || window_h <= 0) return {min_w, min_h};
    // Scale so the minimum fits; the other axis grows with the window's shape.
    const double scale = std::min(double(window_w) / min_w, double(window_h) / min_h);
    // The small addition keeps a quotient that falls just short of a whole number, such as
    // 799.9999999, from losing a pixel to floor().
    const int w = std::max(min_w, int(std::floor(window_w / scale + 1e-6)));
    const int h = std::max(min_h, int(std::floor(window_h / scale + 1e-6)));
    return {w, h};
}

Vector2i SdlWindowBackend::logical_size() const { return _impl->logical; }

void SdlWindowBackend::set_window_size(int width, int height) {
    int ow = width, oh = height;
    // The sizes passed in serve as starting values; what the renderer reports takes their place,
    // so a caller may pass window points.
    if (_impl->renderer) SDL_GetRendererOutputSize(_impl->renderer, &ow, &oh);
    _impl->window_w = ow;
    _impl->window_h = oh;
    const Vector2i l = logical_size_for(ow, oh, MIN_W, MIN_H);
    // Going from 1280x720 to 1920x1080 keeps 640x360, so the target and its picture stay and just
    // the scale of the letterbox changes. A missing target is tried again here.
    if (!(l == _impl->logical) || !_impl->target) {
        _impl->logical = l;
        _impl->remake_target();
    }
}

namespace {
// The largest centred rectangle of the frame's shape. A 1366x768 output with a 640x360 frame has
// scale 2.1333 and gives 1365x768 at x 0, as half of the one spare pixel rounds down.
SDL_Rect letterbox(int ww, int wh, Vector2i logical) {
    const double scale = std::min(double(ww) / logical.x, double(wh) / logical.y);
    const int w = int(std::lround(logical.x * scale)), h = int(std::lround(logical.y * scale));
    return {(ww - w) / 2, (wh - h) / 2, w, h};
}
}  // namespace

Vector2 SdlWindowBackend::window_to_logical(Vector2 p) const {
    // Events arrive in window points; the letterbox is in output pixels.
    int pw = 0, ph = 0;
    SDL_GetWindowSize(_impl->window, &pw, &ph);
    // Output pixels per window point: a window of 640 points with 1280 pixels gives 2. With a
    // 640x360 frame, point 320 becomes pixel 640 and then logical 320.
    const float sx = pw > 0 ? float(_impl->window_w) / float(pw) : 1.0f;
    const float sy = ph > 0 ? float(_impl->window_h) / float(ph) : 1.0f;
    const SDL_Rect box = letterbox(_impl->window_w, _impl->window_h, _impl->logical);
    // A box without area would mean dividing by zero, so the point is returned unchanged. Points
    // on the bars are not clamped and come out below zero or beyond the logical size.
    if (box.w <= 0 || box.h <= 0) return p;
    return {(p.x * sx - float(box.x)) * float(_impl->logical.x) / float(box.w),
            (p.y * sy - float(box.y)) * float(_impl->logical.y) / float(box.h)};
}

void SdlWindowBackend::begin_frame(Color clear) {
    // Nothing is uploaded on this path, so the upload clock and its clean-up are not needed.
    if (_impl->cpu) return _impl->cpu->begin_frame(clear);
    _impl->evict_unused();
    // From here until end_frame() the SDL calls draw in logical pixels into the target, not into
    // the window.
    SDL_SetRenderTarget(_impl->renderer, _impl->target);
    SDL_SetRenderDrawBlendMode(_impl->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_impl->renderer, byte(clear.r), byte(clear.g), byte(clear.b), byte(clear.a));
    SDL_RenderClear(_impl->renderer);
}

void SdlWindowBackend::end_frame() {
    if (_impl->cpu) {
        const std::vector<uint32_t>& px = _impl->cpu->pixels();
        // The words already have the layout of the texture, so they go over in one call.
        if (_impl->frame_format == SDL_PIXELFORMAT_ABGR8888) {
            SDL_UpdateTexture(_impl->target, nullptr, px.data(), _impl->logical.x * 4);
            return;
        }
        void* to = nullptr;
        int pitch = 0;
        // When the lock fails, this frame's pixels are not handed over, and nothing is unlocked.
        if (SDL_LockTexture(_impl->target, nullptr, &to, &pitch) != 0) return;
        // Red and blue trade places: R | G << 8 | B << 16 | A << 24 becomes B | G << 8 | R << 16 | A << 24.
        for (int y = 0; y < _impl->logical.y; ++y) {
            const uint32_t* from = px.data() + size_t(y) * size_t(_impl->logical.x);
            // Rows are placed by the pitch SDL reports, which may be larger than four bytes per
            // pixel.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to) + size_t(y) * size_t(pitch));
            for (int x = 0; x < _impl->logical.x; ++x) {
                const uint32_t w = from[x];
                // Alpha and green keep their places: 0xFF112233 gives 0xFF002200, then 0x330000
                // and 0x11 are added, which makes 0xFF332211.
                row[x] = (w & 0xFF00FF00u) | (w & 0xFFu) << 16 | (w >> 16 & 0xFFu);
            }
        }
        SDL_UnlockTexture(_impl->target);
        return;
    }
    SDL_SetRenderTarget(_impl->renderer, nullptr);
}

void SdlWindowBackend::present() {
    SDL_Renderer* r = _impl->renderer;
    // Repeated here because present() may be called without a frame having been drawn since the
    // last one.
    SDL_SetRenderTarget(r, nullptr);
    const SDL_Rect box = letterbox(_impl->window_w, _impl->window_h, _impl->logical);
    // Black bars only where the frame leaves any.
    if (box.x > 0 || box.y > 0 || box.w < _impl->window_w || box.h < _impl->window_h) {
        // The test above looks at the sizes as well as the offsets: a single spare pixel column
        // leaves x at 0 but still needs clearing, as the back buffer's content is not kept after a
        // present.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    // The frame replaces what is below it; with blending on, alpha left in the target would let
    // the background through.
    SDL_SetTextureBlendMode(_impl->target, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, _impl->target, nullptr, &box);
    SDL_RenderPresent(r);
}

bool SdlWindowBackend::presents_with_vsync() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(_impl->renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

double SdlWindowBackend::display_refresh_hz() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(_impl->window);
    // Zero stands for unknown, both when a query fails and when SDL itself reports no rate.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
    return double(mode.refresh_rate);
}

void SdlWindowBackend::fill_triangles(const Vector2* points, size_t count, Color color, BlendMode blend) {
    if (_impl->cpu) return _impl->cpu->fill_triangles(points, count, color, blend);
    auto& v = _impl->verts;
    v.resize(count);
    const SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    // The texture coordinates are unused, as the batch is drawn without a texture.
    for (size_t i = 0; i < count; ++i) v[i] = SDL_Vertex{{points[i].x, points[i].y}, c, {0, 0}};
    SDL_SetRenderDrawBlendMode(_impl->renderer, sdl_blend(blend));
    SDL_RenderGeometry(_impl->renderer, nullptr, v.data(), int(count), nullptr, 0);
}

void SdlWindowBackend::fill_rect(Rect2 rect, Color color, BlendMode blend) {
    if (_impl->cpu) return _impl->cpu->fill_rect(rect, color, blend);
    SDL_SetRenderDrawBlendMode(_impl->renderer, sdl_blend(blend));
    SDL_SetRenderDrawColor(_impl->renderer, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    const SDL_FRect r{rect.position.x, rect.position.y, rect.size.x, rect.size.y};
    SDL_RenderFillRectF(_impl->renderer, &r);
}

void SdlWindowBackend::draw_thin_line(Vector2 a, Vector2 b, Color color, BlendMode blend) {
    if (_impl->cpu) return _impl->cpu->draw_thin_line(a, b, color, blend);
    SDL_SetRenderDrawBlendMode(_impl->renderer, sdl_blend(blend));
    SDL_SetRenderDrawColor(_impl->renderer, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    SDL_RenderDrawLineF(_impl->renderer, a.x, a.y, b.x, b.y);
}

void SdlWindowBackend::draw_texture(const Texture& tex, Rect2 source, Rect2 dest, bool flip_h, Color modulate,
                                    BlendMode blend) {
    if (_impl->cpu) return _impl->cpu->draw_texture(tex, source, dest, flip_h, modulate, blend);
    SDL_Texture* t = _impl->upload(tex);
    if (!t) return;
    // Blend mode and modulation are stored in the SDL texture, which all draws of it share, so
    // they are set again for each draw; otherwise the last tint would carry over.
    SDL_SetTextureBlendMode(t, sdl_blend(blend));
    SDL_SetTextureColorMod(t, byte(modulate.r), byte(modulate.g), byte(modulate.b));
    SDL_SetTextureAlphaMod(t, byte(modulate.a));
    // Fractions of the source rectangle are cut off, as SDL takes whole texels here.
    const SDL_Rect src{int(source.position.x), int(source.position.y), int(source.size.x),
                       int(source.size.y)};
    SDL_FRect dst{dest.position.x, dest.position.y, dest.size.x, dest.size.y};
    // A mirrored item arrives with negative width: x 100 and width -32 become x 68 and width 32,
    // with the flip reversed. A command that was already flipped therefore shows unflipped.
    if (dst.w < 0) {
        dst.x += dst.w;
        dst.w = -dst.w;
        flip_h = !flip_h;
    }
    SDL_RenderCopyExF(_impl->renderer, t, &src, &dst, 0.0, nullptr,
                      flip_h ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlWindowBackend::draw_texture_quad(const Texture& tex, Rect2 source, const Vector2 c[4], Color modulate,
                                         BlendMode blend) {
    if (_impl->cpu) return _impl->cpu->draw_texture_quad(tex, source, c, modulate, blend);
    SDL_Texture* t = _impl->upload(tex);
    if (!t) return;
    SDL_SetTextureBlendMode(t, sdl_blend(blend));
    // The tint travels with the vertices, because SDL_RenderGeometry ignores the colour and alpha
    // modulation set on a texture.
    const SDL_Color col{byte(modulate.r), byte(modulate.g), byte(modulate.b), byte(modulate.a)};
    // Texels become fractions of the texture size: in a texture 64 wide, a source from 16 to 32
    // gives 0.25 and 0.5.
    const float u0 = source.left() / float(tex.width()), u1 = source.right() / float(tex.width());
    const float v0 = source.top() / float(tex.height()), v1 = source.bottom() / float(tex.height());
    const SDL_Vertex v[4] = {{{c[0].x, c[0].y}, col, {u0, v0}},
                             {{c[1].x, c[1].y}, col, {u1, v0}},
                             {{c[2].x, c[2].y}, col, {u1, v1}},
                             {{c[3].x, c[3].y}, col, {u0, v1}}};
    // Two triangles share the diagonal from top-left to bottom-right, so four vertices are enough.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_impl->renderer, t, v, 4, idx, 6);
}

}  // namespace kel
