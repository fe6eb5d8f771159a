// Points a one-by-one touch listener's four callbacks at an object's touch
// handlers of the same names, so that a derived class's overrides receive
// the touches.
#pragma once

#include "ember/base/EventListenerTouch.h"

namespace ember {

class Event;
class Touch;

template <class Handler>
void bindTouchHandlers(EventListenerTouchOneByOne* listener, Handler* handler)
{
    listener->onTouchBegan = [handler](Touch* touch, Event* event) { return handler->onTouchBegan(touch, event); };
    listener->onTouchMoved = [handler](Touch* touch, Event* event) { handler->onTouchMoved(touch, event); };
    listener->onTouchEnded = [handler](Touch* touch, Event* event) { handler->onTouchEnded(touch, event); };
    listener->onTouchCancelled = [handler](Touch* touch, Event* event) { handler->onTouchCancelled(touch, event); };
}

} // namespace ember
