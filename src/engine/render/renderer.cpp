/*
 * Turns the visible nodes of a tree into an ordered list of items and feeds it to the recorder and
 * the backend. draw_frame() collects items into groups, sorts them, refreshes their cached
 * canvases, compares the result with the frame the backend holds, decodes the textures needed and
 * then replays the commands. The canvases live across frames, keyed by object id, so on_draw()
 * runs again just for new items and those that asked. Painter ends that path by mapping a command
 * through its item's transform to backend primitives. Code that replaces a backend must clear
 * _drawn_on, or the new one could be taken to hold the old frame.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_item.h"
#include "engine/math/math_util.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/font.h"
#include "engine/render/png_file.h"
#include "engine/render/sdl_window_backend.h"
#include "engine/render/software_backend.h"
#include "engine/render/textures.h"

namespace kel {

// One collected item with its effective z read once, so sorting does not ask the node again. The
// pointer is borrowed from the tree and is used within one draw_frame().
struct Renderer::Entry {
    CanvasItem* item;
    int z;
};

// The items drawn under one layer transform. Groups are sorted against each other by order, and
// items are sorted by z inside their group, so a high z cannot lift an item out of its layer.
struct Renderer::Group {
    const CanvasLayer* layer;  // null: the default world layer
    int order;
    size_t seq;
    std::vector<Entry> items;
};

namespace {

// Exact zeros are meant: scaling and mirroring pass, the slightest rotation or skew fails. What
// passes gets a rounded origin and the rectangle primitives; the rest keeps its fraction and is
// drawn as triangles or quads.
bool axis_aligned(const Transform2D& t) { return t.x.y == 0.0f && t.y.x == 0.0f; }

Color clamped(Color c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

// The part of a brightening colour above 1, drawn additively over the clamped colour.
bool excess_of(Color c, Color& out) {
    // Alpha takes no part in the test: a colour with no channel above 1 needs no second pass, and
    // out is left unset.
    if (c.r <= 1.0f && c.g <= 1.0f && c.b <= 1.0f) return false;
    out = {std::max(0.0f, c.r - 1.0f), std::max(0.0f, c.g - 1.0f), std::max(0.0f, c.b - 1.0f),
           std::clamp(c.a, 0.0f, 1.0f)};
    return true;
}

// Stroke widths have one number while a transform may stretch its axes differently, so the mean
// axis length is used: scales of 2 and 4 widen a line by 3.
float line_scale(const Transform2D& t) { return 0.5f * (t.x.length() + t.y.length()); }

}  // namespace

Renderer::Renderer(SceneTree& tree) : _tree(tree) {}
Renderer::~Renderer() = default;

// When opening fails, the software surface and the recording flag stay as they were and the
// renderer goes on headless. On success the surface is released, so save_png() and pixel() have
// nothing more to read.
bool Renderer::open_window(const std::string& title, int width, int height) {
    _drawn_on = nullptr;  // a new backend holds no frame yet
    _window = SdlWindowBackend::open(title, width, height);
    if (!_window) return false;
    _software.reset();
    _recording = false;
    return true;
}

void Renderer::set_window_size(int width, int height) {
    if (_window) _window->set_window_size(width, height);
}

Vector2 Renderer::window_to_logical(Vector2 p) const { return _window ? _window->window_to_logical(p) : p; }

void Renderer::use_software_surface(int width, int height) {
    // Backends are compared by address, and a new one may be allocated where the old one stood, so
    // the pointer alone cannot show that the picture is gone.
    _drawn_on = nullptr;
    _software = std::make_unique<SoftwareBackend>(width, height);
    // Read back from the surface, so that the layout size and the pixel size agree.
    _headless_size = _software->logical_size();
}

void Renderer::set_headless_size(int width, int height) {
    // Zero and negative sizes become 1, which keeps the surface and the camera's view from getting
    // an empty screen.
    _headless_size = {std::max(1, width), std::max(1, height)};
    _drawn_on = nullptr;
    // An existing surface is replaced by one of the new size, and its pixels are lost until the
    // next painted frame. Without a surface only the layout size changes.
    if (_software) _software = std::make_unique<SoftwareBackend>(_headless_size.x, _headless_size.y);
}

Vector2i Renderer::logical_size() const {
    if (_window) return _window->logical_size();
    return _headless_size;
}

// The window comes first when both exist. Null means headless without pixels, where draw_frame()
// still records but does not paint.
RenderBackend* Renderer::_backend() const {
    if (_window) return _window.get();
    return _software.get();
}

Camera2D* Renderer::current_camera() const {
    Camera2D* c = _camera.get();
    // A camera that has left the tree, or has moved to another one, counts as no camera even while
    // the handle still finds it.
    return c && c->in_tree() && c->tree() == &_tree ? c : nullptr;
}

void Renderer::_set_current_camera(Camera2D* camera) { _camera = camera; }

void Renderer::_camera_left(Camera2D* camera) {
    // Compared by id, so a camera that was not the current one can leave without disturbing the
    // one that is.
    if (_camera.id() == camera->object_id()) _camera = nullptr;
}

Transform2D Renderer::camera_transform() const {
    const Camera2D* cam = current_camera();
    if (!cam || !cam->is_enabled()) return {};
    return cam->view_transform(logical_size().to_float());
}

Transform2D Renderer::layer_transform(const CanvasLayer* layer) const {
    if (!layer || layer->follows_camera()) return camera_transform();
    return {};
}

Transform2D Renderer::item_screen_transform(const CanvasItem* item) const {
    // This has to stay the same product and rounding as in draw_frame(), or positions worked out
    // from it would drift from what is on the screen.
    Transform2D xf = layer_transform(item->find_ancestor<CanvasLayer>()) * item->canvas_transform();
    if (axis_aligned(xf)) xf.origin = {round_half_away(xf.origin.x), round_half_away(xf.origin.y)};
    return xf;
}

void Renderer::on_stage(FrameStage stage, double /*delta*/) {
    if (stage == FrameStage::DRAW && _frame_drawing) draw_frame();
}

// Walks depth first, parent before children, which gives the tree order that the stable sorts
// later keep. A CanvasLayer opens a new group for its subtree, a nested layer again its own, and a
// node that is neither layer nor item passes its group on to its children.
void Renderer::_collect(Node* node, int group_index, std::vector<Group>& groups, int& order) {
    if (!node->is_visible()) return;  // a hidden node hides its whole subtree
    if (auto* layer = dynamic_cast<CanvasLayer*>(node)) {
        groups.push_back(Group{layer, layer->layer(), groups.size(), {}});
        // An index is handed down instead of a reference, because a later push_back may move the
        // groups in memory.
        group_index = int(groups.size()) - 1;
    } else if (auto* item = dynamic_cast<CanvasItem*>(node)) {
        groups[size_t(group_index)].items.push_back(Entry{item, item->effective_z_index()});
    }
    ++order;
    for (auto& child : node->children()) _collect(child.get(), group_index, groups, order);
}

void Renderer::draw_frame() {
    _recorder.clear();
    _groups.clear();
    // Group 0 must be there before the walk, since items outside any layer go to it. Being first,
    // it also stays below explicit layers of order 0 after the stable sort; layers with a negative
    // order are drawn before it.
    _groups.push_back(Group{nullptr, 0, 0, {}});
    int order = 0;
    if (Node* root = _tree.root()) _collect(root, 0, _groups, order);
    // Layers by order (the default world layer first among equals, then tree order); items by
    // effective z index, tree order kept among equals.
    std::stable_sort(_groups.begin(), _groups.end(),
                     [](const Group& a, const Group& b) { return a.order < b.order; });
    for (auto& g : _groups)
        std::stable_sort(g.items.begin(), g.items.end(),
                         [](const Entry& a, const Entry& b) { return a.z < b.z; });

    RenderBackend* be = _backend();
    // Every item's drawing first, in drawing order; then the art the frame shows is decoded (side
    // by side) before any of it is drawn.
    _frame.clear();
    for (auto& g : _groups) {
        const Transform2D lx = layer_transform(g.layer);
        for (const Entry& e : g.items) {
            CanvasItem* item = e.item;
            // The map's elements keep their address when it grows, so the canvas pointers stored
            // in _frame stay good while later items are added. Erasing waits until the end of the
            // frame, after the replay.
            auto [it, fresh] = _canvases.try_emplace(item->object_id());
            Canvas& canvas = it->second;
            if (fresh || item->redraw_requested()) {
                // Cleared first, so an item may ask again from inside on_draw (drawn every frame).
                item->_clear_redraw_request();
                canvas.clear();
                item->on_draw(canvas);
            }
            // Items that drew nothing are left out of the frame list, so they do not count as
            // drawn either.
            if (canvas.is_empty()) continue;
            Transform2D xf = lx * item->canvas_transform();
            if (axis_aligned(xf)) xf.origin = {round_half_away(xf.origin.x), round_half_away(xf.origin.y)};
            _frame.push_back(FrameItem{item, &canvas, xf, g.layer ? g.order : 0});
        }
    }
    // The same items with the same drawing, places and tints as the frame the backend holds: it
    // stays as it is.
    _drawing.clear();
    for (const FrameItem& f : _frame)
        _drawing.push_back(DrawnItem{f.item->object_id(), f.canvas->version(), f.xf, f.item->final_tint(), f.layer});
    // The canvas version stands in for comparing the commands themselves. A change in the number
    // or order of items also makes the lists differ, and with it the frame is painted in full;
    // there is no partial repaint.
    const bool paint = be && !(be == _drawn_on && be->logical_size() == _drawn_size && _clear == _drawn_clear &&
                               _drawing == _drawn);
    if (paint) {
        // Must come before begin_frame(), so that the decoding is done as one batch and not
        // texture by texture in the middle of drawing.
        _decode_shown_art();
        be->begin_frame(_clear);
    }
    _items_drawn = 0;
    for (size_t i = 0; i < _frame.size(); ++i) {
        const FrameItem& f = _frame[i];
        // Runs for unpainted frames too, because the recorder was cleared above and needs this
        // frame's commands again. _drawing is parallel to _frame, so index i gives the tint of the
        // same item.
        _replay(f.item, *f.canvas, f.xf, _drawing[i].tint, f.layer, paint);
        ++_items_drawn;
    }
    if (paint) {
        be->end_frame();
        // Swapped after the replay, which still reads the tints from _drawing. The old list
        // becomes the buffer for the next frame.
        std::swap(_drawn, _drawing);
        _drawn_on = be;
        _drawn_size = be->logical_size();
        _drawn_clear = _clear;
        ++_frames_painted;
    }
    ++_frames_drawn;
    // What is still waiting is decoded ahead of the frame that first shows it.
    if (be) Textures::decode_ahead();
    // Forget the recorded drawing of items that no longer exist.
    for (auto it = _canvases.begin(); it != _canvases.end();) {
        // Items that are merely hidden or out of view keep their canvas, so showing them again
        // needs no on_draw() unless they ask for it.
        if (!Object::is_live(it->first))
            it = _canvases.erase(it);
        else
            ++it;
    }
}

void Renderer::_decode_shown_art() {
    // Textures of the commands whose destination meets the screen, not decoded yet.
    const Vector2 screen = logical_size().to_float();
    _shown.clear();
    for (const FrameItem& f : _frame) {
        for (const DrawCommand& cmd : f.canvas->commands()) {
            if (cmd.kind != DrawKind::TEXTURE || !cmd.texture || cmd.texture->is_decoded()) continue;
            const Rect2& r = cmd.rect;
            // All four corners are mapped, since under rotation any of them can be the outermost.
            // Their bounding box may meet the screen where the picture itself does not; that costs
            // an early decode, not a missing texture.
            const Vector2 c[4] = {f.xf.xform(r.position), f.xf.xform({r.right(), r.top()}), f.xf.xform(r.end()),
                                  f.xf.xform({r.left(), r.bottom()})};
            float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
            for (const Vector2& p : c) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            // NaN corners fail every test and count as shown: the backend decides what is drawn.
            if (x1 <= 0.0f || y1 <= 0.0f || x0 >= screen.x || y0 >= screen.y) continue;
            // Borrowed pointers, held up by the commands in the cached canvases. A texture shown
            // by two commands is listed twice.
            _shown.push_back(cmd.texture.get());
        }
    }
    Textures::decode_now(_shown);
}

void Renderer::_replay(const CanvasItem* item, const Canvas& canvas, const Transform2D& xf, Color tint,
                       int layer, bool paint) {
    for (const DrawCommand& cmd : canvas.commands()) {
        const Color color = cmd.color * tint;
        if (_recording) {
            // The record works on its own copy, as the cached command must stay in local
            // coordinates for the next frame.
            DrawRecord rec{item->object_id(), item->name(), layer, cmd};
            DrawCommand& c = rec.command;
            c.color = color;
            for (auto& p : c.points) p = xf.xform(p);
            for (auto& p : c.triangles) p = xf.xform(p);
            if (c.kind == DrawKind::RECT || c.kind == DrawKind::RECT_OUTLINE || c.kind == DrawKind::TEXTURE) {
                const Vector2 a = xf.xform(cmd.rect.position), b = xf.xform(cmd.rect.end());
                // A mirrored transform swaps the corners, so the rectangle is rebuilt from minimum
                // and distance: corners at x 50 and 20 give x 20 and width 30. The mirroring
                // itself is kept in flip_h below.
                c.rect =
                    Rect2(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
                if (c.kind == DrawKind::TEXTURE && xf.x.x < 0) c.flip_h = !c.flip_h;
            }
            // The same rule as in Painter::segment: widths up to 1 stay as they are, and a width
            // of 2 under a scale of 3 is recorded as 6.
            if (c.kind != DrawKind::TEXT && c.width > 1.0f) c.width *= line_scale(xf);
            _recorder.add(std::move(rec));
        }
        if (paint) _emit(cmd, xf, color);
    }
}

namespace {

// Holds references only, so it must not outlive the call that made it. The same command may be
// painted twice, with different colours and blend modes.
struct Painter {
    RenderBackend& be;
    const Transform2D& xf;

    void quad_line(Vector2 a, Vector2 b, float width, Color c, BlendMode m) {
        const Vector2 d = b - a;
        const float len = d.length();
        // A zero-length line has no direction, and the division below would give NaN corners.
        if (len <= 0.0f) return;
        // The normal, scaled to half the width: from (0,0) to (10,0) with width 4 it is (0,2), so
        // the band reaches from y -2 to y 2.
        const Vector2 n = Vector2(-d.y, d.x) * (width * 0.5f / len);
        const Vector2 tri[6] = {a + n, b + n, b - n, a + n, b - n, a - n};
        be.fill_triangles(tri, 6, c, m);
    }

    // A local segment; width <= 1 stays one pixel whatever the scale.
    void segment(Vector2 la, Vector2 lb, float width, Color c, BlendMode m) {
        const Vector2 a = xf.xform(la), b = xf.xform(lb);
        if (width <= 1.0f)
            be.draw_thin_line(a, b, c, m);
        else
            quad_line(a, b, width * line_scale(xf), c, m);
    }

    void texture(const Texture& tex, Rect2 src, Rect2 local, bool flip_h, Color c, BlendMode m) {
        // The plain copy can mirror sideways but not upside down, so a negative y scale takes the
        // quad path. A negative x scale stays here and reaches the backend as a destination of
        // negative width.
        if (axis_aligned(xf) && xf.y.y > 0.0f) {
            const Vector2 a = xf.xform(local.position), b = xf.xform(local.end());
            be.draw_texture(tex, src, Rect2(a, b - a), flip_h, c, m);
            return;
        }
        const Vector2 tl = xf.xform(local.position), tr = xf.xform({local.right(), local.top()});
        const Vector2 br = xf.xform(local.end()), bl = xf.xform({local.left(), local.bottom()});
        const Vector2 plain[4] = {tl, tr, br, bl};
        // Each slot says where a source corner lands, so swapping left and right mirrors the
        // picture without touching the source rectangle.
        const Vector2 mirrored[4] = {tr, tl, bl, br};
        be.draw_texture_quad(tex, src, flip_h ? mirrored : plain, c, m);
    }

    void paint(const DrawCommand& cmd, Color c, BlendMode m) {
        switch (cmd.kind) {
            case DrawKind::LINE:
                segment(cmd.points[0], cmd.points[1], cmd.width, c, m);
                break;
            case DrawKind::POLYLINE: {
                const size_t n = cmd.points.size();
                // Written as i + 1 < n because n - 1 would wrap around for an empty list. With two
                // points a closing segment would only draw the same line again, hence n > 2 below.
                for (size_t i = 0; i + 1 < n; ++i) segment(cmd.points[i], cmd.points[i + 1], cmd.width, c, m);
                if (cmd.closed && n > 2) segment(cmd.points[n - 1], cmd.points[0], cmd.width, c, m);
                break;
            }
            case DrawKind::RECT: {
                const Rect2& r = cmd.rect;
                if (axis_aligned(xf)) {
                    const Vector2 a = xf.xform(r.position), b = xf.xform(r.end());
                    be.fill_rect(Rect2(a, b - a), c, m);
                } else {
                    const Vector2 p[6] = {xf.xform(r.position), xf.xform({r.right(), r.top()}),
                                          xf.xform(r.end()),    xf.xform(r.position),
                                          xf.xform(r.end()),    xf.xform({r.left(), r.bottom()})};
                    be.fill_triangles(p, 6, c, m);
                }
                break;
            }
            case DrawKind::RECT_OUTLINE: {
                const Rect2& r = cmd.rect;
                const Vector2 p[4] = {r.position, {r.right(), r.top()}, r.end(), {r.left(), r.bottom()}};
                for (int i = 0; i < 4; ++i) segment(p[i], p[(i + 1) % 4], cmd.width, c, m);
                break;
            }
            case DrawKind::POLYGON: {
                std::vector<Vector2> tri(cmd.triangles.size());
                for (size_t i = 0; i < tri.size(); ++i) tri[i] = xf.xform(cmd.triangles[i]);
                be.fill_triangles(tri.data(), tri.size(), c, m);
                break;
            }
            case DrawKind::TEXT: {
                const float ascent = Font::ascent(cmd.font_size), skip = Font::line_height(cmd.font_size);
                // The point is the left end of the first baseline, in local units; each line's
                // picture starts one ascent above it.
                Vector2 base = cmd.points[0];
                size_t start = 0;
                // The test allows start == size, which happens for empty text and after a trailing
                // newline. For "a\nb" the lines begin at 0 and 2, and the second finds no newline
                // and ends the loop.
                while (start <= cmd.text.size()) {
                    const size_t nl = cmd.text.find('\n', start);
                    const std::string_view line(cmd.text.data() + start,
                                                (nl == std::string::npos ? cmd.text.size() : nl) - start);
                    // A line without a picture is skipped, but the baseline still moves down, so
                    // blank lines keep their height.
                    if (auto tex = Font::render_line(line, cmd.font_size)) {
                        const Rect2 local(base.x, base.y - ascent, float(tex->width()), float(tex->height()));
                        texture(*tex, Rect2(0, 0, float(tex->width()), float(tex->height())), local, false, c,
                                m);
                    }
                    if (nl == std::string::npos) break;
                    start = nl + 1;
                    base.y += skip;
                }
                break;
            }
            case DrawKind::TEXTURE:
                if (cmd.texture) texture(*cmd.texture, cmd.source, cmd.rect, cmd.flip_h, c, m);
                break;
        }
    }
};

}  // namespace

void Renderer::_emit(const DrawCommand& cmd, const Transform2D& xf, Color color) {
    // Fully transparent commands end here, before either pass; the recorder has already noted
    // them.
    if (color.a <= 0.0f) return;
    Painter p{*_backend(), xf};
    p.paint(cmd, clamped(color), BlendMode::MIX);
    Color extra;
    // A red of 1.4 is painted as 1.0 and then adds 0.4 on top. The extra pass uses the same shape,
    // so both cover the same pixels.
    if (excess_of(color, extra)) p.paint(cmd, extra, BlendMode::ADD);
}

bool Renderer::save_png(const std::string& file_path) const {
    if (!_software) return false;
    const Vector2i s = _software->logical_size();
    return PngFile::save(file_path, s.x, s.y, _software->pixels());
}

uint32_t Renderer::pixel_word(int x, int y) const { return _software ? _software->pixel_word(x, y) : 0u; }

Color Renderer::pixel(int x, int y) const {
    // Red sits in the lowest byte and alpha in the highest, so 0xFF0000FF reads as opaque red.
    const uint32_t w = pixel_word(x, y);
    return {float(w & 0xff) / 255.0f, float((w >> 8) & 0xff) / 255.0f, float((w >> 16) & 0xff) / 255.0f,
            float(w >> 24) / 255.0f};
}

void Renderer::present() {
    if (_window) _window->present();
}

bool Renderer::presents_with_vsync() const { return _window && _window->presents_with_vsync(); }
double Renderer::display_refresh_hz() const { return _window ? _window->display_refresh_hz() : 0.0; }

}  // namespace kel
