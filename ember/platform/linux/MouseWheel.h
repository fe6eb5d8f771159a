// The mouse wheel on a desktop. Phones have none, so the engine has no event
// kind of its own for it: each SDL wheel event becomes the custom event
// kMouseWheelEvent, which screens that zoom listen for (a notch standing for
// one pinch step).
#pragma once

union SDL_Event;

namespace ember {

inline constexpr const char* kMouseWheelEvent = "ember_mouse_wheel";

// The user data of a kMouseWheelEvent.
struct MouseWheelScroll
{
    // Notches turned: positive away from the user (zoom in), negative
    // toward the user. Never 0.
    int notches = 0;
};

// Dispatches a vertical wheel turn to the frame owner's listeners; a turn
// of no whole notch (sideways, or a touchpad's fraction) is dropped.
void dispatchMouseWheel(const SDL_Event& event);

} // namespace ember
