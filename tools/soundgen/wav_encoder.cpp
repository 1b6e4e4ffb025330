/*
 * Builds a whole WAV file in memory: RIFF header, format, samples and, if a loop is given, a
 * trailing loop chunk. The helpers append to one byte vector, so the order of calls is the file
 * layout. Sizes are computed first because they're written ahead of the bytes they count.
 */
#include "wav_encoder.h"

namespace kel {

namespace {

// Shifting puts the low byte first whatever the host's byte order: 44 becomes 2C 00 00 00.
void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put_tag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> encode_wav(const PcmBuffer& pcm, const WavLoop* loop) {
    const std::vector<int16_t> samples = pcm.to_pcm16();
    const uint16_t channels = uint16_t(pcm.channels());
    const uint32_t rate = uint32_t(pcm.rate());
    const uint32_t data_size = uint32_t(samples.size() * 2);
    // Nine 4-byte header fields, then one loop record of six.
    const uint32_t smpl_size = loop ? 36 + 24 : 0;

    std::vector<uint8_t> b;
    b.reserve(44 + data_size + smpl_size + 8);
    put_tag(b, "RIFF");
    // Counts everything after this field, including each chunk's 8-byte header: 100 data bytes
    // without a loop give 4 + 24 + 108 = 136.
    put_u32(b, 4 + (8 + 16) + (8 + data_size) + (loop ? 8 + smpl_size : 0));
    put_tag(b, "WAVE");

    put_tag(b, "fmt ");
    put_u32(b, 16);
    put_u16(b, 1);  // PCM
    put_u16(b, channels);
    put_u32(b, rate);
    put_u32(b, rate * channels * 2);
    put_u16(b, uint16_t(channels * 2));
    put_u16(b, 16);

    put_tag(b, "data");
    // Two bytes per sample keep this even, so the chunk needs no pad byte.
    put_u32(b, data_size);
    for (int16_t s : samples) put_u16(b, uint16_t(s));

    if (loop) {
        put_tag(b, "smpl");
        put_u32(b, smpl_size);
        put_u32(b, 0);                   // manufacturer
        put_u32(b, 0);                   // product
        // Integer division drops the fraction: 44100 Hz gives 22675.
        put_u32(b, 1000000000u / rate);  // sample period, ns
        put_u32(b, 60);                  // MIDI unity note
        put_u32(b, 0);                   // pitch fraction
        put_u32(b, 0);                   // SMPTE format
        put_u32(b, 0);                   // SMPTE offset
        put_u32(b, 1);                   // loop count
        put_u32(b, 0);                   // sampler data
        put_u32(b, 0);                   // loop id
        put_u32(b, 0);                   // forward
        put_u32(b, uint32_t(loop->begin));
        put_u32(b, uint32_t(loop->end - 1));  // the chunk stores the last frame of the loop
        put_u32(b, 0);                        // fraction
        put_u32(b, 0);                        // play count: forever
    }
    return b;
}

}  // namespace kel
