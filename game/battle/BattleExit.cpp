/*
 * Chooses and builds the screen that follows a battle.
 */
#include "game/battle/BattleExit.h"

#include "game/shell/ScreenRouter.h"

ember::Scene* createSceneAfterBattle(bool arenaBattle)
{
    return createScreen(arenaBattle ? ScreenId::Loading : ScreenId::Result);
}
