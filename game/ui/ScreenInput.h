// A screen's listeners: all-at-once touches and key releases routed to the
// layer's handlers, and any more the screen has (the mouse wheel, say), all
// registered at a fixed priority. Such listeners outlive their screen, so
// the screen holds them here and they are removed when it goes, even when
// nothing removed them before. Each is retained, so its address stays the
// screen's after leaving removed every listener of the dispatcher.
//
// The hand rule of every screen lives here too. A screen follows one finger
// (two where it pinches); a finger that lands while that many are down
// reaches nothing of the screen, not even a button, until it lifts. A touch
// the system cancels (the window lost the focus, a press came after a lost
// release) must end what the finger started as if it had been lifted where
// it went down: what it held goes back, a drag stops. A screen that
// overrides onTouchesCancelled does that itself; for any other the touch
// reaches onTouchesEnded as a touch lifted where it began, so a screen that
// forgets cancelled touches is still safe. And while a finger is down no key
// reaches the screen, so that a key never leaves or rebuilds the view under
// something held.
#pragma once

#include <type_traits>
#include <vector>

#include "ember/2d/Layer.h"
#include "game/router/ScreenRouter.h"

namespace ember {
class EventListener;
} // namespace ember

class ScreenInput
{
public:
    ScreenInput() = default;
    ~ScreenInput();
    ScreenInput(const ScreenInput&) = delete;
    ScreenInput& operator=(const ScreenInput&) = delete;

    // Registers the screen's touch and key listeners (dropping every one it
    // had here), for a screen that follows `fingers` touches at once.
    template <typename Screen>
    void listen(Screen* screen, int priority, int fingers = 1)
    {
        // Found in the screen's own class (or a game class between) when
        // overridden, in the engine's layer when not.
        constexpr bool endsCancelledTouches
            = !std::is_same_v<decltype(&Screen::onTouchesCancelled), decltype(&ember::Layer::onTouchesCancelled)>;
        listenTo(screen, priority, fingers, endsCancelledTouches);
    }
    // One more listener of the screen's, registered at the priority and
    // held and removed with the others.
    void addListener(ember::EventListener* listener, int priority);
    // Leaving: every listener of the dispatcher goes first, then the next
    // screen is built and faded to, so the listeners it registers as it
    // builds stay. When that screen cannot be built (logged by the router)
    // every listener comes back, this screen's buttons with them, and it
    // stays; false then.
    bool leaveTo(ScreenId screen, float fadeSeconds);

private:
    void listenTo(ember::Layer* layer, int priority, int fingers, bool layerEndsCancelledTouches);
    void drop();
    void hold(ember::EventListener* listener, int priority);

    std::vector<ember::EventListener*> _listeners;
};
