/*
 * Turns an SDL wheel event into a custom event and sends it at once to the frame owner; without an
 * owner the turn is dropped.
 */
#include "ember/platform/linux/MouseWheel.h"

#include <SDL.h>

#include "ember/base/EventCustom.h"
#include "ember/platform/FrameOwner.h"

namespace ember {

void dispatchMouseWheel(const SDL_Event& event)
{
    if (event.type != SDL_MOUSEWHEEL || event.wheel.which == SDL_TOUCH_MOUSEID) return;
    MouseWheelScroll scroll;
    // SDL reports flipped scrolling with the sign reversed, so a y of -1 becomes 1 notch here.
    scroll.notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
    if (scroll.notches == 0) return;
    FrameOwner* owner = FrameOwner::get();
    if (!owner) return;
    EventCustom wheel(kMouseWheelEvent);
    // This points to a local, so listeners may use it only until dispatchInput returns.
    wheel.setUserData(&scroll);
    owner->dispatchInput(&wheel);
}

} // namespace ember
