/*
 * Defines float and integer 2D values whose arithmetic works component by component. The binary
 * operators return new values, while the compound ones change the left side in place and return it
 * for chaining. Integer vectors become float ones only through an explicit call.
 */
#pragma once
// 2D points and vectors. Components are single precision by design: authored points, curves and
// rectangles are compared as single-precision reals, so the float type is part of the data contract.
#include <cmath>
#include <cstdint>

namespace kel {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // A zero divisor gives infinities or NaN; normalized() tests the length before it divides.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    // Per component, not a dot product: (2, 3) * (4, 5) is (8, 15), while dot() gives 23.
    constexpr Vector2 operator*(Vector2 o) const { return {x * o.x, y * o.y}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison: a vector holding NaN is not even equal to itself.
    constexpr bool operator==(const Vector2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths; the limit must be squared too. (3, 4)
    // gives 25 where length() gives 5.
    float length_squared() const { return x * x + y * y; }
    float dot(Vector2 o) const { return x * o.x + y * o.y; }
    Vector2 normalized() const;
    float distance_to(Vector2 o) const { return (o - *this).length(); }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector2i {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Vector2i() = default;
    constexpr Vector2i(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr Vector2i operator+(Vector2i o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2i operator-(Vector2i o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const Vector2i&) const = default;
    // Whole numbers beyond 2^24 may round, since a float has 24 significant bits: 16777217 becomes
    // 16777216.
    constexpr Vector2 to_float() const { return {float(x), float(y)}; }
};

}  // namespace kel
