/*
 * Each constructor passes its kind's fixed Type tag to the Event base, so code that holds a plain
 * Event can tell what it has. Otherwise they only store their arguments.
 */
#include "ember/base/Event.h"

#include "ember/base/EventAcceleration.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventFocus.h"
#include "ember/base/EventKeyboard.h"
#include "ember/base/EventTouch.h"

namespace ember {

Event::Event(Type type)
    : _type(type)
{
}

Event::~Event() = default;

EventCustom::EventCustom(const std::string& eventName)
    : Event(Type::CUSTOM), _eventName(eventName)
{
}

EventTouch::EventTouch()
    : Event(Type::TOUCH)
{
    // setTouches can then copy up to 15 pointers into storage the event already has.
    _touches.reserve(MAX_TOUCHES);
}

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed)
{
}

EventAcceleration::EventAcceleration(const Acceleration& acc)
    : Event(Type::ACCELERATION), _acc(acc)
{
}

// The members are initialised in declaration order, gaining widget first, the reverse of the
// parameters.
EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus)
{
}

} // namespace ember
