/*
 * Holds a picture either as ready pixels or as PNG bytes that are decoded later, into one full
 * array or into blocks. Decoding happens once under _mutex, and _ready then announces the result
 * to other threads. The readers try the full array first and fall back to the blocks.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/render/png_decoder.h"

namespace kel {

namespace {
// Atomic, so textures created on different threads still get distinct serials.
std::atomic<uint64_t> g_next_serial{1};
}

Texture::Texture(int w, int h, std::vector<uint32_t> px, std::string path)
    : _width(w), _height(h), _whole(std::move(px)), _path(std::move(path)), _serial(g_next_serial++) {}

// Makes the array match the size exactly: missing pixels become transparent and extra ones are
// dropped. If either side is negative the texture becomes 0x0.
std::shared_ptr<Texture> Texture::from_pixels(int width, int height, std::vector<uint32_t> rgba,
                                              std::string path) {
    if (width < 0 || height < 0) width = height = 0;
    rgba.resize(size_t(width) * size_t(height), 0u);
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(rgba), std::move(path)));
}

// Takes the size from the caller, so it is known before anything is decoded. _ready is cleared
// last, once the fields _decode needs are set.
std::shared_ptr<Texture> Texture::encoded(int width, int height, std::shared_ptr<const std::string> png,
                                          std::string path, bool whole) {
    auto tex = from_pixels(0, 0, {}, std::move(path));
    tex->_width = std::max(0, width);
    tex->_height = std::max(0, height);
    tex->_png = std::move(png);
    tex->_decode_whole = whole;
    tex->_ready.store(false, std::memory_order_release);
    return tex;
}

void Texture::_decode() const {
    std::lock_guard lock(_mutex);
    // A thread that waited for the lock while another decoded finds the work done here. The mutex
    // already orders the memory, so a relaxed load is enough.
    if (_ready.load(std::memory_order_relaxed)) return;
    // Taking the bytes out of the member releases this texture's hold on them when the function
    // returns, whether or not decoding worked.
    std::shared_ptr<const std::string> png = std::move(_png);
    _png.reset();
    const auto* data = png ? reinterpret_cast<const uint8_t*>(png->data()) : nullptr;
    const size_t size = png ? png->size() : 0;
    bool ok = false;
    if (_decode_whole) {
        DecodedImage image;
        // A picture of another size counts as a failure, because rows are indexed by the declared
        // width and height.
        ok = data && PngDecoder::decode(data, size, image) && image.width == _width && image.height == _height;
        if (ok) _whole = std::move(image.pixels);
    } else {
        TextureBlocks blocks;
        ok = data && PngDecoder::decode_blocks(data, size, blocks) && blocks.width() == _width &&
             blocks.height() == _height;
        if (ok) _blocks = std::move(blocks);
    }
    if (!ok) {
        _decode_failed = true;
        log_warning(strf("Texture did not decode: %s", _path.c_str()));
        // Transparent, as blocks (none) or whole.
        if (_decode_whole) _whole.assign(size_t(_width) * size_t(_height), 0u);
        else _blocks = TextureBlocks(_width, _height);
    }
    // Stored last, so a thread that sees true through an acquiring load also sees the finished
    // pixels. It is set after a failure too, so decoding is not retried.
    _ready.store(true, std::memory_order_release);
}

// Does no range check: y must be a valid row, 0 <= x0 <= x1 <= width, and out needs room for x1 -
// x0 words.
void Texture::copy_row(int y, int x0, int x1, uint32_t* out) const {
    if (const uint32_t* row = whole_row(y)) {
        std::memcpy(out, row + x0, size_t(x1 - x0) * sizeof(uint32_t));
        return;
    }
    _blocks.copy_row(y, x0, x1, out);
}

uint32_t Texture::pixel_word(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    if (const uint32_t* row = whole_row(y)) return row[x];
    return _blocks.word(x, y);
}

const uint32_t* Texture::pixels() const {
    // Comes before the lock below, since _decode takes the same mutex.
    decode();
    if (!_whole.empty() || _width == 0 || _height == 0) return _whole.data();
    std::lock_guard lock(_mutex);
    // Block textures are expanded on the first call and the copy is kept, so later calls return
    // the same array at the cost of holding both forms.
    if (_whole_copy.empty()) _whole_copy = _blocks.to_full();
    return _whole_copy.data();
}

// Counts what is held now without starting a decode: the PNG bytes beforehand, the pixels or
// blocks afterwards.
size_t Texture::stored_bytes() const {
    std::lock_guard lock(_mutex);
    size_t n = _whole.size() * sizeof(uint32_t) + _whole_copy.size() * sizeof(uint32_t);
    if (_png) n += _png->size();
    if (_ready.load(std::memory_order_relaxed)) n += _blocks.stored_bytes();
    return n;
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::transparent();
    const uint32_t w = pixel_word(x, y);
    return {float(w & 0xff) / 255.0f, float((w >> 8) & 0xff) / 255.0f, float((w >> 16) & 0xff) / 255.0f,
            float(w >> 24) / 255.0f};
}

}  // namespace kel
