#include "game/shell/GameScreens.h"

#include "game/shell/ScreenRouter.h"
#include "game/world/WorldMapScene.h"

void registerGameScreens()
{
    // One line per screen, each from the screen's own folder.
    registerWorldMapScreen();
}
