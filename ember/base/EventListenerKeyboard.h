/*
 * Keyboard listener with separate press and release callbacks. create takes no arguments, so
 * assign at least one callback before registering, or checkAvailable answers false.
 */
#pragma once

#include <functional>

#include "ember/base/EventKeyboard.h"
#include "ember/base/EventListener.h"

namespace ember {

class EventListenerKeyboard : public EventListener
{
public:
    static inline const std::string& LISTENER_ID = listener_id::KEYBOARD;

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Also receives the event itself, for example to call stopPropagation.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    template <class T, class... Args>
    friend T* createListener(Args&&... args);

    EventListenerKeyboard() = default;
    bool init();
};

} // namespace ember
