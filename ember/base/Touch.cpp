#include "ember/base/Touch.h"

#include "ember/base/Director.h"

namespace ember {

Vec2 Touch::getLocation() const
{
    return Director::getInstance()->convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return Director::getInstance()->convertToGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return Director::getInstance()->convertToGL(_startPoint);
}

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce)
{
    _id = id;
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
