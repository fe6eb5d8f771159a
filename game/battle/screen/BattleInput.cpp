// Touches and the back key on the battle screen. During the fight a
// one-finger drag pans the board (a cancelled one stops); after the end,
// once the "next" notice shows, a tap or the back key leaves; otherwise the
// back key closes the settings panel or toggles the pause, as the pause
// button does, whose picture follows the pause. Buttons are menu items and
// take their touches before these handlers see them.
#include "ember/2d/Director.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Touch.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/screen/BattleExit.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/ui/BattlePausePanel.h"

namespace {

constexpr float kResultFadeSeconds = 0.8f;
constexpr float kArenaFadeSeconds = 0.4f;

} // namespace

void BattleScene::onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (!board || optionLayer->isPaused()) return;
    if (board->state == kBoardFighting) {
        // Two fingers do nothing.
        if (touches.size() == 1) board->beginDrag(touches.front()->getLocation());
    } else if (board->state == kBoardEnded && canLeave) {
        leaveBattle();
    }
}

void BattleScene::onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (!board || optionLayer->isPaused() || board->state != kBoardFighting) return;
    if (touches.size() != 1) return;
    const ember::Touch* touch = touches.front();
    const ember::Vec2 previous =
        ember::Director::getInstance()->convertToGL(touch->getPreviousLocationInView());
    board->dragBoard(touch->getLocation() - previous);
}

void BattleScene::onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (!board || optionLayer->isPaused() || board->state != kBoardFighting) return;
    if (touches.empty()) return;
    board->endDrag(touches.front()->getLocation());
}

void BattleScene::onTouchesCancelled(const std::vector<ember::Touch*>&, ember::Event*)
{
    if (!board || board->state != kBoardFighting) return;
    // A cancelled drag leaves the board without speed; beyond an edge it is
    // still pulled back.
    board->glideVelocity = ember::Vec2::ZERO;
    board->endDrag(board->getPosition());
}

void BattleScene::onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event*)
{
    if (keyCode != ember::EventKeyboard::KeyCode::KEY_BACK) return;
    if (board && board->state != kBoardFighting && canLeave) {
        leaveBattle();
    } else if (optionLayer->isShown()) {
        optionLayer->showOption(false, false);
    } else {
        optionLayer->pauseGame();
    }
}

void BattleScene::leaveBattle()
{
    const bool arena = gameData->isArenaBattle;
    // When that screen cannot be built the ending stays tappable.
    if (!_input.leaveTo(screenAfterBattle(arena), arena ? kArenaFadeSeconds : kResultFadeSeconds)) return;
    // The back key leaves a paused ending too: the fade runs only on a
    // running director, and a pause left on would hold it for good.
    optionLayer->liftPause();
    canLeave = false;
    playClickSound();
}

void BattleScene::onPauseChanged(bool paused)
{
    if (pauseToggle) pauseToggle->setSelectedIndex(paused ? 1 : 0);
}
