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
};

}  // namespace kel
