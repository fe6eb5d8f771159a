/*
 * Gathers the registration functions of the separate screen folders behind one call, so that the
 * start-up depends on this single function and a new screen needs only its include and its call
 * added here.
 */
#include "game/app/GameScreens.h"

#include "game/arena/ArenaScreen.h"
#include "game/battle/screen/BattleScreen.h"
#include "game/gate/DungeonGateScene.h"
#include "game/party/FormationScene.h"
#include "game/result/ResultScene.h"
#include "game/router/ScreenRouter.h"
#include "game/shell/ShellScreens.h"
#include "game/shell/TitleScene.h"
#include "game/world/WorldMapScene.h"

void registerGameScreens()
{
    // One line per screen, each from the screen's own folder.
    registerFormationScreen();
    registerResultScreen();
    registerTitleScreen();
    registerDungeonGateScreen();
    registerShellScreens();
    registerBattleScreen();
    registerWorldMapScreen();
    registerArenaScreen();
}
