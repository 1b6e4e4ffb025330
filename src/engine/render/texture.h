#pragma once
// Texture: RGBA pixels with the packaged path they came from. Pixels stay in memory in every
// backend, so size() and pixel reads work headless; the window backend uploads on first use.
//
// A texture loaded from a PNG keeps the file's bytes and knows its size from the header; it is
// decoded once, on its first pixel read or ahead of that on a worker thread (any thread may ask;
// the first decodes, the others wait). Decoded art is kept as its blocks (TextureBlocks: the boxes
// of each tile that hold pixels), or whole when asked for; the words read back the same either way.
// A body that then fails to decode gives transparent pixels and a warning.
// Pixel words are packed R | G << 8 | B << 16 | A << 24 (straight alpha).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/render/texture_blocks.h"

namespace kel {

class Texture {
public:
    // A texture from pixels in memory (generated art, text, tests), held whole. path may stay empty.
    static std::shared_ptr<Texture> from_pixels(int width, int height, std::vector<uint32_t> rgba,
                                                std::string path = "");
    // A texture of encoded PNG bytes of the given size (from the header), decoded on first use into
    // blocks, or whole when whole is set.
    static std::shared_ptr<Texture> encoded(int width, int height, std::shared_ptr<const std::string> png,
                                            std::string path, bool whole = false);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& path() const { return _path; }  // packaged path it was loaded from
    Vector2i size() const { return {_width, _height}; }
    int width() const { return _width; }
    int height() const { return _height; }
    // Never-reused number, so backend caches keyed by it cannot mix up a freed texture's successor.
    uint64_t serial() const { return _serial; }

    bool is_decoded() const { return _ready.load(std::memory_order_acquire); }
    // Decoded, but its body did not decode (it reads as transparent).
    bool decode_failed() const { return is_decoded() && _decode_failed; }
    // Decodes now unless done (from any thread; once).
    void decode() const {
        if (!is_decoded()) _decode();
    }
    // Kept as blocks (false: whole, or not decoded yet).
    bool has_blocks() const {
        decode();
        return _whole.empty() && _blocks.width() > 0;
    }
    const TextureBlocks& blocks() const {
        decode();
        return _blocks;
    }
    // Row y from the first word, or null when the texture is kept as blocks.
    const uint32_t* whole_row(int y) const {
        decode();
        return _whole.empty() ? nullptr : _whole.data() + size_t(y) * size_t(_width);
    }
    // Words x0..x1-1 of row y (within the texture) into out, 0 where nothing is stored.
    void copy_row(int y, int x0, int x1, uint32_t* out) const;
    uint32_t pixel_word(int x, int y) const;  // 0 outside
    Color pixel(int x, int y) const;          // 0..1 colour of one pixel
    // Every word, row by row. A texture kept as blocks makes (and keeps) a whole copy for this:
    // for tools and tests, not for drawing.
    const uint32_t* pixels() const;
    // Memory held now for pixels and encoded bytes.
    size_t stored_bytes() const;

    static constexpr uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }

private:
    Texture(int w, int h, std::vector<uint32_t> px, std::string path);
    void _decode() const;

    int _width = 0;
    int _height = 0;
    // Written once under _mutex before _ready is set, read only after it.
    mutable std::vector<uint32_t> _whole;
    mutable TextureBlocks _blocks;
    mutable std::vector<uint32_t> _whole_copy;  // pixels() of a texture kept as blocks
    mutable std::shared_ptr<const std::string> _png;
    mutable std::mutex _mutex;
    mutable std::atomic<bool> _ready{true};
    mutable bool _decode_failed = false;  // written before _ready is set
    bool _decode_whole = true;
    std::string _path;
    uint64_t _serial = 0;
};

}  // namespace kel
