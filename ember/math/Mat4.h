#pragma once

#include "ember/math/MathUtil.h"

namespace ember {

struct Quaternion;
struct Vec3;
struct Vec4;

// A 4x4 matrix of 16 floats in column-major order: m[12], m[13], m[14] hold
// the translation and points are column vectors, so A × B applies B first.
// A new matrix is the identity.
class Mat4
{
public:
    float m[16];

    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    void set(const Mat4& other) { *this = other; }
    void setIdentity() { *this = Mat4(); }
    bool isIdentity() const { return *this == Mat4(); }

    bool operator==(const Mat4& other) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != other.m[i])
                return false;
        return true;
    }

    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createRotation(const Quaternion& q, Mat4* dst);
    // Field of view in degrees. Answers false and leaves dst untouched for a
    // degenerate frustum: a field of view of 0 or a multiple of 180 degrees,
    // a zero aspect ratio, or equal near and far planes.
    static bool createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
    // Answers false and leaves dst untouched when a pair of planes coincides.
    static bool createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNear, float zFar, Mat4* dst);
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* dst);

    // Each output is optional. Fails when a rotation is asked and an axis is
    // shorter than 2e-37; the translation and scale are written all the same.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

    float determinant() const;
    // In place. Answers false, leaving the matrix unchanged, when the absolute
    // determinant is at most 2e-37.
    bool inverse();
    // A copy inverted like inverse(). When the matrix is singular the copy is
    // returned unchanged, and *invertible (when given) tells the caller so: a
    // singular transform (a node scaled to 0) has no inverse to use.
    Mat4 getInversed(bool* invertible = nullptr) const
    {
        Mat4 copy = *this;
        const bool ok = copy.inverse();
        if (invertible)
            *invertible = ok;
        return copy;
    }

    // this = this × other.
    void multiply(const Mat4& other) { MathUtil::multiplyMatrix(m, other.m, m); }
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) { MathUtil::multiplyMatrix(m1.m, m2.m, dst->m); }
    Mat4 operator*(const Mat4& other) const
    {
        Mat4 product;
        MathUtil::multiplyMatrix(m, other.m, product.m);
        return product;
    }
    Mat4& operator*=(const Mat4& other)
    {
        multiply(other);
        return *this;
    }

    // M·(x, y, z, w), keeping the first three results.
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // A direction: w = 0, so the translation is ignored.
    void transformVector(const Vec3& v, Vec3* dst) const;
    // A position: w = 1.
    void transformPoint(const Vec3& p, Vec3* dst) const;
    void transformVector(Vec4* v) const;
    void transformVector(const Vec4& v, Vec4* dst) const;

    void transpose() { MathUtil::transposeMatrix(m, m); }

    static const Mat4 IDENTITY;
};

constexpr Mat4 Mat4::IDENTITY{};

} // namespace ember
