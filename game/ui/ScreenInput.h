// A screen's listeners: all-at-once touches and key releases routed to the
// layer's handlers, and any more the screen has (the mouse wheel, say), all
// registered at a fixed priority. Such listeners outlive their screen, so
// the screen holds them here and they are removed when it goes, even when
// nothing removed them before. Each is retained, so its address stays the
// screen's after leaving removed every listener of the dispatcher.
#pragma once

#include <vector>

#include "game/router/ScreenRouter.h"

namespace ember {
class EventListener;
class Layer;
} // namespace ember

class ScreenInput
{
public:
    ScreenInput() = default;
    ~ScreenInput();
    ScreenInput(const ScreenInput&) = delete;
    ScreenInput& operator=(const ScreenInput&) = delete;

    // Registers the layer's touch and key listeners (dropping every one it
    // had here).
    void listen(ember::Layer* layer, int priority);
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
    void drop();
    void hold(ember::EventListener* listener, int priority);

    std::vector<ember::EventListener*> _listeners;
};
