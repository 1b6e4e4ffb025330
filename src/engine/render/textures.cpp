// PNG decoding through SDL2_image; the only place textures meet SDL surfaces.
#include "engine/render/textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <map>

#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel {

namespace {

// path -> texture while anyone holds it.
std::map<std::string, std::weak_ptr<Texture>>& cache() {
    static std::map<std::string, std::weak_ptr<Texture>> c;
    return c;
}

// TODO(io): take the packaged-data root from the io module once it lands.
std::string data_root() { return KELVARO_DEFAULT_DATA_ROOT; }

}  // namespace

std::string Textures::resolve(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return "";
    if (path.rfind("user://", 0) == 0 || path.rfind("res://", 0) == 0) return "";
    std::filesystem::path rel(path);
    for (const auto& part : rel)
        if (part == "..") return "";
    return (std::filesystem::path(data_root()) / rel).string();
}

bool Textures::exists(const std::string& path) {
    const std::string file = resolve(path);
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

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
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        std::copy(row, row + w, px.begin() + ptrdiff_t(y) * w);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return Texture::from_pixels(w, h, std::move(px), label);
}

std::shared_ptr<Texture> Textures::load(const std::string& path) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end()) {
        if (auto tex = it->second.lock()) return tex;
        c.erase(it);
    }
    const std::string file = resolve(path);
    if (file.empty() || !exists(path)) return nullptr;
    auto tex = decode_file(file, path);
    if (!tex) {
        log_warning(strf("Texture did not decode: %s", path.c_str()));
        return nullptr;
    }
    c[path] = tex;
    return tex;
}

size_t Textures::cached_count() {
    size_t n = 0;
    for (auto& [k, w] : cache()) n += !w.expired();
    return n;
}

}  // namespace kel
