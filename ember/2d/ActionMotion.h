#pragma once

#include "ember/2d/ActionInterval.h"
#include "ember/math/Vec2.h"
#include "ember/math/Vec3.h"

namespace ember {

// Moves, jumps and Bezier moves stack: each update first adds whatever moved
// the node since the action's previous update, so concurrent moves add up.

// Turns to an angle the short way (never more than 180 degrees).
class RotateTo : public ActionInterval
{
public:
    static RotateTo* create(float duration, float angle);

    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, float angleX, float angleY);

protected:
    RotateTo() = default;
    // Reduces `startAngle` to one turn and picks the short way to `destination`.
    static void calculateAngles(float& startAngle, float& difference, float destination);

    float _dstAngleX = 0.0f;
    float _dstAngleY = 0.0f;
    float _startAngleX = 0.0f;
    float _startAngleY = 0.0f;
    float _diffAngleX = 0.0f;
    float _diffAngleY = 0.0f;
};

class MoveBy : public ActionInterval
{
public:
    static MoveBy* create(float duration, const Vec2& offset);
    static MoveBy* create(float duration, const Vec3& offset);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, const Vec3& offset);

protected:
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

// Ends at the position only when nothing else moved the node meanwhile.
class MoveTo : public MoveBy
{
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

    bool initWithDuration(float duration, const Vec3& position);

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

// Parabolic arcs of equal time, each rising `height` above the straight path.
class JumpBy : public ActionInterval
{
public:
    static JumpBy* create(float duration, const Vec2& offset, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // False for a negative number of jumps.
    bool initWithDuration(float duration, const Vec2& offset, float height, int jumps);

protected:
    JumpBy() = default;

    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

class JumpTo : public JumpBy
{
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

protected:
    JumpTo() = default;

    Vec2 _endPosition;
};

struct BezierConfig
{
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// Cubic Bezier move relative to the start; only BezierTo creates it.
class BezierBy : public ActionInterval
{
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, const BezierConfig& config);

protected:
    BezierBy() = default;

    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class BezierTo : public BezierBy
{
public:
    static BezierTo* create(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

    bool initWithDuration(float duration, const BezierConfig& config);

protected:
    BezierTo() = default;

    BezierConfig _toConfig;
};

class ScaleTo : public ActionInterval
{
public:
    // Scales X, Y and Z to `scale`.
    static ScaleTo* create(float duration, float scale);
    // Z goes to 1.
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    static ScaleTo* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

protected:
    ScaleTo() = default;

    float _startScaleX = 0.0f;
    float _startScaleY = 0.0f;
    float _startScaleZ = 0.0f;
    float _endScaleX = 0.0f;
    float _endScaleY = 0.0f;
    float _endScaleZ = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

} // namespace ember
