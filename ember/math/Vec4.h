/*
 * Holds four floats for Mat4's four-component transforms. Because w starts at 0, a translation
 * does not move the vector until w is set.
 */
#pragma once

namespace ember {

struct Vec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
    void scale(float s) { x *= s; y *= s; z *= s; w *= s; }

    constexpr bool operator==(const Vec4&) const = default;
};

} // namespace ember
