#pragma once

namespace ember {

// A 2D point or vector. Plain value: component-wise arithmetic is inline.
struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) { x = xx; y = yy; }

    constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& v) { x += v.x; y += v.y; return *this; }
    Vec2& operator-=(const Vec2& v) { x -= v.x; y -= v.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vec2& operator/=(float s) { x /= s; y /= s; return *this; }

    // Exact comparison; equals() is the tolerant one.
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    constexpr float lengthSquared() const { return x * x + y * y; }
    constexpr bool isZero() const { return x == 0.0f && y == 0.0f; }

    float distance(const Vec2& other) const;
    float length() const;
    // Leaves a zero or near-zero vector unchanged.
    void normalize();
    // True when both components differ by strictly less than FLT_EPSILON.
    bool equals(const Vec2& other) const;
    // Inclusive tolerance on both components.
    bool fuzzyEquals(const Vec2& other, float tolerance) const;

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

// Defined here as constants so they are usable during static initialisation.
constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
constexpr Vec2 Vec2::ONE{1.0f, 1.0f};
constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};
constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.0f, 0.5f};
constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.0f, 0.5f};
constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.0f};
constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.0f};

} // namespace ember
