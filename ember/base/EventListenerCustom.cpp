/*
 * Builds listeners for named events. The event name is stored as the listener ID, and the internal
 * lambda casts the event before calling onCustomEvent.
 */
#include "ember/base/EventListenerCustom.h"

#include "ember/base/EventCustom.h"

namespace ember {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback)
{
    return createListener<EventListenerCustom>(eventName, callback);
}

bool EventListenerCustom::init(const std::string& eventName, const Callback& callback)
{
    onCustomEvent = callback;
    auto dispatchCustom = [this](Event* event) {
        if (onCustomEvent) onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, eventName, dispatchCustom);
}

bool EventListenerCustom::checkAvailable()
{
    // The base check is pure virtual, so it has to be called by its qualified name.
    return EventListener::checkAvailable() && onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone()
{
    // _listenerID is the event name given to init, so the copy listens for the same event.
    return create(_listenerID, onCustomEvent);
}

} // namespace ember
