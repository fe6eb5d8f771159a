/*
 * Installs the arena's match reporter and registers a factory that creates a fresh arena scene.
 */
#include "game/arena/ArenaScreen.h"

#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaScene.h"
#include "game/router/ScreenRouter.h"

void registerArenaScreen()
{
    installArenaMatchReporter();
    registerScreen(ScreenId::Arena, [] { return ArenaScene::createScene(); });
}
