// Hears every change of the focused widget (Widget::dispatchFocusEvent).
#pragma once

#include <functional>

#include "ember/base/EventListener.h"

namespace ember::ui {

class Widget;

class EventListenerFocus : public EventListener
{
public:
    // A reference bound to the shared id, not a string of its own.
    static inline const std::string& LISTENER_ID = listener_id::FOCUS;

    using Callback = std::function<void(Widget* lost, Widget* gained)>;

    static EventListenerFocus* create(const Callback& callback = nullptr);

    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    // Read at dispatch time, so it may be replaced after creation; while empty, checkAvailable
    // answers false.
    Callback onFocusChanged;

private:
    // Grants the factory template access to the private constructor and init.
    template <class T, class... Args>
    friend T* ember::createListener(Args&&... args);

    EventListenerFocus() = default;
    bool init(const Callback& callback);
};

} // namespace ember::ui
