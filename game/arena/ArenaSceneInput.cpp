// The arena screen's input: one finger drags the list of the current mode
// (a cancelled touch leaves it without speed) and taps another player's
// details; the back key closes a pop-up, goes back a step or leaves for the
// world map.
#include <cmath>

#include "ember/2d/Director.h"
#include "ember/base/Touch.h"
#include "game/arena/ArenaLoadingLayer.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/arena/HistoryMatchLayer.h"
#include "game/arena/RankDetailLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/GameServices.h"

namespace {

// The finger counts as moved once x and y together went this far (the two
// differences are added before the size is taken).
constexpr float kMoveThreshold = 2.0f;

} // namespace

void ArenaScene::onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    touchMoved = false;
    if (touches.size() != 1) return;
    touchStart = touches.front()->getLocation();
    touchPoint = touchStart;
    if (rankerInfoOpen && rankerInfoLayer) rankerInfoLayer->tapAt(touchPoint);
}

void ArenaScene::onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (touches.size() != 1) return;
    const ember::Touch* touch = touches.front();
    touchPoint = touch->getLocation();
    const ember::Vec2 previous = ember::Director::getInstance()->convertToGL(touch->getPreviousLocationInView());
    const float together = (touchStart.x - touchPoint.x) + (touchStart.y - touchPoint.y);
    if (!touchMoved && std::trunc(std::fabs(together)) >= kMoveThreshold) touchMoved = true;
    const ember::Vec2 step = touchPoint - previous;
    if (mode == kArenaHome && rankView) rankView->dragBy(step);
    if (mode == kArenaHistory && historyLayer) historyLayer->dragBy(step);
    if (mode == kArenaRanking && rankDetailLayer) rankDetailLayer->dragBy(step);
}

void ArenaScene::onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (touches.size() != 1) return;
    touchPoint = touches.front()->getLocation();
    if (mode == kArenaHome && rankView) {
        rankView->release();
        rankView->scrollLock = false;
    } else if (mode == kArenaHistory && historyLayer) {
        historyLayer->release();
    } else if (mode == kArenaRanking && rankDetailLayer) {
        rankDetailLayer->touchEnded();
    }
}

void ArenaScene::onTouchesCancelled(const std::vector<ember::Touch*>&, ember::Event*)
{
    touchMoved = false;
    if (mode == kArenaHome && rankView) {
        rankView->stopDrag();
    } else if (mode == kArenaHistory && historyLayer) {
        historyLayer->stopDrag();
    } else if (mode == kArenaRanking && rankDetailLayer) {
        rankDetailLayer->stopDrag();
    }
}

void ArenaScene::onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event*)
{
    if (keyCode != ember::EventKeyboard::KeyCode::KEY_BACK) return;
    playClickSound();
    if (popup.handleBackKey()) return;
    if (mode == kArenaBattleLoading) {
        // The battle is decided once the versus screen shows; until then
        // (the opponent may never come) the key gives the screen back.
        if (!loadingLayer || !loadingLayer->started) leaveBattleLoading();
        return;
    }
    if (mode > kArenaHome || rankerInfoOpen) {
        backCallback(nullptr);
    } else {
        worldCallback(nullptr);
    }
}
