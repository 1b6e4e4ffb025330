// Text through SDL2_ttf. TTF needs no video subsystem, so measuring and rasterizing work headless.
#include "engine/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/render/textures.h"

namespace kel {

namespace {

constexpr const char* PACKAGED_FONT = "ui/fonts/DejaVuSans.ttf";
constexpr const char* SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t LINE_CACHE_LIMIT = 1024;
constexpr size_t WIDTH_CACHE_LIMIT = 4096;
constexpr int MIN_SIZE = 1;
constexpr int MAX_SIZE = 512;

struct FontState {
    bool init_tried = false;
    bool ok = false;
    std::string file;
    std::map<int, TTF_Font*> fonts;
    // Rendered lines, most recently used first.
    using Key = std::pair<int, std::string>;
    std::list<std::pair<Key, std::shared_ptr<Texture>>> lru;
    // Points each key at its node in lru. List iterators survive splicing and insertion, so an
    // entry stays right until its own node is removed.
    std::map<Key, decltype(lru)::iterator> lines;
    // Widths of lines already shaped: shaping costs tens of microseconds, and the same texts come
    // back at every wave, banner and redraw. Emptied when full (counters change every frame).
    std::unordered_map<std::string, int> widths;

    // Fonts are closed before TTF_Quit shuts the library down, and TTF_Quit runs only if TTF_Init
    // succeeded.
    ~FontState() {
        for (auto& [s, f] : fonts) TTF_CloseFont(f);
        if (ok) TTF_Quit();
    }
};

FontState& state() {
    static FontState s;
    if (!s.init_tried) {
        // Set before the search, so a missing font or a failed init is logged once and leaves ok
        // false for good.
        s.init_tried = true;
        const std::string packaged = Textures::resolve(PACKAGED_FONT);
        std::error_code ec;
        if (!packaged.empty() && std::filesystem::is_regular_file(packaged, ec))
            s.file = packaged;
        else if (std::filesystem::is_regular_file(SYSTEM_FONT, ec))
            s.file = SYSTEM_FONT;
        if (s.file.empty()) {
            log_error("Font file DejaVuSans.ttf not found");
        } else if (TTF_Init() != 0) {
            log_error(strf("TTF_Init failed: %s", TTF_GetError()));
        } else {
            s.ok = true;
        }
    }
    return s;
}

TTF_Font* font_at(int size) {
    FontState& s = state();
    if (!s.ok) return nullptr;
    // Clamping comes before the lookup, so sizes 0 and -5 share the font of size 1, and 9000 uses
    // that of 512.
    size = size < MIN_SIZE ? MIN_SIZE : (size > MAX_SIZE ? MAX_SIZE : size);
    if (auto it = s.fonts.find(size); it != s.fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(s.file.c_str(), size);
    if (!f) log_error(strf("Font did not open at size %d: %s", size, TTF_GetError()));
    // A failed open is stored as null too, so that size is neither retried nor logged again.
    s.fonts[size] = f;
    return f;
}

// Width of one line at a size, shaped once.
int line_width(TTF_Font* f, std::string_view line, int size) {
    FontState& s = state();
    std::string key;
    key.reserve(line.size() + 4);
    // The key is the raw bytes of the size followed by the text, so equal texts at different sizes
    // stay apart. Measuring skips that prefix and uses the string's own terminator, which a
    // string_view need not have.
    key.append(reinterpret_cast<const char*>(&size), sizeof size).append(line);
    if (auto it = s.widths.find(key); it != s.widths.end()) return it->second;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, key.c_str() + sizeof size, &w, &h) != 0) w = 0;
    if (s.widths.size() >= WIDTH_CACHE_LIMIT) s.widths.clear();
    s.widths.emplace(std::move(key), w);
    return w;
}

}  // namespace

std::string Font::font_file() { return state().file; }
bool Font::available() { return state().ok; }

float Font::line_height(int size) {
    TTF_Font* f = font_at(size);
    return f ? float(TTF_FontLineSkip(f)) : 0.0f;
}

float Font::ascent(int size) {
    TTF_Font* f = font_at(size);
    return f ? float(TTF_FontAscent(f)) : 0.0f;
}

// SDL_ttf gives the descent as a negative offset from the baseline, so the sign is flipped.
float Font::descent(int size) {
    TTF_Font* f = font_at(size);
    return f ? float(-TTF_FontDescent(f)) : 0.0f;
}

// Splits at each newline and keeps the widest piece. Empty text still counts as one line and a
// trailing newline adds another: "ab\n" has two lines, so its height is the font's height plus one
// line skip.
Vector2 Font::measure_text(std::string_view text, int size) {
    TTF_Font* f = font_at(size);
    if (!f) return {};
    float widest = 0.0f;
    int lines = 0;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty()) widest = std::max(widest, float(line_width(f, line, size)));
        ++lines;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // The last line is as tall as the font's box; the ones before it advance by the line skip.
    const float h = float(TTF_FontHeight(f)) + float(lines - 1) * float(TTF_FontLineSkip(f));
    return {widest, h};
}

std::shared_ptr<Texture> Font::render_line(std::string_view line, int size) {
    if (line.empty()) return nullptr;
    TTF_Font* f = font_at(size);
    if (!f) return nullptr;
    FontState& s = state();
    FontState::Key key{size, std::string(line)};
    if (auto it = s.lines.find(key); it != s.lines.end()) {
        // A hit moves its node to the front without copying, so the line used longest ago stays at
        // the back.
        s.lru.splice(s.lru.begin(), s.lru, it->second);
        return it->second->second;
    }
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, key.second.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba) return nullptr;
    std::vector<uint32_t> px(size_t(rgba->w) * size_t(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // pitch is in bytes and may exceed four times the width, so rows are stepped in bytes and
        // copied one by one into a tightly packed buffer.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        std::copy(row, row + rgba->w, px.begin() + ptrdiff_t(y) * rgba->w);
    }
    SDL_UnlockSurface(rgba);
    auto tex = Texture::from_pixels(rgba->w, rgba->h, std::move(px));
    SDL_FreeSurface(rgba);
    s.lru.emplace_front(key, tex);
    s.lines[key] = s.lru.begin();
    if (s.lru.size() > LINE_CACHE_LIMIT) {
        // Each miss adds one node, so dropping one keeps the limit. The map entry goes first
        // because its key is read from the node; a caller still holding the texture keeps it
        // alive.
        s.lines.erase(s.lru.back().first);
        s.lru.pop_back();
    }
    return tex;
}

}  // namespace kel
