// Conversions between the engine's math types and Bullet's. Matrices are
// rigid transforms here: a Mat4's upper 3x3 is taken as the rotation as is.
#pragma once

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "ember/math/Mat4.h"
#include "ember/math/Vec3.h"

namespace ember {

Vec3 convertbtVector3ToVec3(const btVector3& vector);
btVector3 convertVec3TobtVector3(const Vec3& vector);

// Rotation rows (m0, m4, m8), (m1, m5, m9), (m2, m6, m10) of the
// column-major matrix; origin (m12, m13, m14).
btTransform convertMat4TobtTransform(const Mat4& matrix);
// The inverse of the above for rigid transforms; the bottom row is (0, 0, 0, 1).
Mat4 convertbtTransformToMat4(const btTransform& transform);

} // namespace ember
