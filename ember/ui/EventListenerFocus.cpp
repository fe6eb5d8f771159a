/*
 * Wraps a typed focus callback in the generic event listener: init stores the callback and
 * registers a lambda that reads the field again at dispatch, so a callback assigned later takes
 * effect without registering again.
 */
#include "ember/ui/EventListenerFocus.h"

#include "ember/base/EventFocus.h"

namespace ember::ui {

EventListenerFocus* EventListenerFocus::create(const Callback& callback)
{
    return createListener<EventListenerFocus>(callback);
}

bool EventListenerFocus::init(const Callback& callback)
{
    onFocusChanged = callback;
    auto dispatchFocus = [this](Event* event) {
        auto* focus = static_cast<EventFocus*>(event);
        if (onFocusChanged) onFocusChanged(focus->getWidgetLoseFocus(), focus->getWidgetGetFocus());
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, dispatchFocus);
}

bool EventListenerFocus::checkAvailable()
{
    return static_cast<bool>(onFocusChanged);
}

EventListenerFocus* EventListenerFocus::clone()
{
    // Copies the callback as it stands now, which may differ from the one given to create.
    return create(onFocusChanged);
}

} // namespace ember::ui
