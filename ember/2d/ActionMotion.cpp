/*
 * Changes a node's rotation, position or scale over a set duration. Creation stores just the goal;
 * startWithTarget then reads the node's present state and works out the change, and update(t)
 * writes the state for progress t. The calls must come in that order, because update relies on the
 * fields startWithTarget fills. MoveTo, JumpTo and BezierTo turn their end point into an offset at
 * the start and leave update to the class they derive from. A null target ends startWithTarget
 * before the node is read, and a null _target makes update do nothing.
 */
#include "ember/2d/ActionMotion.h"

#include <cmath>
#include <new>

#include "ember/2d/ActionCreate.h"
#include "ember/2d/Node.h"
#include "ember/base/Log.h"

namespace ember {

using detail::finishCreate;

namespace {

// Cubic Bernstein form for one coordinate: a and d are the ends, b and c bend the curve between
// them. The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so the values 0, 0,
// 100, 100 give 50.
float bezierAt(float a, float b, float c, float d, float t)
{
    return std::pow(1.0f - t, 3.0f) * a + 3.0f * t * std::pow(1.0f - t, 2.0f) * b +
           3.0f * std::pow(t, 2.0f) * (1.0f - t) * c + std::pow(t, 3.0f) * d;
}

} // namespace

// ---- RotateTo

RotateTo* RotateTo::create(float duration, float angle)
{
    return finishCreate(new (std::nothrow) RotateTo(),
                        [&](RotateTo* a) { return a->initWithDuration(duration, angle, angle); });
}

bool RotateTo::initWithDuration(float duration, float angleX, float angleY)
{
    ActionInterval::initWithDuration(duration);
    _dstAngleX = angleX;
    _dstAngleY = angleY;
    return true;
}

RotateTo* RotateTo::clone() const
{
    // Goes through the init because create takes a single angle for both axes. The copy gets the
    // goal but no start or difference; those wait for its own startWithTarget.
    return finishCreate(new (std::nothrow) RotateTo(),
                        [&](RotateTo* a) { return a->initWithDuration(_duration, _dstAngleX, _dstAngleY); });
}

void RotateTo::calculateAngles(float& startAngle, float& difference, float destination)
{
    // fmod keeps the sign of the start angle, so 450 becomes 90 and -450 becomes -90.
    startAngle = startAngle > 0.0f ? std::fmod(startAngle, 360.0f) : std::fmod(startAngle, -360.0f);
    difference = destination - startAngle;
    // From 350 to 10 the plain difference is -340; adding a full turn gives 20, so the node goes
    // on through 360 instead of nearly all the way back.
    if (difference > 180.0f) difference -= 360.0f;
    if (difference < -180.0f) difference += 360.0f;
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startAngleX = target->getRotationSkewX();
    _startAngleY = target->getRotationSkewY();
    // The start angles go in by reference and come back reduced, so update interpolates from the
    // reduced values, not from those the node reported.
    calculateAngles(_startAngleX, _diffAngleX, _dstAngleX);
    calculateAngles(_startAngleY, _diffAngleY, _dstAngleY);
}

void RotateTo::update(float t)
{
    if (!_target) return;
    // When both axes share start and difference, one setRotation call covers them; otherwise they
    // are written separately to keep the skew.
    if (_startAngleX == _startAngleY && _diffAngleX == _diffAngleY) {
        _target->setRotation(_startAngleX + _diffAngleX * t);
    } else {
        _target->setRotationSkewX(_startAngleX + _diffAngleX * t);
        _target->setRotationSkewY(_startAngleY + _diffAngleY * t);
    }
}

// ---- MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& offset)
{
    return create(duration, Vec3(offset.x, offset.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& offset)
{
    return finishCreate(new (std::nothrow) MoveBy(),
                        [&](MoveBy* a) { return a->initWithDuration(duration, offset); });
}

bool MoveBy::initWithDuration(float duration, const Vec3& offset)
{
    ActionInterval::initWithDuration(duration);
    _positionDelta = offset;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const
{
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Starting with both positions equal makes the first update see no outside movement unless
    // something really moved the node in between.
    _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float t)
{
    if (!_target) return;
    // Take in whatever else moved the node since the last update.
    const Vec3 current = _target->getPosition3D();
    // If the last update put x at 50 and something else moved it to 60, the start shifts by 10 and
    // the rest of the path shifts with it.
    _startPosition += current - _previousPosition;
    const Vec3 position = _startPosition + _positionDelta * t;
    _target->setPosition3D(position);
    // Must hold what was just written; otherwise the next update would take this action's own step
    // for outside movement and add it twice.
    _previousPosition = position;
}

// ---- MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    // The z of 0 is a destination here, so the node's z moves to 0, whereas the Vec2 form of
    // MoveBy leaves z unchanged.
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    return finishCreate(new (std::nothrow) MoveTo(),
                        [&](MoveTo* a) { return a->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec3& position)
{
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const
{
    // Copies the end position and not _positionDelta, which depends on where this action's own
    // target stood at the start.
    return create(_duration, _endPosition);
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    if (!target) return;
    // The offset can't be known before the start. Working it out again at every start lets the
    // action run from wherever the node then is.
    _positionDelta = _endPosition - target->getPosition3D();
}

// ---- JumpBy

JumpBy* JumpBy::create(float duration, const Vec2& offset, float height, int jumps)
{
    return finishCreate(new (std::nothrow) JumpBy(),
                        [&](JumpBy* a) { return a->initWithDuration(duration, offset, height, jumps); });
}

bool JumpBy::initWithDuration(float duration, const Vec2& offset, float height, int jumps)
{
    // Rejected before any field is written. Zero is accepted: the arc term in update then stays 0
    // and the node moves in a straight line.
    if (jumps < 0) {
        log("JumpBy::initWithDuration error: Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _delta = offset;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const
{
    return create(_duration, _delta, _height, _jumps);
}

JumpBy* JumpBy::reverse() const
{
    // Only the offset changes sign; with the height kept, the way back arcs to the same side.
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _previousPosition = _startPosition = target->getPosition();
}

void JumpBy::update(float t)
{
    if (!_target) return;
    // Progress within the current jump. With 2 jumps, t = 0.25 gives 0.5, the top of the first
    // arc, and t = 1 wraps to 0, so the move ends exactly at the offset.
    const float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    // 4f(1 - f) is 0 at both ends of a jump and 1 in the middle, so the arc peaks at _height; the
    // straight climb along _delta.y is added on top.
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * t;
    const float x = _delta.x * t;

    const Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    const Vec2 position = _startPosition + Vec2(x, y);
    _target->setPosition(position);
    _previousPosition = position;
}

// ---- JumpTo

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return finishCreate(new (std::nothrow) JumpTo(),
                        [&](JumpTo* a) { return a->initWithDuration(duration, position, height, jumps); });
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    if (jumps < 0) {
        log("JumpTo::initWithDuration error:Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpTo* JumpTo::clone() const
{
    return create(_duration, _endPosition, _height, _jumps);
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    if (!target) return;
    // Needs the _startPosition that JumpBy::startWithTarget has just stored, so the base call must
    // come first.
    _delta = _endPosition - _startPosition;
}

// ---- BezierBy / BezierTo

bool BezierBy::initWithDuration(float duration, const BezierConfig& config)
{
    ActionInterval::initWithDuration(duration);
    _config = config;
    return true;
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float t)
{
    if (!_target) return;
    // The curve starts at 0 because the configuration is relative to the start position, which is
    // added below.
    const float x = bezierAt(0.0f, _config.controlPoint1.x, _config.controlPoint2.x, _config.endPosition.x, t);
    const float y = bezierAt(0.0f, _config.controlPoint1.y, _config.controlPoint2.y, _config.endPosition.y, t);

    const Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    const Vec2 position = _startPosition + Vec2(x, y);
    _target->setPosition(position);
    _previousPosition = position;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    return finishCreate(new (std::nothrow) BezierTo(),
                        [&](BezierTo* a) { return a->initWithDuration(duration, config); });
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config)
{
    ActionInterval::initWithDuration(duration);
    // Kept apart from _config, which BezierBy::update reads and which stays unset until
    // startWithTarget fills it.
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const
{
    return create(_duration, _toConfig);
}

void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    if (!target) return;
    // Turns positions into offsets from the start: from x = 100, an end at 300 becomes 200.
    // _toConfig itself stays unchanged, so a later start from another place works out right.
    _config.controlPoint1 = _toConfig.controlPoint1 - _startPosition;
    _config.controlPoint2 = _toConfig.controlPoint2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

// ---- ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return create(duration, scaleX, scaleY, 1.0f);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY, float scaleZ)
{
    return finishCreate(new (std::nothrow) ScaleTo(),
                        [&](ScaleTo* a) { return a->initWithDuration(duration, scaleX, scaleY, scaleZ); });
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ)
{
    ActionInterval::initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
    return true;
}

ScaleTo* ScaleTo::clone() const
{
    return create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // Taken afresh at each start, so the node ends at the goal scale whatever scale it begins
    // with.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t)
{
    if (!_target) return;
    // Written from the stored start, without taking in outside changes as the moves do; a scale
    // set by other code between updates is overwritten.
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

} // namespace ember
