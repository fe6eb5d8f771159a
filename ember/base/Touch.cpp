/*
 * Keeps a touch's points in view coordinates and converts them on each read through one function
 * pointer shared by all touches, so a newly installed conversion also applies to points stored
 * earlier.
 */
#include "ember/base/Touch.h"

namespace ember {

namespace {

Touch::ViewToGLConversion s_viewToGL = nullptr;

Vec2 toGL(const Vec2& viewPoint)
{
    return s_viewToGL ? s_viewToGL(viewPoint) : viewPoint;
}

} // namespace

void Touch::setViewToGLConversion(ViewToGLConversion conversion)
{
    s_viewToGL = conversion;
}

Vec2 Touch::getLocation() const
{
    return toGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return toGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return toGL(_startPoint);
}

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce)
{
    _id = id;
    // Must run before _point is overwritten; on the first call it copies just the default point,
    // which is replaced below.
    _prevPoint = _point;
    _point = Vec2(x, y);
    _curForce = force;
    _maxForce = maxForce;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        _prevPoint = _point;
    }
}

} // namespace ember
