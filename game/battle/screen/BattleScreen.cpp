/*
 * Ties the battle's screen id to the scene's factory and to battleArt in the router's two
 * registries.
 */
#include "game/battle/screen/BattleScreen.h"

#include "game/battle/board/BattleArt.h"
#include "game/battle/screen/BattleScene.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"

void registerBattleScreen()
{
    registerScreen(ScreenId::Battle, [] { return BattleScene::createScene(); });
    registerScreenArt(ScreenId::Battle, battleArt);
}
