#pragma once
// ValueNoise: smooth 2D value noise from a fixed seed (integer hash lattice, smoothstep blend), so
// generated textures come out the same on every machine and run.
#include <cstdint>

namespace kel::assetgen {

class ValueNoise {
public:
    explicit ValueNoise(uint32_t seed) : _seed(seed) {}
    // 0..1 at (x, y) with lattice cells of `cell` pixels; period > 0 wraps the lattice every
    // `period` cells, for tiles that repeat seamlessly.
    double at(double x, double y, double cell, int period = 0) const;
    // Sum of octaves, each half the cell and half the weight of the one before; 0..1.
    double fractal(double x, double y, double cell, int octaves, int period = 0) const;

private:
    double _lattice(int64_t ix, int64_t iy) const;
    uint32_t _seed;
};

}  // namespace kel::assetgen
