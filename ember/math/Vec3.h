/*
 * Provides a three-float value type with inline arithmetic, used for points, directions and axes.
 * Results are formed before they are stored, so the static helpers accept a destination that is
 * also an operand.
 */
#pragma once

#include "ember/math/MathUtil.h"

namespace ember {

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }

    constexpr Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vec3& operator-=(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison without tolerance: 0 equals -0, and a NaN component makes a vector unequal
    // even to itself.
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static constexpr float dot(const Vec3& p, const Vec3& q) { return p.dot(q); }

    static void cross(const Vec3& p, const Vec3& q, Vec3* dst)
    {
        // Copied into arrays for the kernel, which avoids treating the struct's members as an
        // array. The order of operands sets the sign: x cross y gives +z, y cross x gives -z.
        const float a[3] = {p.x, p.y, p.z};
        const float b[3] = {q.x, q.y, q.z};
        float r[3];
        MathUtil::crossVec3(a, b, r);
        dst->set(r[0], r[1], r[2]);
    }
    static void subtract(const Vec3& p, const Vec3& q, Vec3* dst) { *dst = p - q; }

    float length() const;
    // Leaves a vector shorter than 2e-37 unchanged.
    void normalize();
};

} // namespace ember
