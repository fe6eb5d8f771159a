/*
 * Carries an accelerometer sample to listeners. The event keeps its own copy, and getAcceleration
 * points into the event, so that pointer is good only while the event lives.
 */
#pragma once

#include "ember/base/Event.h"

namespace ember {

// One accelerometer sample.
class Acceleration : public Ref
{
public:
    Acceleration() = default;
    // Ref is default-constructed, so the copy does not take over the source's reference state.
    Acceleration(const Acceleration& other)
        : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp)
    {
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event
{
public:
    explicit EventAcceleration(const Acceleration& acc);

    Acceleration* getAcceleration() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace ember
