/*
 * Listener for accelerometer samples, filed under one listener ID shared by all of its kind.
 */
#pragma once

#include <functional>

#include "ember/base/EventListener.h"

namespace ember {

class Acceleration;

class EventListenerAcceleration : public EventListener
{
public:
    static inline const std::string& LISTENER_ID = listener_id::ACCELERATION;

    using Callback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const Callback& callback);

    // Always available; with no callback an event calls nothing.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    // May be replaced or emptied after create; clone copies whatever is set at that moment.
    Callback onAccelerationEvent;

private:
    // Lets createListener reach the private constructor and init, which leaves create as the way
    // in.
    template <class T, class... Args>
    friend T* createListener(Args&&... args);

    EventListenerAcceleration() = default;
    bool init(const Callback& callback);
};

} // namespace ember
