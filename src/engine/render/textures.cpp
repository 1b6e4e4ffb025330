// PNG decoding through SDL2_image; the only place textures meet SDL surfaces.
#include "engine/render/textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/io/packaged_data.h"

namespace kel {

namespace {

// resolved file -> texture while anyone holds it.
std::map<std::string, std::weak_ptr<Texture>>& cache() {
    static std::map<std::string, std::weak_ptr<Texture>> c;
    return c;
}

}  // namespace

std::string Textures::resolve(const std::string& path) {
    std::string absolute;
    if (PackagedData::resolve(path, absolute) != Error::OK) return "";
    return absolute;
}

bool Textures::exists(const std::string& path) { return PackagedData::exists(path, FileKind::TEXTURE); }

std::shared_ptr<Texture> Textures::decode_file(const std::string& file_path, const std::string& label) {
    SDL_Surface* loaded = IMG_Load(file_path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    const int w = rgba->w, h = rgba->h;
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        std::copy(row, row + w, px.begin() + ptrdiff_t(y) * w);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return Texture::from_pixels(w, h, std::move(px), label);
}

std::shared_ptr<Texture> Textures::load(const std::string& path) {
    const std::string file = resolve(path);
    if (file.empty() || !exists(path)) return nullptr;
    // Keyed by the resolved file, so a test that moves the data root never gets a stale picture.
    auto& c = cache();
    if (auto it = c.find(file); it != c.end()) {
        if (auto tex = it->second.lock()) return tex;
        c.erase(it);
    }
    auto tex = decode_file(file, path);
    if (!tex) {
        log_warning(strf("Texture did not decode: %s", path.c_str()));
        return nullptr;
    }
    c[file] = tex;
    return tex;
}

size_t Textures::cached_count() {
    size_t n = 0;
    for (auto& [k, w] : cache()) n += !w.expired();
    return n;
}

}  // namespace kel
