#pragma once

#include <cstdint>

#include "ember/base/Ref.h"
#include "ember/math/Vec2.h"

namespace ember {

// One finger on the screen, from going down to going up. Points are in view
// coordinates (design units, origin top left).
class Touch : public Ref
{
public:
    Touch() = default;

    // GL coordinates (origin bottom left), for hit tests.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

    // View coordinates, unconverted.
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // Called by the GL view on every update. The first call also captures the
    // start point and makes the previous point equal to it (no movement yet).
    void setTouchInfo(int id, float x, float y, float force = 0.0f, float maxForce = 0.0f);

    // View points to GL points. The director installs its conversion (it
    // knows the projection); without one the points pass unchanged.
    using ViewToGLConversion = Vec2 (*)(const Vec2& viewPoint);
    static void setViewToGLConversion(ViewToGLConversion conversion);

    int getID() const { return _id; }
    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    int32_t _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

} // namespace ember
