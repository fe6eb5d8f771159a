// The input of a game screen: an all-at-once touch listener and a key
// listener at fixed priority 1, routed to the screen layer's own touch and
// key handlers. Fixed-priority listeners outlive their screen by design (a
// screen removes every listener before it replaces the scene), so the
// screen holds its two and removes them when it goes: none can call into a
// destroyed screen. Main thread only.
#pragma once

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
    void attach(ember::Layer* screen);
    // Removes them (also when leaving removed every listener already).
    void detach();

private:
    // Each is held here too, so that its address stays ours even after
    // leaving removed every listener.
    ember::EventListener* _touches = nullptr;
    ember::EventListener* _keys = nullptr;
};
