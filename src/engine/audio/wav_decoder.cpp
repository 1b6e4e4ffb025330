/*
 * Turns the bytes of a WAV file into 16-bit samples and an optional loop. One pass walks the
 * chunks, noting the format fields, where the data lies and the first loop, in whatever order they
 * come. Checks that may need several chunks wait until the walk ends, and the samples are copied
 * after them. A failure returns false with a sentence in `error`; `out` is meaningful only after
 * true.
 */
#include "engine/audio/wav_decoder.h"

#include <cstring>
#include <string>

#include "engine/core/strf.h"

namespace kel {

namespace {

// Assembles little-endian values byte by byte, so neither host byte order nor alignment matters:
// 44 AC 00 00 reads as 44100.
uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A chunk id as text for a sentence; bytes outside printable ASCII show as '?'.
std::string chunk_name(const uint8_t* id) {
    std::string name(4, '?');
    for (size_t i = 0; i < 4; ++i)
        if (id[i] >= 0x20 && id[i] < 0x7F) name[i] = char(id[i]);
    return name;
}

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

}  // namespace

bool decode_wav(std::span<const uint8_t> bytes, WavContents& out, std::string& error) {
    out = WavContents{};
    // The size field at offset 4 is not consulted; the walk is bounded by the bytes really
    // present.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool have_fmt = false;
    bool have_data = false;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    uint16_t block_align = 0;
    const uint8_t* data_ptr = nullptr;
    size_t data_size = 0;

    size_t pos = 12;
    // A chunk header takes 8 bytes, so a shorter tail ends the walk without an error.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        const uint32_t size = read_u32(chunk + 4);
        // The loop condition keeps body within the bytes, so the subtraction below cannot wrap,
        // while body + size could where size_t has 32 bits.
        const size_t body = pos + 8;
        // A chunk that runs past the end of the bytes is a file cut short: what is there would
        // play short or loop wrong, so it is refused rather than read as far as it goes.
        if (bytes.size() - body < size) {
            error = strf("'%s' chunk is cut short: %u bytes declared, %zu present", chunk_name(chunk).c_str(),
                         unsigned(size), bytes.size() - body);
            return false;
        }
        const size_t avail = size;
        const uint8_t* p = bytes.data() + body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) {
                error = "fmt chunk too short";
                return false;
            }
            uint16_t format = read_u16(p);
            channels = read_u16(p + 2);
            rate = read_u32(p + 4);
            block_align = read_u16(p + 12);
            bits = read_u16(p + 14);
            if (format == FORMAT_EXTENSIBLE) {
                // The sub-format GUID starts 24 bytes in; its first two bytes are the real format.
                if (avail < 26) {
                    error = "extensible fmt chunk too short";
                    return false;
                }
                format = read_u16(p + 24);
            }
            if (format != FORMAT_PCM) {
                error = strf("unsupported WAV format %u (PCM only)", unsigned(format));
                return false;
            }
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only the place is noted, because the format may come later. A second data chunk
            // replaces the first.
            data_ptr = p;
            data_size = avail;
            have_data = true;
        } else if (std::memcmp(chunk, "smpl", 4) == 0) {
            // The fixed part is 36 bytes with the loop count at offset 28, and a loop record takes
            // 24 more. A count of 1 therefore needs 60 bytes, and the count itself is read only
            // when the fixed part is there.
            const uint32_t loops = avail >= 36 ? read_u32(p + 28) : 0;
            if (avail < 36 || (loops > 0 && avail < 36 + 24)) {
                error = "'smpl' chunk is cut short: it cannot hold its loop";
                return false;
            }
            if (loops > 0) {
                const uint8_t* loop = p + 36;
                const uint32_t start = read_u32(loop + 8);
                const uint32_t end = read_u32(loop + 12);
                if (start > end) {
                    error = strf("loop start %u lies past its end %u", unsigned(start), unsigned(end));
                    return false;
                }
                if (start == end) {
                    error = strf("loop is empty: it starts and ends at frame %u", unsigned(start));
                    return false;
                }
                out.has_loop = true;
                out.loop_begin = start;
                // The stored end is the loop's last frame, while loop_end is exclusive: 0 and
                // 47999 become [0, 48000). Widening before the addition keeps the largest 32-bit
                // value from wrapping to 0.
                out.loop_end = int64_t(end) + 1;
            }
        }
        // A 5-byte body advances by 6. At the end of the file this may step one past the bytes,
        // which the loop condition absorbs.
        pos = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    // Without a fmt chunk the fields below are still zero, so its absence is reported before their
    // values are judged.
    if (!have_fmt) {
        error = "missing fmt chunk";
        return false;
    }
    if (!have_data) {
        error = "missing data chunk";
        return false;
    }
    if (bits != 16) {
        error = strf("unsupported sample size %u bits (16 only)", unsigned(bits));
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = strf("unsupported channel count %u (mono or stereo only)", unsigned(channels));
        return false;
    }
    // A zero rate would become the divisor in AudioStream::length_seconds(); the upper bound also
    // keeps the conversion to int in range.
    if (rate == 0 || rate > 384000) {
        error = strf("unsupported sample rate %u", unsigned(rate));
        return false;
    }
    // The frame size follows from the channel count, whatever the file declares, and is 2 or 4
    // here. Six bytes of stereo leave a remainder of 2 and are refused.
    if (block_align != channels * 2) block_align = uint16_t(channels * 2);
    if (data_size % block_align != 0) {
        error = strf("'data' chunk ends in a partial sample frame (%zu bytes, frames of %u)", data_size,
                     unsigned(block_align));
        return false;
    }

    AudioSampleData& s = out.samples;
    s.rate = int(rate);
    s.channels = channels;
    s.frames = int64_t(data_size / block_align);
    s.pcm.resize(size_t(s.frames) * channels);
    // The cast restores the sign: FF FF reads as 65535 and becomes -1. An empty data chunk copies
    // nothing and still succeeds when there is no loop.
    for (size_t i = 0; i < s.pcm.size(); ++i) s.pcm[i] = int16_t(read_u16(data_ptr + 2 * i));
    // The chunk stores the loop's last frame, which must be one of the data's.
    if (out.has_loop && out.loop_end > s.frames) {
        // Reports the end as the file stores it: with 1000 frames, a stored end of 1000 became
        // 1001 and is named as 1000 again.
        error = strf("loop end %lld lies past the data (%lld frames)", static_cast<long long>(out.loop_end - 1),
                     static_cast<long long>(s.frames));
        // The samples are already filled in by now, so they are cleared along with the loop.
        out = WavContents{};
        return false;
    }
    return true;
}

}  // namespace kel
