/*
 * Holds the sensor settings and turns raw samples into acceleration events. Changes to the switch
 * or interval reach the driver through notifySensor, while samples come back through feedSample,
 * which rotates them by the current orientation and dispatches them at once through the
 * FrameOwner.
 */
#include "ember/platform/AccelerometerSource.h"

#include <cmath>
#include <new>

#include "ember/base/Log.h"
#include "ember/platform/FrameOwner.h"

namespace ember {

namespace {
AccelerometerSource* s_sharedSource = nullptr;
} // namespace

AccelerometerSource* AccelerometerSource::getInstance()
{
    if (s_sharedSource == nullptr) s_sharedSource = new (std::nothrow) AccelerometerSource();
    return s_sharedSource;
}

void AccelerometerSource::destroyInstance()
{
    delete s_sharedSource;
    s_sharedSource = nullptr;
}

void AccelerometerSource::setEnabled(bool enabled)
{
    if (_enabled == enabled) return;
    _enabled = enabled;
    notifySensor();
}

void AccelerometerSource::setInterval(float seconds)
{
    // NaN fails every ordered comparison, so the sign test alone would let it through. Zero is
    // accepted.
    if (!std::isfinite(seconds) || seconds < 0.0f)
    {
        log("AccelerometerSource: interval %f refused", static_cast<double>(seconds));
        return;
    }
    _interval = seconds;
    notifySensor();
}

void AccelerometerSource::setSensorControl(SensorControl control)
{
    _sensorControl = std::move(control);
    notifySensor();
}

void AccelerometerSource::notifySensor()
{
    // Before a driver installs its hook, settings are only stored; setSensorControl then reports
    // them.
    if (_sensorControl) _sensorControl(_enabled, _interval);
}

void AccelerometerSource::feedSample(double x, double y, double z, double timestamp)
{
    if (!_enabled) return;

    _acceleration.x = x;
    _acceleration.y = y;
    _acceleration.z = z;
    _acceleration.timestamp = timestamp;

    // Turned so that x runs along the screen's width as the player holds it.
    const double rawX = _acceleration.x;
    switch (_orientation)
    {
    case Orientation::PORTRAIT:
        break;
    case Orientation::PORTRAIT_UPSIDE_DOWN:
        _acceleration.x = -_acceleration.y;
        _acceleration.y = -rawX;
        break;
    // rawX is needed because x is overwritten first: (0.5, 0.25) becomes (-0.25, 0.5).
    case Orientation::LANDSCAPE_LEFT:
        _acceleration.x = -_acceleration.y;
        _acceleration.y = rawX;
        break;
    case Orientation::LANDSCAPE_RIGHT:
        _acceleration.x = _acceleration.y;
        _acceleration.y = -rawX;
        break;
    default:
        log("unknown orientation");
        break;
    }

    FrameOwner* owner = FrameOwner::get();
    if (owner == nullptr) return;
    // The event lives on the stack, so it is valid only during the dispatch.
    EventAcceleration event(_acceleration);
    owner->dispatchInput(&event);
}

} // namespace ember
