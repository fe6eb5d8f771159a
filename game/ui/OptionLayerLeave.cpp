// The option panel's ways out: the questions before leaving, and leaving
// for the title, the world map or the exit. A battle is never left straight
// away: it is stored and the result screen follows.
#include <string>

#include "ember/2d/menu/MenuItem.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/router/ScreenChange.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/OptionLayer.h"
#include "game/ui/PopupLayer.h"

namespace {

constexpr std::int32_t kWorldMapQuestion = 30119;
constexpr std::int32_t kQuitQuestion = 30120;
constexpr std::int32_t kTitleQuestion = 30121;

constexpr float kBattleLeaveFade = 0.3f;
constexpr float kScreenLeaveFade = 0.5f;
constexpr float kExitFade = 0.3f;

} // namespace

void OptionLayer::openQuestion(std::int32_t textId, void (OptionLayer::*confirm)(ember::Ref*))
{
    // The layer's origin is the screen's centre already.
    _question.open(this,
                   PopupLayer::createYesNo(_gameData->getLocalString(textId), _gameData->getLocalString(kTextButtonNo),
                                           _gameData->getLocalString(kTextButtonYes),
                                           [this](ember::Ref* sender) { pop_cancelCallback(sender); },
                                           [this, confirm](ember::Ref* sender) { (this->*confirm)(sender); }, true,
                                           true),
                   true);
}

void OptionLayer::titleCallback(ember::Ref*)
{
    playClickSound();
    openQuestion(kTitleQuestion, &OptionLayer::pop_titleCallback);
}

void OptionLayer::worldMapCallback(ember::Ref*)
{
    playClickSound();
    if (_gameData->sceneId == kSceneWorldMap) {
        openQuestion(kQuitQuestion, &OptionLayer::pop_exitCallback);
    } else {
        openQuestion(kWorldMapQuestion, &OptionLayer::pop_worldMapCallback);
    }
}

void OptionLayer::pop_cancelCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    playClickSound();
    _question.close();
}

void OptionLayer::pop_titleCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    playClickSound();
    _question.close();
    leaveTo(kGameStateTitle, true);
}

void OptionLayer::pop_worldMapCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    playClickSound();
    _question.close();
    leaveTo(kGameStateWorldMap, false);
}

void OptionLayer::pop_exitCallback(ember::Ref*)
{
    // No click and the button left as it is: the listeners go at once, so
    // no second tap can reach it.
    _question.close();
    gameServices().stopMusic();
    clearListenersAndFadeTo(ScreenId::Exit, kExitFade);
}

void OptionLayer::leaveTo(std::int32_t nextGameState, bool toTitle)
{
    if (_gameData->sceneId == kSceneBattle) {
        leaveBattle(nextGameState);
        return;
    }
    showOption(false, false);
    playLoopingMusic(toTitle ? "sound/bgm_title.mp3" : "sound/bgm_world.mp3");
    _gameData->sceneId = toTitle ? kSceneTitle : kSceneWorldMap;
    clearListenersAndFadeTo(toTitle ? ScreenId::Title : ScreenId::Loading, kScreenLeaveFade);
}

void OptionLayer::leaveBattle(std::int32_t nextGameState)
{
    // An ended battle is recorded as ended and leaves by its own way out.
    if (battleHasEnded()) return;
    // Paused by the background with the panel open: the fade needs the
    // director running.
    liftPause();
    showOption(false, false);
    _gameData->gameState = nextGameState;
    auto* battle = dynamic_cast<OptionPanelBattle*>(getParent());
    if (!battle) battle = dynamic_cast<OptionPanelBattle*>(_gameData->getBattleScene());
    if (battle) battle->saveBattleProgress();
    clearListenersAndFadeTo(ScreenId::Result, kBattleLeaveFade);
}

void OptionLayer::closeForBattleEnd()
{
    _question.close();
    if (_shown) showOption(false, true);
}
