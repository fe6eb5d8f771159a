#include "game/shell/GameScreens.h"

#include "game/gate/DungeonGateScene.h"
#include "game/shell/ScreenRouter.h"

void registerGameScreens()
{
    // One line per screen, each from the screen's own folder.
    registerDungeonGateScreen();
}
