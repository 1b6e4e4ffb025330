#include "engine/render/png_decoder.h"

#include <png.h>
#include <zlib.h>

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

// Words as the pack layout wants them: the bytes land R, G, B, A in memory, which are the packed
// words on a little-endian machine.
void to_words(uint32_t* p, size_t n) {
    if constexpr (std::endian::native == std::endian::big)
        for (size_t i = 0; i < n; ++i)
            p[i] = (p[i] >> 24) | ((p[i] >> 8) & 0xFF00u) | ((p[i] << 8) & 0xFF0000u) | (p[i] << 24);
}

// Where the rows go: the whole picture, or (blocks set, band as scratch) bands of
// TextureBlocks::SIDE rows cut into blocks as they come, so the whole picture is never held.
struct Sink {
    DecodedImage* full;
    TextureBlocks* blocks = nullptr;
    std::vector<uint32_t>* band = nullptr;
    std::vector<uint8_t>* indices = nullptr;  // one row of palette indices
    uint32_t* table = nullptr;                // 256 words: the palette, as libpng would expand it
    bool blocks_done = false;                 // out: the blocks were made row by row
};

bool start_indices(Sink& sink, png_uint_32 w) {
    try {
        sink.indices->resize(w);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The palette as words in the decoder's byte order (R, G, B, A in memory): an index past the
// palette is opaque black and one past the transparency entries is opaque, as libpng expands them.
void make_table(png_structp png, png_infop info, uint32_t* table) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    for (int i = 0; i < 256; ++i) {
        uint8_t rgba[4] = {0, 0, 0, 255};
        if (i < entries) rgba[0] = palette[i].red, rgba[1] = palette[i].green, rgba[2] = palette[i].blue;
        if (i < alphas) rgba[3] = alpha[i];
        std::memcpy(&table[i], rgba, 4);
    }
}

// One row of palette indices into words through the table.
void read_indexed_row(png_structp png, const Sink& sink, uint32_t* dst, png_uint_32 w) {
    uint8_t* idx = sink.indices->data();
    png_read_row(png, idx, nullptr);
    const uint32_t* table = sink.table;
    for (png_uint_32 x = 0; x < w; ++x) dst[x] = table[idx[x]];
}

bool start_blocks(Sink& sink, int w, int h) {
    try {
        *sink.blocks = TextureBlocks(w, h);
        sink.band->resize(size_t(w) * TextureBlocks::SIDE);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool add_band(Sink& sink, int band_y, int rows, int w) {
    to_words(sink.band->data(), size_t(rows) * size_t(w));
    try {
        sink.blocks->add_band(band_y, rows, sink.band->data());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Only plain data lives in this frame, so the jump back from libpng's error path skips no
// destructor; what the sink points at belongs to the caller.
bool decode_into(Reader& r, Sink& sink) {
    DecodedImage& out = *sink.full;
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

    // A palette picture (not interlaced) is read as indices and turned into words through a table
    // of its palette: several times cheaper a pixel than libpng's own expansion, same words.
    const bool indexed = colour == PNG_COLOR_TYPE_PALETTE && interlace == PNG_INTERLACE_NONE && sink.indices;
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (indexed) {
        make_table(png, info, sink.table);
    } else {
        if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no effect where alpha is already there
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * (indexed ? 1 : 4)) png_error(png, "unexpected row layout");
    if (indexed && !start_indices(sink, w)) png_error(png, "out of memory");

    out.width = int(w);
    out.height = int(h);
    if (sink.blocks && interlace == PNG_INTERLACE_NONE) {
        // Band by band: one band of rows in memory, each band cut into its blocks.
        if (!start_blocks(sink, int(w), int(h))) png_error(png, "out of memory");
        constexpr png_uint_32 SIDE = TextureBlocks::SIDE;
        for (png_uint_32 y = 0; y < h; ++y) {
            uint32_t* row = sink.band->data() + size_t(y % SIDE) * w;
            if (indexed)
                read_indexed_row(png, sink, row, w);
            else
                png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
            if (y % SIDE == SIDE - 1 || y == h - 1)
                if (!add_band(sink, int(y - y % SIDE), int(y % SIDE + 1), int(w))) png_error(png, "out of memory");
        }
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        sink.blocks_done = true;
        return true;
    }
    // Out of memory is a refusal too, and must not throw past libpng's state.
    bool fits = true;
    try {
        out.pixels.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    if (!fits) png_error(png, "out of memory");
    if (indexed) {
        for (png_uint_32 y = 0; y < h; ++y) read_indexed_row(png, sink, out.pixels.data() + size_t(y) * w, w);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    rows = new (std::nothrow) png_bytep[h];
    if (!rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + size_t(y) * w);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool starts_with_signature(const uint8_t* data, size_t size) {
    static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::memcmp(data, SIGNATURE, 8) == 0;
}

bool has_signature(const uint8_t* data, size_t size, std::string* why) {
    if (starts_with_signature(data, size)) return true;
    if (why) *why = "not a PNG file";
    return false;
}

// A big-endian word, as PNG stores its lengths and sizes.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool PngDecoder::decode(const uint8_t* data, size_t size, DecodedImage& out, std::string* why) {
    out = DecodedImage{};
    Reader r{data, size, 0, {0}};
    if (!has_signature(data, size, why)) return false;
    std::vector<uint8_t> indices;
    uint32_t table[256];
    Sink sink{&out, nullptr, nullptr, &indices, table};
    if (!decode_into(r, sink)) {
        out = DecodedImage{};
        if (why) *why = r.error;
        return false;
    }
    to_words(out.pixels.data(), out.pixels.size());
    return true;
}

bool PngDecoder::decode_blocks(const uint8_t* data, size_t size, TextureBlocks& out, std::string* why) {
    out = TextureBlocks{};
    Reader r{data, size, 0, {0}};
    if (!has_signature(data, size, why)) return false;
    DecodedImage whole;
    // The band of rows is kept for the thread's next picture: fresh memory costs a page fault a page.
    thread_local std::vector<uint32_t> band;
    thread_local std::vector<uint8_t> indices;
    uint32_t table[256];
    Sink sink{&whole, &out, &band, &indices, table};
    if (!decode_into(r, sink)) {
        out = TextureBlocks{};
        if (why) *why = r.error;
        return false;
    }
    if (sink.blocks_done) return true;
    // An interlaced picture comes whole.
    to_words(whole.pixels.data(), whole.pixels.size());
    try {
        out = TextureBlocks::from_full(whole.width, whole.height, whole.pixels.data());
    } catch (const std::bad_alloc&) {
        out = TextureBlocks{};
        if (why) *why = "out of memory";
        return false;
    }
    return true;
}

bool PngDecoder::check_chunks(const uint8_t* data, size_t size, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!starts_with_signature(data, size)) return fail("not a PNG");
    bool first = true, idat = false;
    for (size_t at = 8; at < size;) {
        if (size - at < 12) return fail("a chunk is cut short");
        const uint32_t length = be32(data + at);
        if (length > size - at - 12) return fail("a chunk runs past the end of the file");
        const uint8_t* type = data + at + 4;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4));
        if (crc != be32(data + at + 8 + length)) return fail("a chunk's CRC does not match");
        if (first && std::memcmp(type, "IHDR", 4) != 0) return fail("the first chunk is not IHDR");
        first = false;
        if (std::memcmp(type, "IDAT", 4) == 0) idat = true;
        at += 12 + size_t(length);
        if (std::memcmp(type, "IEND", 4) == 0) return at == size ? (idat || fail("no IDAT chunk")) : fail("data after IEND");
    }
    return fail("no IEND chunk");
}

bool PngDecoder::read_size(const uint8_t* data, size_t size, int& width, int& height) {
    // The signature, then the IHDR chunk: length, "IHDR", width and height (big-endian).
    if (size < 24 || !starts_with_signature(data, size) || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = int(w);
    height = int(h);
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
    uint8_t head[24];
    std::FILE* f = std::fopen(file_path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return read_size(head, got, width, height);
}

}  // namespace kel
