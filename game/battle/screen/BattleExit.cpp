/*
 * Arena battles lead to Loading, all other battles to Result.
 */
#include "game/battle/screen/BattleExit.h"

ScreenId screenAfterBattle(bool arenaBattle)
{
    return arenaBattle ? ScreenId::Loading : ScreenId::Result;
}
