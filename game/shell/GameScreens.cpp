#include "game/shell/GameScreens.h"

#include "game/battle/BattleScreen.h"
#include "game/shell/ShellScreens.h"

void registerGameScreens()
{
    // One line per screen, each from the screen's own folder.
    registerShellScreens();
    registerBattleScreen();
}
