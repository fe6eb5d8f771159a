// Turns raw motion-sensor samples into EventAcceleration events on the
// director's event dispatcher. The device driver (or a test) feeds samples;
// the engine switches delivery on and off through Device.
#pragma once

#include <functional>

#include "ember/base/EventAcceleration.h"

namespace ember {

class AccelerometerSource
{
public:
    // The interface orientation samples are turned to, by its usual code.
    enum class Orientation : int
    {
        PORTRAIT = 1,
        PORTRAIT_UPSIDE_DOWN = 2,
        LANDSCAPE_LEFT = 3,
        LANDSCAPE_RIGHT = 4,
    };

    static constexpr float kDefaultInterval = 0.02f;

    // Created on first use; null only when allocation fails.
    static AccelerometerSource* getInstance();
    static void destroyInstance();

    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Seconds between samples; negative or non-finite values are refused.
    void setInterval(float seconds);
    float getInterval() const { return _interval; }

    void setOrientation(Orientation orientation) { _orientation = orientation; }
    Orientation getOrientation() const { return _orientation; }

    // One raw sample (x, y, z in units of gravity; timestamp in seconds).
    // While enabled it is turned to the orientation and dispatched; while
    // disabled it is dropped.
    void feedSample(double x, double y, double z, double timestamp);

    // The device driver's hook: told of every change of the switch or the
    // interval (and at once, when installed) so that it can start, stop or
    // re-time the sensor.
    using SensorControl = std::function<void(bool enabled, float interval)>;
    void setSensorControl(SensorControl control);

private:
    AccelerometerSource() = default;
    void notifySensor();

    bool _enabled = false;
    float _interval = kDefaultInterval;
    Orientation _orientation = Orientation::PORTRAIT;
    // Reused for every sample.
    Acceleration _acceleration;
    SensorControl _sensorControl;
};

} // namespace ember
