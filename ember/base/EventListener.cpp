/*
 * Fills in the state common to all listener kinds and tests the stored callback.
 */
#include "ember/base/EventListener.h"

namespace ember {

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

// Pure virtual, yet defined so that overrides can call it; an empty callback gives false.
bool EventListener::checkAvailable()
{
    return static_cast<bool>(_onEvent);
}

} // namespace ember
