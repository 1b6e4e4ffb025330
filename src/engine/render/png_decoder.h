#pragma once
// PNG decoding straight into texture pixel words (Texture::pack: R | G << 8 | B << 16 | A << 24).
// Every colour kind and depth comes out as 8-bit straight RGBA: palettes and grey expanded,
// transparency chunks made alpha, 16-bit channels cut to their high byte, no gamma change.
// Holds no shared state, so worker threads may decode side by side.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/texture_blocks.h"

namespace kel {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

class PngDecoder {
public:
    // A corrupt header must not ask for gigabytes: pictures wider or taller than this are refused.
    static constexpr int MAX_SIDE = 16384;

    // Decodes the file at an absolute path; answers false (with the reason in *why) when it is
    // missing, not a PNG, too large or damaged.
    static bool decode_file(const std::string& file_path, DecodedImage& out, std::string* why = nullptr);
    static bool decode(const uint8_t* data, size_t size, DecodedImage& out, std::string* why = nullptr);
    // The same picture straight into blocks, a band of rows at a time (so the whole picture is never
    // held at once); the words read back exactly as decode() gives them.
    static bool decode_blocks(const uint8_t* data, size_t size, TextureBlocks& out, std::string* why = nullptr);
    // The file's chunk structure without decoding it: the signature, IHDR first, every chunk inside
    // the file with its CRC matching, at least one IDAT, and IEND last. What a load can check
    // cheaply, so a damaged body is refused when the texture is loaded, not when it is first drawn.
    static bool check_chunks(const uint8_t* data, size_t size, std::string* why = nullptr);
    // Width and height from a PNG file's header alone; false when the file is not a PNG.
    static bool read_size(const std::string& file_path, int& width, int& height);
    static bool read_size(const uint8_t* data, size_t size, int& width, int& height);
};

}  // namespace kel
