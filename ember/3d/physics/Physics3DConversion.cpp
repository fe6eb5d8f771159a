/*
 * Copies vectors and rigid transforms between the engine's column-major layout and Bullet's
 * row-based one.
 */
#include "ember/3d/physics/Physics3DConversion.h"

namespace ember {

Vec3 convertbtVector3ToVec3(const btVector3& vector)
{
    return Vec3(vector.x(), vector.y(), vector.z());
}

btVector3 convertVec3TobtVector3(const Vec3& vector)
{
    return btVector3(vector.x, vector.y, vector.z);
}

btTransform convertMat4TobtTransform(const Mat4& matrix)
{
    const float* m = matrix.m;
    // Bullet's constructor takes its nine values row by row, hence the stride of 4 through the
    // column-major array.
    const btMatrix3x3 basis(m[0], m[4], m[8],
                            m[1], m[5], m[9],
                            m[2], m[6], m[10]);
    return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

Mat4 convertbtTransformToMat4(const btTransform& transform)
{
    Mat4 matrix;
    const btMatrix3x3& basis = transform.getBasis();
    const btVector3& origin = transform.getOrigin();
    for (int column = 0; column < 3; ++column) {
        // Bullet indexes row first: column 1, row 2 copies basis[2][1] into m[6], the reverse of
        // the layout above.
        for (int row = 0; row < 3; ++row)
            matrix.m[column * 4 + row] = basis[row][column];
        matrix.m[column * 4 + 3] = 0.0f;
    }
    matrix.m[12] = origin.x();
    matrix.m[13] = origin.y();
    matrix.m[14] = origin.z();
    matrix.m[15] = 1.0f;
    return matrix;
}

} // namespace ember
