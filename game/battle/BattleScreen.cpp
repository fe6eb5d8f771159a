/*
 * Ties the battle scene's factory to the router's battle screen id.
 */
#include "game/battle/BattleScreen.h"

#include "game/battle/BattleScene.h"
#include "game/router/ScreenRouter.h"

void registerBattleScreen()
{
    registerScreen(ScreenId::Battle, [] { return BattleScene::createScene(); });
}
