/*
 * Connects the base listener's generic callback to one that takes an acceleration sample. The
 * internal lambda casts the event and passes on a pointer to the sample inside it.
 */
#include "ember/base/EventListenerAcceleration.h"

#include "ember/base/EventAcceleration.h"

namespace ember {

EventListenerAcceleration* EventListenerAcceleration::create(const Callback& callback)
{
    return createListener<EventListenerAcceleration>(callback);
}

bool EventListenerAcceleration::init(const Callback& callback)
{
    // Reads onAccelerationEvent at call time, so one assigned after create is the one called.
    auto dispatchAcceleration = [this](Event* event) {
        auto* accEvent = static_cast<EventAcceleration*>(event);
        if (onAccelerationEvent) onAccelerationEvent(accEvent->getAcceleration(), event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, dispatchAcceleration)) return false;
    onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable()
{
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    // Going through create binds the copy's lambda to the copy, not to this listener.
    return create(onAccelerationEvent);
}

} // namespace ember
