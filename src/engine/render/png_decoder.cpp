#include "engine/render/png_decoder.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace kel {

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
    char error[160];
};

void read_bytes(png_structp png, png_bytep into, png_size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > r->size - r->at) png_error(png, "file ends early");
    std::memcpy(into, r->data + r->at, count);
    r->at += count;
}

void on_error(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    std::snprintf(r->error, sizeof r->error, "%s", message ? message : "damaged");
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Only plain data lives in this frame, so the jump back from libpng's error path skips no
// destructor; `out` belongs to the caller.
bool decode_into(Reader& r, DecodedImage& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
    if (!png) {
        std::snprintf(r.error, sizeof r.error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        delete[] rows;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &r, read_bytes);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > png_uint_32(PngDecoder::MAX_SIDE) || h > png_uint_32(PngDecoder::MAX_SIDE))
        png_error(png, "picture size out of range");

    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no effect where alpha is already there
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");

    out.width = int(w);
    out.height = int(h);
    // Out of memory is a refusal too, and must not throw past libpng's state.
    bool fits = true;
    try {
        out.pixels.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    if (fits) rows = new (std::nothrow) png_bytep[h];
    if (!rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + size_t(y) * w);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool PngDecoder::decode(const uint8_t* data, size_t size, DecodedImage& out, std::string* why) {
    out = DecodedImage{};
    Reader r{data, size, 0, {0}};
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        if (why) *why = "not a PNG file";
        return false;
    }
    if (!decode_into(r, out)) {
        out = DecodedImage{};
        if (why) *why = r.error;
        return false;
    }
    // The bytes land R, G, B, A in memory: the packed words on a little-endian machine.
    if constexpr (std::endian::native == std::endian::big)
        for (uint32_t& p : out.pixels)
            p = (p >> 24) | ((p >> 8) & 0xFF00u) | ((p << 8) & 0xFF0000u) | (p << 24);
    return true;
}

bool PngDecoder::decode_file(const std::string& file_path, DecodedImage& out, std::string* why) {
    out = DecodedImage{};
    std::FILE* f = std::fopen(file_path.c_str(), "rb");
    if (!f) {
        if (why) *why = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error) {
        if (why) *why = "cannot read the file";
        return false;
    }
    return decode(bytes.data(), bytes.size(), out, why);
}

bool PngDecoder::read_size(const std::string& file_path, int& width, int& height) {
    // The signature, then the IHDR chunk: length, "IHDR", width and height (big-endian).
    static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t head[24];
    std::FILE* f = std::fopen(file_path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got != sizeof head || std::memcmp(head, SIGNATURE, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](int at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | uint32_t(head[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace kel
