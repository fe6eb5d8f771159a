// How one screen opens another without naming its class: every screen
// registers a factory for its id at start-up, and a screen asks the router
// for the scene of the screen it goes to. A screen not registered gets a
// plain scene carrying the screen's name, so the flow goes on and a test can
// see where it went.
#pragma once

#include <cstddef>
#include <functional>

namespace ember {
class Scene;
}

enum class ScreenId
{
    Logo,
    Splash,
    Title,
    Loading,
    Prologue,
    Epilogue,
    Credits,
    Exit,
    WorldMap,
    Formation,
    DungeonGate,
    Battle,
    Result,
    Arena,
};

inline constexpr std::size_t kScreenCount = static_cast<std::size_t>(ScreenId::Arena) + 1;

// The scene name a screen's scene carries ("World Map Scene", ...); also the
// name its visits are reported under.
const char* screenSceneName(ScreenId screen);

using ScreenFactory = std::function<ember::Scene*()>;

// Replaces any factory registered before for the screen; an empty factory
// unregisters it, and its pictures (ScreenArt.h).
void registerScreen(ScreenId screen, ScreenFactory factory);
bool isScreenRegistered(ScreenId screen);
// Forgets every factory and picture list (tests start from a clean router).
void clearScreenRegistry();

// A new, autoreleased scene of the screen, named by screenSceneName. Null
// when a registered screen fails to build (logged): the caller then keeps
// the scene it has rather than showing an empty one.
ember::Scene* createScreen(ScreenId screen);
