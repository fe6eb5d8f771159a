// The input listeners of a game screen. A screen registers them with the
// event dispatcher at a fixed priority, so they are not tied to its node
// and outlive it unless removed; this holder keeps a reference to each (so
// that its address stays the screen's own even after a screen change has
// removed every listener) and, when the screen goes, removes and releases
// them, so that none calls into a destroyed screen.
#pragma once

#include <vector>

namespace ember {
class EventListener;
class Layer;
}

class ScreenListeners
{
public:
    // The priority game screens listen at.
    static constexpr int kPriority = 1;

    ScreenListeners() = default;
    ~ScreenListeners();
    ScreenListeners(const ScreenListeners&) = delete;
    ScreenListeners& operator=(const ScreenListeners&) = delete;

    // The screen's touches, all at once (began, moved, ended), and its
    // released keys, to the screen's own handlers.
    void listenToTouchesAndKeys(ember::Layer* screen);
    // One more listener, registered at the same priority and held.
    void add(ember::EventListener* listener);

private:
    std::vector<ember::EventListener*> _listeners;
};
