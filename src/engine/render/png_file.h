#pragma once
// PngFile: writes RGBA pixels (Texture::pack words) as a PNG file. The same pixels always give the
// same bytes, so generated art is reproducible.
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class PngFile {
public:
    static bool save(const std::string& file_path, int width, int height, const uint32_t* rgba);
    static bool save(const std::string& file_path, int width, int height, const std::vector<uint32_t>& rgba) {
        return save(file_path, width, height, rgba.data());
    }
    // The same pixels as an 8-bit palette PNG (colours in first-seen order, alpha kept per entry)
    // when they hold at most 256 distinct colours, else as save() writes them. Large flat-coloured
    // art (stage panoramas) stays small this way; the decoded pixels are identical either way.
    static bool save_indexed(const std::string& file_path, int width, int height, const std::vector<uint32_t>& rgba);
};

}  // namespace kel
