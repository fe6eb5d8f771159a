/*
 * Holds a factory per screen in an array indexed by the screen's id and builds scenes from it.
 * createScreen gives a named empty scene for a screen without a factory, but null when a factory
 * itself returns null. Taking a factory out also drops the screen's picture list, so both
 * registries are emptied together.
 */
#include "game/router/ScreenRouter.h"

#include <array>
#include <cstddef>

#include "ember/2d/Scene.h"
#include "ember/base/Log.h"
#include "game/router/ScreenArt.h"

namespace {

// A static inside a function is built on first use, so screens can register during the start-up of
// other source files.
std::array<ScreenFactory, kScreenCount>& factories()
{
    static std::array<ScreenFactory, kScreenCount> registered;
    return registered;
}

// The ids count up from 0 without gaps and kScreenCount is Arena's value plus 1, so each named id
// fits the array. A screen added after Arena needs kScreenCount moved to it.
std::size_t indexOf(ScreenId screen) { return static_cast<std::size_t>(screen); }

ember::Scene* placeholderScene(ScreenId screen)
{
    ember::Scene* scene = ember::Scene::create();
    if (scene) scene->setName(screenSceneName(screen));
    return scene;
}

} // namespace

const char* screenSceneName(ScreenId screen)
{
    switch (screen) {
    case ScreenId::Logo: return "Logo Scene";
    case ScreenId::Splash: return "Splash Scene";
    case ScreenId::Title: return "Title Scene";
    case ScreenId::Loading: return "Loading Scene";
    case ScreenId::Prologue: return "Prologue Scene";
    case ScreenId::Epilogue: return "Epilogue Scene";
    case ScreenId::Credits: return "Ending Scene";
    case ScreenId::Exit: return "Exit Scene";
    case ScreenId::WorldMap: return "World Map Scene";
    case ScreenId::Formation: return "Formation Scene";
    case ScreenId::DungeonGate: return "Dungeon Gate Scene";
    case ScreenId::Battle: return "Battle Scene";
    case ScreenId::Result: return "Result Scene";
    case ScreenId::Arena: return "Arena Scene";
    }
    // Reached only by a value outside the enumerators.
    return "Scene";
}

void registerScreen(ScreenId screen, ScreenFactory factory)
{
    // A screen without a factory shows no pictures of its own.
    if (!factory) registerScreenArt(screen, {});
    factories()[indexOf(screen)] = std::move(factory);
}

bool isScreenRegistered(ScreenId screen) { return static_cast<bool>(factories()[indexOf(screen)]); }

void clearScreenRegistry()
{
    factories().fill(ScreenFactory{});
    clearScreenArt();
}

ember::Scene* createScreen(ScreenId screen)
{
    const ScreenFactory& factory = factories()[indexOf(screen)];
    if (!factory) return placeholderScene(screen);
    ember::Scene* scene = factory();
    if (!scene) {
        ember::log("%s could not be created; the current screen stays", screenSceneName(screen));
        return nullptr;
    }
    // Set after the factory has run, so this name replaces one the factory gave.
    scene->setName(screenSceneName(screen));
    return scene;
}
