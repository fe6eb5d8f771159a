/*
 * Unprojects a screen point at depth 0 and 1, carries both ends into node space and intersects the
 * line through them with the node's plane.
 */
#include "ember/2d/ScreenHitTest.h"

#include "ember/2d/Camera.h"
#include "ember/math/Vec3.h"

namespace ember {

bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec2* hitPoint)
{
    if (!camera || rect.size.width <= 0.0f || rect.size.height <= 0.0f)
        return false;

    // The ray from the near plane to the far plane under the point, in node space.
    Vec3 nearPoint = camera->unprojectGL(Vec3(screenPoint.x, screenPoint.y, 0.0f));
    Vec3 farPoint = camera->unprojectGL(Vec3(screenPoint.x, screenPoint.y, 1.0f));
    worldToNode.transformPoint(nearPoint, &nearPoint);
    worldToNode.transformPoint(farPoint, &farPoint);

    const Vec3 direction = farPoint - nearPoint;
    if (direction.z == 0.0f)
        return false;
    // Solves nearPoint.z + t * direction.z = 0: near z 10 and far z -30 give t = 10 / 40 = 0.25, a
    // quarter of the way along.
    const float t = -nearPoint.z / direction.z;
    const Vec2 onPlane(nearPoint.x + t * direction.x, nearPoint.y + t * direction.y);
    if (hitPoint)
        *hitPoint = onPlane;
    return rect.containsPoint(onPlane);
}

} // namespace ember
