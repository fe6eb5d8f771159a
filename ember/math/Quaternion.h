#pragma once

namespace ember {

class Mat4;
struct Vec3;

// A rotation; the default is the identity (0, 0, 0, 1).
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // Axis (need not be unit length) and angle in radians.
    Quaternion(const Vec3& axis, float angle);

    constexpr bool operator==(const Quaternion&) const = default;

    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
    // The rotation part of the matrix; false (dst untouched) when an axis is degenerate.
    static bool createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    // Leaves a quaternion shorter than 1e-6 unchanged.
    void normalize();

    static const Quaternion IDENTITY;
};

constexpr Quaternion Quaternion::IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace ember
