// A screen's touch and key listeners: all-at-once touches and key releases
// routed to the layer's handlers, registered at a fixed priority. Such
// listeners outlive their screen, so the screen holds them here and they
// are removed when it goes, even when nothing removed them before. Each is
// retained, so its address stays the screen's after leaving removed every
// listener of the dispatcher.
#pragma once

#include "game/shell/ScreenRouter.h"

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

    // Registers the layer's listeners (dropping any it had here).
    void listen(ember::Layer* layer, int priority);
    // Leaving: every listener of the dispatcher goes first, then the next
    // screen is built and faded to, so the listeners it registers as it
    // builds stay. When that screen cannot be built (logged by the router)
    // this layer listens again and stays; false then.
    bool leaveTo(ScreenId screen, float fadeSeconds);

private:
    void drop();

    ember::Layer* _layer = nullptr;
    int _priority = 0;
    ember::EventListener* _touches = nullptr;
    ember::EventListener* _keys = nullptr;
};
