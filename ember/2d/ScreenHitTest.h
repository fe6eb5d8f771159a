// Whether a point of the screen falls on a node's rectangle, seen through a
// camera: the ray under the point meets the node's plane z = 0 inside the
// rectangle. Menus and widgets hit-test touches with it, so a turned, scaled
// or perspective-projected button is hit exactly where it is drawn.
#pragma once

#include "ember/math/Geometry.h"
#include "ember/math/Mat4.h"
#include "ember/math/Vec2.h"

namespace ember {

class Camera;

// `screenPoint` in GL coordinates (design units, origin bottom left);
// `worldToNode` the node's world-to-node transform; `rect` in node space.
// False without a camera, for an empty rectangle, or when the ray runs
// parallel to the node's plane. `hitPoint`, when given, receives the point
// of the plane under the screen point (also when it lies outside).
bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec2* hitPoint = nullptr);

} // namespace ember
