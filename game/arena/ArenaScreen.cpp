#include "game/arena/ArenaScreen.h"

#include "game/arena/ArenaScene.h"
#include "game/shell/ScreenRouter.h"

void registerArenaScreen()
{
    registerScreen(ScreenId::Arena, [] { return ArenaScene::createScene(); });
}
