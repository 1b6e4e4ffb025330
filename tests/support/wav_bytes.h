#pragma once
// Tiny WAV files made in memory for tests: a mono 16-bit PCM file, and the same with a loop.
#include <cstdint>
#include <string>

namespace kel::test {

// A mono 16-bit PCM WAV of `frames` frames at 48 kHz, every sample at `level`.
inline std::string wav_bytes(int64_t frames, int16_t level = 8000, int rate = 48000) {
    std::string out;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out += char((v >> (8 * i)) & 0xFF); };
    const uint32_t data = uint32_t(frames * 2);
    out += "RIFF";
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(data);
    for (int64_t i = 0; i < frames; ++i) u16(uint16_t(level));
    return out;
}

// The same with a "smpl" chunk after the data: one forward loop over every frame.
inline std::string looped_wav_bytes(int64_t frames, int16_t level = 8000) {
    std::string out = wav_bytes(frames, level);
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF); };
    out += "smpl";
    u32(36 + 24);
    for (int i = 0; i < 7; ++i) u32(0);
    u32(1);
    u32(0);
    for (uint32_t v : {0u, 0u, 0u, uint32_t(frames - 1), 0u, 0u}) u32(v);
    const uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = char((riff >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace kel::test
