/*
 * Holds a plain colour value whose operations return new colours and never clamp.
 */
#pragma once
// RGBA colour in 0..1 floats. Channels above 1 are allowed (tints that brighten).
namespace kel {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // Alpha is multiplied too: 0.5 times 0.5 gives 0.25.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // 0xRRGGBB with alpha 1.
    static constexpr Color hex(unsigned rgb) {
        // Each byte is shifted down, masked and scaled: 0xff8000 gives r 1, g 128/255 (about
        // 0.502) and b 0. Bits above the low 24 are ignored.
        return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f,
                float(rgb & 0xff) / 255.0f, 1.0f};
    }
};

}  // namespace kel
