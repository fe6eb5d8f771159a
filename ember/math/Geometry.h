#pragma once

#include "ember/math/Vec2.h"

namespace ember {

// A width and height. Negative values are kept as given.
struct Size
{
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr explicit Size(const Vec2& point) : width(point.x), height(point.y) {}

    void setSize(float w, float h) { width = w; height = h; }

    constexpr Size operator+(const Size& s) const { return {width + s.width, height + s.height}; }
    constexpr Size operator-(const Size& s) const { return {width - s.width, height - s.height}; }
    constexpr Size operator*(float f) const { return {width * f, height * f}; }
    // Division by zero is the caller's business (gives infinities, as floats do).
    constexpr Size operator/(float f) const { return {width / f, height / f}; }

    // Exact comparison; equals() is the tolerant one.
    constexpr bool operator==(const Size&) const = default;

    // True when both components differ by strictly less than FLT_EPSILON.
    bool equals(const Size& other) const;

    static const Size ZERO;
};

constexpr Size Size::ZERO{0.0f, 0.0f};

// An axis-aligned rectangle; origin is the minimum corner and y grows upwards.
struct Rect
{
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float width, float height)
    {
        origin.set(x, y);
        size.setSize(width, height);
    }

    constexpr bool operator==(const Rect&) const = default;

    // Vec2::equals on the origins and Size::equals on the sizes.
    bool equals(const Rect& other) const;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // All four edges belong to the rectangle.
    bool containsPoint(const Vec2& point) const;
    // Rectangles that only touch intersect.
    bool intersectsRect(const Rect& other) const;

    static const Rect ZERO;
};

constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace ember
