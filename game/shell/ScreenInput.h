// A screen's touch and key listeners: all-at-once touches and key releases
// routed to the layer's handlers, registered at a fixed priority. Such
// listeners outlive their screen, so the screen holds them here and they
// are removed when it goes, even when nothing removed them before.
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
    // Leaving: removes every listener of the dispatcher (the screens'
    // fixed-priority ones would outlive them), then fades to the screen.
    // When that screen cannot be built, this layer listens again and stays.
    bool leaveTo(ScreenId screen, float fadeSeconds);

private:
    void drop();

    ember::Layer* _layer = nullptr;
    int _priority = 0;
    ember::EventListener* _touches = nullptr;
    ember::EventListener* _keys = nullptr;
};
