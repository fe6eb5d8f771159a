// The arena screen's modes: the layers and bottom buttons that slide in and
// out, going back, another player's details, the friendly match, the
// comment box, and leaving for the formation screen and the world map.
#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaLoadingLayer.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/arena/HistoryMatchLayer.h"
#include "game/arena/RankDetailLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/GoldDisplay.h"

namespace {

constexpr float kFormationFadeSeconds = 0.3f;
constexpr float kWorldFadeSeconds = 0.8f;
constexpr float kLayerSlideSeconds = 0.4f;
// An opacity out of 255, so about a third of the picture's strength remains behind the lists and
// the versus screen.
constexpr std::uint8_t kDimmedBackground = 80;

// Jumps to the starting point and glides to the origin, which is the resting place of the layers
// shown this way.
void slideIn(ember::Node* node, const ember::Vec2& from)
{
    node->setPosition(from);
    node->runAction(ember::MoveTo::create(kLayerSlideSeconds, ember::Vec2::ZERO));
}

} // namespace

// x counts from the middle, so half the width reaches an edge. At a width of 1136 the formation
// button hides at -868 and shows at -548, sliding sideways; the history, ranking and friendly
// buttons drop below the edge instead. The two position methods must keep the same x for a button
// that moves vertically.
ember::Vec2 ArenaScene::hiddenButtonPosition(const ember::MenuItemSprite* button) const
{
    const float halfWidth = visibleSize.width / 2.0f;
    const auto d = static_cast<float>(modeButtonOffset);
    if (button == formationButton) return {-300.0f - halfWidth, 10.0f};
    if (button == worldButton || button == backButton) return {halfWidth + 300.0f, 10.0f};
    if (button == historyButton) return {-d, -100.0f};
    if (button == rankingButton) return {d, -100.0f};
    return {0.0f, -100.0f};
}

ember::Vec2 ArenaScene::shownButtonPosition(const ember::MenuItemSprite* button) const
{
    const float halfWidth = visibleSize.width / 2.0f;
    const auto d = static_cast<float>(modeButtonOffset);
    if (button == formationButton) return {20.0f - halfWidth, 10.0f};
    // The world and back buttons share this place, which works because no mode in showMenuButtons
    // shows both.
    if (button == worldButton || button == backButton) return {halfWidth - 20.0f, 10.0f};
    if (button == historyButton) return {-d, 10.0f};
    if (button == rankingButton) return {d, 10.0f};
    return {0.0f, 10.0f};
}

void ArenaScene::hideMenuButtons()
{
    for (ember::MenuItemSprite* button :
         {formationButton, worldButton, historyButton, rankingButton, backButton, friendlyButton}) {
        // A slide may still be waiting out its delay; left running, it would bring the button back
        // after the jump.
        button->stopAllActions();
        button->setPosition(hiddenButtonPosition(button));
    }
}

// Brings buttons in but sends none away, so hideMenuButtons comes first. The battle loading
// matches no case and gets no buttons.
void ArenaScene::showMenuButtons(int forMode)
{
    std::vector<ember::MenuItemSprite*> shown;
    if (forMode == kArenaHome) shown = {formationButton, worldButton, historyButton, rankingButton};
    if (forMode == kArenaHistory || forMode == kArenaRanking) shown = {backButton};
    if (forMode == kArenaDetails) shown = {backButton, friendlyButton};
    for (ember::MenuItemSprite* button : shown) {
        button->runAction(ember::Sequence::create(ember::DelayTime::create(0.5f),
                                                  ember::MoveTo::create(0.2f, shownButtonPosition(button))));
    }
    if (forMode == kArenaDetails) {
        // Closing the details fades the dimmer and then moves it off the screen. If that is still
        // under way, it must stop here or it would carry the dimmer away from the details just
        // opened.
        dimmer->stopAllActions();
        dimmer->setPosition(ember::Vec2::ZERO);
        dimmer->runAction(ember::FadeTo::create(0.4f, 220));
    }
}

void ArenaScene::lockLists(bool locked)
{
    // The casts give the list one element type; a layer not built yet stays null and is skipped.
    for (ArenaListLayer* list : {static_cast<ArenaListLayer*>(rankView), static_cast<ArenaListLayer*>(historyLayer),
                                 static_cast<ArenaListLayer*>(rankDetailLayer)}) {
        if (list) list->setLocked(locked);
    }
}

void ArenaScene::parkListLayers()
{
    if (historyLayer) {
        historyLayer->setLocked(true);
        historyLayer->setPosition(visibleSize.width / 2.0f, visibleSize.height * 2.0f);
    }
    if (rankDetailLayer) {
        rankDetailLayer->setLocked(true);
        rankDetailLayer->setPosition(visibleSize.width * 2.0f, 0.0f);
    }
}

// Every change starts from the same state: buttons hidden, rank box above the screen, best list to
// its left. Each mode then brings back what it needs. The home branch lifts no locks and parks no
// lists, so its callers do that; the history and ranking layers are brought in by their own button
// callbacks.
void ArenaScene::changeModeLayer(int newMode)
{
    const float h = visibleSize.height;
    mode = newMode;
    hideMenuButtons();
    rankInfoBox->stopAllActions();
    rankView->stopAllActions();
    rankInfoBox->setPosition(rankBoxX, h / 2.0f + 700.0f);
    rankView->setPosition(-700.0f, 0.0f);

    if (newMode == kArenaHome) {
        showMenuButtons(kArenaHome);
        background->runAction(ember::FadeTo::create(0.5f, 255));
        // The box falls past its resting place, the door sound plays at the lowest point, and it
        // springs back up by 80. With a height of 640 its y goes from 1020 to 320 and ends at 400.
        rankInfoBox->runAction(ember::Sequence::create(
            ember::DelayTime::create(0.5f), ember::MoveTo::create(0.5f, ember::Vec2(rankBoxX, h / 2.0f)),
            ember::CallFunc::create([] { GameData::getInstance()->playEffect("sound/se_dungeonDoor.wav"); }),
            ember::MoveTo::create(0.2f, ember::Vec2(rankBoxX, h / 2.0f + 80.0f))));
        rankView->runAction(
            ember::Sequence::create(ember::DelayTime::create(0.5f), ember::MoveTo::create(0.5f, ember::Vec2::ZERO)));
    } else if (newMode == kArenaHistory || newMode == kArenaRanking) {
        background->runAction(ember::FadeTo::create(0.5f, kDimmedBackground));
        showMenuButtons(newMode);
    } else if (newMode == kArenaBattleLoading) {
        background->runAction(ember::FadeTo::create(0.5f, kDimmedBackground));
        inputLocked = true;
        rankView->setLocked(true);
        parkListLayers();
        // A relative move, which leaveBattleLoading undoes by stopping it and setting the position
        // outright.
        if (goldDisplay) goldDisplay->runAction(ember::MoveBy::create(0.5f, ember::Vec2(0.0f, 500.0f)));
        entryTimerLabel->setVisible(false);
        if (loadingLayer) loadingLayer->removeFromParent();
        loadingLayer = ArenaLoadingLayer::create(art.mode());
        // The mode and the locks stay set without a versus screen. The back key and
        // onOpponentReady both handle a null layer, and each leads back to the home mode.
        if (!loadingLayer) return;
        loadingLayer->ownerScene = this;
        addChild(loadingLayer, 18);
        slideIn(loadingLayer, ember::Vec2(0.0f, h));
    }
}

void ArenaScene::leaveBattleLoading()
{
    entryTimerLabel->setVisible(true);
    if (loadingLayer) {
        // The link to this screen is cut before the layer is let go.
        loadingLayer->ownerScene = nullptr;
        loadingLayer->removeFromParent();
        loadingLayer = nullptr;
    }
    // What the battle loading moved away comes back, and the screen takes
    // taps again.
    if (goldDisplay) {
        goldDisplay->stopAllActions();
        goldDisplay->setPosition(ember::Vec2::ZERO);
    }
    inputLocked = false;
    changeModeLayer(kArenaHome);
    // This also unlocks the parked lists. Drags are handed out by mode, so they still go to the
    // best list.
    lockLists(false);
}

// Closes one step at a time. Details opened over the full ranking leave `mode` at the ranking, so
// the first press closes the details and shows that mode's back button again, and the next one
// returns to the home mode.
void ArenaScene::backCallback(ember::Ref*)
{
    playClickSound();
    hideMenuButtons();
    showMenuButtons(mode);
    if (rankerInfoOpen) {
        dimmer->stopAllActions();
        // The dimmer leaves the screen only after it has faded, so it does not vanish at once.
        dimmer->runAction(ember::Sequence::create(
            ember::FadeTo::create(0.4f, 0),
            ember::CallFunc::create([this] { dimmer->setPosition(0.0f, visibleSize.height); })));
        if (rankerInfoLayer) {
            rankerInfoLayer->ownerScene = nullptr;
            rankerInfoLayer->removeFromParent();
            rankerInfoLayer = nullptr;
        }
        rankerInfoOpen = false;
    } else {
        parkListLayers();
        // Hides the buttons again and brings in those of the home mode, replacing the slide
        // started above for the mode being left.
        changeModeLayer(kArenaHome);
    }
    inputLocked = false;
    lockLists(false);
}

// Opens the details over the current mode without changing `mode`, which is what backCallback
// relies on to restore the right buttons. The input lock makes further taps on rows do nothing
// until the details close.
void ArenaScene::requestPlayerInfo(const std::string& nickname)
{
    if (inputLocked) return;
    playClickSound();
    hideMenuButtons();
    showMenuButtons(kArenaDetails);
    inputLocked = true;
    lockLists(true);
    if (rankerInfoLayer) rankerInfoLayer->removeFromParent();
    rankerInfoLayer = RankerInfoLayer::create(art.mode());
    if (!rankerInfoLayer) return;
    rankerInfoLayer->ownerScene = this;
    rankerInfoLayer->nickname = nickname;
    addChild(rankerInfoLayer, kRankerInfoZ);
    rankerInfoLayer->setPosition(0.0f, visibleSize.height);
    rankerInfoLayer->runAction(ember::MoveTo::create(kLayerSlideSeconds, ember::Vec2::ZERO));
    // The layer is in place before the server is asked, because the notice for a request that was
    // not sent is shown on that layer.
    rankerInfoOpen = true;
    // No server to ask (its address never came): the details say so.
    if (!requestArenaPlayerInfo(nickname)) showPlayerInfoUnanswered();
}

void ArenaScene::friendlyCallback(ember::Ref* sender)
{
    // Only against the player whose details arrived: the record GameData
    // holds may still be someone looked at before.
    if (!rankerInfoLayer || !rankerInfoLayer->hasPlayer()) return;
    playClickSound();
    // The details close first, since backCallback unlocks the input and the lists; called after
    // the mode change, it would undo the locks of the battle loading.
    backCallback(sender);
    gameData->arenaMatchMode = kArenaFriendlyMatch;
    changeModeLayer(kArenaBattleLoading);
    // The opponent's details are already here, so the versus screen starts at once instead of
    // waiting for onOpponentReady as a ranking match does.
    if (loadingLayer) loadingLayer->reloadImageAndStart();
}

void ArenaScene::historyCallback(ember::Ref*)
{
    if (!arenaAccount()) return;
    playClickSound();
    changeModeLayer(kArenaHistory);
    // Built on the first visit and kept for later ones; the history itself is asked for again on
    // every visit.
    if (!historyLayer) {
        historyLayer = HistoryMatchLayer::create(art.mode());
        if (!historyLayer) return;
        historyLayer->ownerScene = this;
        addChild(historyLayer, 15);
    }
    rankView->setLocked(true);
    if (rankDetailLayer) rankDetailLayer->setLocked(true);
    historyLayer->setLocked(false);
    // Must come before the request. showHistoryUnanswered subtracts the layer's x, which is 0 from
    // here on but half the width while parked; placed from there, the notice would end up at the
    // left edge.
    slideIn(historyLayer, ember::Vec2(0.0f, -visibleSize.height));
    if (!requestArenaHistory()) showHistoryUnanswered();
}

void ArenaScene::rankDetailCallback(ember::Ref*)
{
    playClickSound();
    changeModeLayer(kArenaRanking);
    if (!rankDetailLayer) {
        rankDetailLayer = RankDetailLayer::create(art.mode());
        if (!rankDetailLayer) return;
        rankDetailLayer->ownerScene = this;
        // The list goes into a window that cuts its rows at the top bar, so its positions are
        // relative to that window.
        addChild(makeListWindow(rankDetailLayer, headerBottom), 15);
    }
    rankView->setLocked(true);
    if (historyLayer) historyLayer->setLocked(true);
    rankDetailLayer->setLocked(false);
    slideIn(rankDetailLayer, ember::Vec2(0.0f, -visibleSize.height));
    // Rows drawn on an earlier visit are kept, so the server is asked from here only while the
    // list is empty.
    if (rankDetailLayer->rowsDrawn == 0) {
        // Not asked, and no page on its way: no server to ask.
        if (!requestMoreArenaRanks() && !rankDetailLayer->pagePending()) showRankPageUnanswered();
    } else {
        rankDetailLayer->appendRankRows();
    }
}

void ArenaScene::commentCallback(ember::Ref*)
{
    if (inputLocked) return;
    playClickSound();
    popup.close();
    openPopup(PopupLayer::createCommentPop(labelText(commentLabel),
                                           [this](ember::Ref* sender) { closePopupCallback(sender); },
                                           [this](ember::Ref* sender) { commentOkCallback(sender); }));
}

bool ArenaScene::leaveTo(ScreenId screen, float fadeSeconds)
{
    // No reply of the ranking server may reach a screen on its way out.
    gameData->setArenaScene(nullptr);
    if (_input.leaveTo(screen, fadeSeconds)) return true;
    // The screen stays, so it must be registered again or it would get no more replies.
    gameData->setArenaScene(this);
    return false;
}

void ArenaScene::formationCallback(ember::Ref*)
{
    playClickSound();
    leaveTo(ScreenId::Formation, kFormationFadeSeconds);
}

void ArenaScene::worldCallback(ember::Ref*)
{
    playClickSound();
    // The music changes only once the leave has succeeded; otherwise the arena would stay on
    // screen with the world map's music.
    if (leaveTo(ScreenId::WorldMap, kWorldFadeSeconds)) playLoopingMusic("sound/bgm_world.mp3");
}
