#pragma once
// Texture: decoded RGBA pixels with the packaged path they came from. Pixels stay in memory in every
// backend, so size() and pixel reads work headless; the window backend uploads on first use. A
// deferred texture knows its size from its file's header and decodes the file on its first pixel
// read (a run that draws no frame never pays for the decoding).
// Pixel words are packed R | G << 8 | B << 16 | A << 24 (straight alpha).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace kel {

class Texture {
public:
    // A texture from pixels in memory (generated art, text, tests). path may stay empty.
    static std::shared_ptr<Texture> from_pixels(int width, int height, std::vector<uint32_t> rgba,
                                                std::string path = "");
    // A texture of a PNG file decoded on first pixel read; until then only its size is known. A file
    // that then fails to decode gives transparent pixels and a warning.
    static std::shared_ptr<Texture> deferred(int width, int height, std::string file_path, std::string path);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& path() const { return _path; }  // packaged path it was loaded from
    Vector2i size() const { return {_width, _height}; }
    int width() const { return _width; }
    int height() const { return _height; }
    const uint32_t* pixels() const {
        if (_deferred) _decode();
        return _pixels.data();
    }
    uint32_t pixel_word(int x, int y) const { return pixels()[size_t(y) * size_t(_width) + size_t(x)]; }
    bool is_decoded() const { return !_deferred; }
    Color pixel(int x, int y) const;  // 0..1 colour of one pixel
    // Never-reused number, so backend caches keyed by it cannot mix up a freed texture's successor.
    uint64_t serial() const { return _serial; }

    static constexpr uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }

private:
    Texture(int w, int h, std::vector<uint32_t> px, std::string path);
    void _decode() const;
    int _width = 0;
    int _height = 0;
    mutable std::vector<uint32_t> _pixels;
    mutable bool _deferred = false;
    std::string _file;
    std::string _path;
    uint64_t _serial = 0;
};

}  // namespace kel
