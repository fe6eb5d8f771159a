// Replacing the running scene by another screen through the router, with
// the transitions the screens use. When the next screen cannot be built
// (the router logs it) the running scene stays and the call returns false.
#pragma once

#include <vector>

#include "game/router/ScreenRouter.h"

namespace ember {
class EventDispatcher;
class EventListener;
class Node;
} // namespace ember

// Every listener the dispatcher would clear, taken off it while the player's
// input must reach nothing, each held with its node or its fixed priority so
// that putBack() registers all of them again as they were. Dropped without
// putBack() (the screen that had them going away), they stay off.
class ListenersAside
{
public:
    ListenersAside();
    ~ListenersAside();
    ListenersAside(const ListenersAside&) = delete;
    ListenersAside& operator=(const ListenersAside&) = delete;

    void putBack();

private:
    struct Held
    {
        ember::EventListener* listener;
        ember::Node* node;
        int fixedPriority;
    };

    ember::EventDispatcher* _dispatcher;
    std::vector<Held> _held;
};

// Fades out to black and the new screen in.
bool fadeToScreen(ScreenId screen, float seconds);
// Leaving a screen: every listener goes first (a screen's fixed-priority
// ones would outlive it), then the fade to the new screen, so the listeners
// that screen registers as it builds stay. When it cannot be built, every
// listener taken comes back as it was (the screen's buttons work on).
bool clearListenersAndFadeTo(ScreenId screen, float seconds);
// Blends the running scene into the new screen.
bool crossFadeToScreen(ScreenId screen, float seconds);
