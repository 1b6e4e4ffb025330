#pragma once
// Textures: loads PNG files by packaged path. One path answers one shared texture while anyone holds
// it; a missing or undecodable file answers null (the caller asserts).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace kel {

class Textures {
public:
    static constexpr size_t MAX_DECODE_THREADS = 4;

    static std::shared_ptr<Texture> load(const std::string& path);  // null when missing
    // The same for many paths at once, in their order; the files not cached yet are decoded side by
    // side on up to MAX_DECODE_THREADS threads. Hold the answer while the textures are wanted.
    static std::vector<std::shared_ptr<Texture>> load_all(const std::vector<std::string>& paths);
    static bool exists(const std::string& path);                    // a file is there
    // Absolute file path of a packaged path, or "" when the path is refused (empty, absolute, "..").
    static std::string resolve(const std::string& path);
    static size_t cached_count();  // live cached textures
    // Deferred decoding (off by default): textures loaded from now on take their size from the file's
    // header and decode on their first pixel read. The headless driver turns it on for runs that
    // draw only now and then.
    static void set_deferred_decoding(bool on);
    static bool is_deferred_decoding();
    // Decodes a PNG at an absolute file path without the cache (tools and tests).
    static std::shared_ptr<Texture> decode_file(const std::string& file_path, const std::string& label = "");
};

}  // namespace kel
