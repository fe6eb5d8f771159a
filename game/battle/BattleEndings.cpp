// The four endings of a battle and the storing of its progress.
#include "game/battle/BattleBoard.h"
#include "game/battle/BattleScene.h"
#include "game/save/UserData.h"

// Stand-ins for the end sequences: the way out opens at once, without the
// notice, the sound, the achievements or the arena report.
void BattleScene::battleEndClear()
{
    canLeave = true;
}

void BattleScene::battleEndLose()
{
    canLeave = true;
}

void BattleScene::battleArenaWin()
{
    canLeave = true;
}

void BattleScene::battleArenaLose()
{
    canLeave = true;
}

void BattleScene::saveBattleProgress()
{
    if (!board) return;
    userData->saveBattleProgress(board->playerEther, board->battleGold, board->makeBattleProgress());
}
