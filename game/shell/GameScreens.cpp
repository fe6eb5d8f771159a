#include "game/shell/GameScreens.h"

#include "game/arena/ArenaScreen.h"
#include "game/shell/ScreenRouter.h"

void registerGameScreens()
{
    // One line per screen, each from the screen's own folder.
    registerArenaScreen();
}
