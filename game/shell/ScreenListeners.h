// A game screen's input: one all-at-once touch listener and one keyboard
// listener at a fixed priority, each handing its events to the screen's
// layer handlers. Fixed-priority listeners outlive their screen, so the
// screen holds them here and they are removed when it goes; each is
// retained, so its address stays the screen's even after leaving removed
// every listener of the dispatcher.
#pragma once

#include <vector>

namespace ember {
class EventListener;
class Layer;
}

class ScreenListeners
{
public:
    ScreenListeners() = default;
    ~ScreenListeners();
    ScreenListeners(const ScreenListeners&) = delete;
    ScreenListeners& operator=(const ScreenListeners&) = delete;

    // Registers both listeners for the screen (once).
    void add(ember::Layer* screen, int priority);
    // One more listener of the screen's (the mouse wheel, say), registered
    // at the priority and held and removed with the others.
    void addListener(ember::EventListener* listener, int priority);
    // Removes them all from the dispatcher and lets them go.
    void remove();

private:
    ember::EventListener* _touches = nullptr;
    ember::EventListener* _keys = nullptr;
    std::vector<ember::EventListener*> _more;
};
