#pragma once
// Scalar helpers shared by every subsystem.
#include <cmath>
#include <cstdint>
#include <optional>

namespace kel {

constexpr double PI = 3.14159265358979323846;

// ref == b, or |ref - b| < 1e-5 * max(1, |ref|). The caller picks which value is the reference.
bool approx_equal(double ref, double b);

// Whole-pixel rounding: half away from zero (std::round), never banker's rounding.
inline double round_half_away(double x) { return std::round(x); }
inline float round_half_away(float x) { return std::round(x); }

// Cuts toward zero after checking finiteness and range; casting NaN or 1e300 is undefined behaviour.
int64_t trunc_to_int64(double x, int64_t fallback);
std::optional<int64_t> checked_trunc_to_int64(double x);

// Non-negative remainder for a negative left side.
double fposmod(double x, double y);
int64_t posmod(int64_t x, int64_t y);
template <class T>
constexpr int sign(T x) {
    return (T(0) < x) - (x < T(0));
}
template <class T>
constexpr T clamp(T v, T lo, T hi) {
    return v < lo ? lo : (hi < v ? hi : v);
}
inline double lerp(double a, double b, double w) { return a + (b - a) * w; }
double smoothstep(double from, double to, double x);
double move_toward(double from, double to, double delta);
// Gain in decibels to a linear factor.
inline double db_to_linear(double db) { return std::pow(10.0, db / 20.0); }
double linear_to_db(double linear);

}  // namespace kel
