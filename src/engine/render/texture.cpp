#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/render/png_decoder.h"

namespace kel {

namespace {
std::atomic<uint64_t> g_next_serial{1};
}

Texture::Texture(int w, int h, std::vector<uint32_t> px, std::string path)
    : _width(w), _height(h), _pixels(std::move(px)), _path(std::move(path)), _serial(g_next_serial++) {}

std::shared_ptr<Texture> Texture::from_pixels(int width, int height, std::vector<uint32_t> rgba,
                                              std::string path) {
    if (width < 0 || height < 0) width = height = 0;
    rgba.resize(size_t(width) * size_t(height), 0u);
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(rgba), std::move(path)));
}

std::shared_ptr<Texture> Texture::deferred(int width, int height, std::string file_path, std::string path) {
    auto tex = from_pixels(0, 0, {}, std::move(path));
    tex->_width = std::max(0, width);
    tex->_height = std::max(0, height);
    tex->_file = std::move(file_path);
    tex->_deferred = true;
    return tex;
}

void Texture::_decode() const {
    _deferred = false;
    DecodedImage image;
    const bool ok = PngDecoder::decode_file(_file, image) && image.width == _width && image.height == _height;
    if (!ok) log_warning(strf("Texture did not decode: %s", _path.c_str()));
    _pixels = ok ? std::move(image.pixels) : std::vector<uint32_t>();
    _pixels.resize(size_t(_width) * size_t(_height), 0u);
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::transparent();
    const uint32_t w = pixel_word(x, y);
    return {float(w & 0xff) / 255.0f, float((w >> 8) & 0xff) / 255.0f, float((w >> 16) & 0xff) / 255.0f,
            float(w >> 24) / 255.0f};
}

}  // namespace kel
