#include "engine/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel {

bool PngFile::save(const std::string& file_path, int width, int height, const uint32_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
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

}  // namespace kel
