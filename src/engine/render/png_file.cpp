/*
 * Writes packed pixel words to PNG files through SDL_image, either as they are or with a palette.
 * The indexed path gives each distinct colour an index in order of first appearance, then maps
 * every pixel through that table; with more than 256 colours it hands the picture to the plain
 * path.
 */
#include "engine/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel {

bool PngFile::save(const std::string& file_path, int width, int height, const uint32_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
    // The surface borrows the caller's pixels instead of copying them, so they must stay alive
    // until it is freed; the const_cast is there because SDL takes a mutable pointer.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(rgba), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        log_error(strf("PNG surface failed: %s", SDL_GetError()));
        return false;
    }
    const bool ok = IMG_SavePNG(s, file_path.c_str()) == 0;
    if (!ok) log_error(strf("PNG write failed: %s: %s", file_path.c_str(), IMG_GetError()));
    SDL_FreeSurface(s);
    return ok;
}

bool PngFile::save_indexed(const std::string& file_path, int width, int height, const std::vector<uint32_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height)) return false;
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint32_t> palette;
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        if (index.count(rgba[i])) continue;
        // Reached at the 257th distinct colour, one more than a byte can index.
        if (palette.size() == 256) return save(file_path, width, height, rgba.data());
        index.emplace(rgba[i], uint8_t(palette.size()));
        palette.push_back(rgba[i]);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    if (!s) {
        log_error(strf("PNG surface failed: %s", SDL_GetError()));
        return false;
    }
    std::vector<SDL_Color> colours(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) {
        // Texture::pack words are ABGR8888: red in the low byte.
        const uint32_t c = palette[i];
        // For example, 0x80FF0010 gives red 16, green 0, blue 255 and alpha 128.
        colours[i] = {Uint8(c & 0xff), Uint8((c >> 8) & 0xff), Uint8((c >> 16) & 0xff), Uint8(c >> 24)};
    }
    SDL_SetPaletteColors(s->format->palette, colours.data(), 0, int(colours.size()));
    auto* rows = static_cast<uint8_t*>(s->pixels);
    // Rows step by pitch, which SDL may pad past the width.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[y * s->pitch + x] = index[rgba[size_t(y) * size_t(width) + size_t(x)]];
    const bool ok = IMG_SavePNG(s, file_path.c_str()) == 0;
    if (!ok) log_error(strf("PNG write failed: %s: %s", file_path.c_str(), IMG_GetError()));
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace kel
