/*
 * Splits a keyboard event into a press or a release and calls the matching callback with the key
 * code.
 */
#include "ember/base/EventListenerKeyboard.h"

namespace ember {

EventListenerKeyboard* EventListenerKeyboard::create()
{
    return createListener<EventListenerKeyboard>();
}

bool EventListenerKeyboard::init()
{
    // Reads the callbacks at call time, so ones assigned after create count.
    auto dispatchKey = [this](Event* event) {
        // The cast is unchecked: only EventKeyboard objects may be dispatched under this listener
        // ID.
        auto* keyEvent = static_cast<EventKeyboard*>(event);
        // A press with no onKeyPressed is dropped here and does not reach onKeyReleased.
        if (keyEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, dispatchKey);
}

bool EventListenerKeyboard::checkAvailable()
{
    // One of the two callbacks is enough.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace ember
