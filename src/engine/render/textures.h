#pragma once
// Textures: loads PNG files by packaged path. One path answers one shared texture while anyone holds
// it; a missing file, or one that is not a PNG, answers null (the caller asserts).
//
// Loading reads the file once (through PackagedData::read_bytes, so a digest checked just before
// shares the read) and takes the size from its header; nothing is decoded yet. Pixels come when
// they are needed: the renderer decodes what a frame shows before drawing it, side by side on up to
// MAX_DECODE_THREADS threads, and after each drawn frame hands every texture still waiting to
// background workers, so art drawn later is ready before its frame comes.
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
    // The same for many paths at once, in their order. Hold the answer while the textures are wanted.
    static std::vector<std::shared_ptr<Texture>> load_all(const std::vector<std::string>& paths);
    // Absolute file path of a packaged path, or "" when the path is refused (empty, absolute, "..").
    static std::string resolve(const std::string& path);
    static size_t cached_count();  // live cached textures
    static std::vector<std::shared_ptr<Texture>> live_textures();  // the same, in no set order

    // Decodes these textures now (those not decoded yet), side by side; returns when all are.
    static void decode_now(const std::vector<const Texture*>& textures);
    // Hands every loaded texture not decoded yet to the background workers (a lower priority than
    // the game's thread). The renderer calls this after each frame it draws.
    static void decode_ahead();
    // Waits until the background workers have nothing left (tests, benchmarks).
    static void wait_for_decode_ahead();

    // Deferred decoding (off by default): no decoding ahead; a texture decodes on its first pixel
    // read only. The headless driver turns it on for runs that draw only now and then.
    static void set_deferred_decoding(bool on);
    static bool is_deferred_decoding();
    // Whole decoding (off by default): textures loaded from now on are kept whole rather than as
    // their blocks (the plain decode, for comparing the two).
    static void set_whole_decoding(bool on);
    static bool is_whole_decoding();
    // Decodes a PNG at an absolute file path without the cache (tools and tests), whole.
    static std::shared_ptr<Texture> decode_file(const std::string& file_path, const std::string& label = "");
};

}  // namespace kel
