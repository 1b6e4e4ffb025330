/*
 * Hashes the seed with lattice corners, blends the four around a point, and averages finer and
 * finer passes of that blend by weight.
 */
#include "value_noise.h"

#include <cmath>

namespace kel::assetgen {

double ValueNoise::_lattice(int64_t ix, int64_t iy) const {
    uint32_t h = _seed ^ 0x9e3779b9u;
    h ^= uint32_t(ix) * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(iy) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return double(h) / 4294967295.0;
}

double ValueNoise::at(double x, double y, double cell, int period) const {
    const double fx = x / cell, fy = y / cell;
    // Floor, unlike a plain cast, keeps tx in 0..1 below zero: fx -0.25 gives ix -1, tx 0.75.
    int64_t ix = int64_t(std::floor(fx)), iy = int64_t(std::floor(fy));
    const double tx = fx - double(ix), ty = fy - double(iy);
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // C++ % keeps the sign, hence the added period: with period 4, -1 becomes 3.
    auto wrap = [period](int64_t v) { return period > 0 ? ((v % period) + period) % period : v; };
    const double a = _lattice(wrap(ix), wrap(iy)), b = _lattice(wrap(ix + 1), wrap(iy));
    const double c = _lattice(wrap(ix), wrap(iy + 1)), d = _lattice(wrap(ix + 1), wrap(iy + 1));
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double ValueNoise::fractal(double x, double y, double cell, int octaves, int period) const {
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += at(x, y, cell, period) * weight;
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
        // Cells halve, so their count doubles to hold the repeat width: 4 of 32 pixels, then 8 of
        // 16.
        if (period > 0) period *= 2;
    }
    // With no octaves total stays 0, and dividing would give NaN.
    return total > 0 ? sum / total : 0.0;
}

}  // namespace kel::assetgen
