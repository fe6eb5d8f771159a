// The arena screen's entries: the ranking-match button with its checks, the
// flames that count the entries, the timer to the next one, and the refill
// for gold.
#include <cstdio>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/ArenaData.h"
#include "game/save/UserData.h"

namespace {

constexpr std::int32_t kTextNoEntries = 21358;
constexpr std::int32_t kTextRefill = 21367;
constexpr std::int32_t kTextClose = 21368;
constexpr std::int32_t kTextRefillQuestion = 21369;
// Goes out as a toast, while the question above it is shown as a yes/no pop-up.
constexpr std::int32_t kTextNotEnoughGold = 21370;
// The delayed additions of the flames, so a redraw can call off pending ones.
constexpr int kFlameActionTag = 0xF1A;
// The sprite and its animation must be cut with the same cell size, so both calls in
// playFireEffect take it from here.
constexpr float kFlameCell = 64.0f;

} // namespace

// The request goes out first and its result picks what the screen does. On Requested the battle
// loading locks the input, so a second press stops at the first check until the loading is left.
void ArenaScene::arenaEnterCallback(ember::Ref*)
{
    if (inputLocked) return;
    playClickSound();
    const RankingMatchEntry entry = requestRankingMatch();
    switch (entry) {
    case RankingMatchEntry::NoAccount:
        return;
    case RankingMatchEntry::Requested:
        changeModeLayer(kArenaBattleLoading);
        return;
    case RankingMatchEntry::Unsent:
        // The mode has not changed yet, so the button of this notice just closes it and the hub
        // stays as it was.
        onBattleStartFailed();
        return;
    case RankingMatchEntry::NoEntries:
        popup.close();
        openPopup(PopupLayer::createYesNo(gameData->getLocalString(kTextNoEntries),
                                          gameData->getLocalString(kTextClose),
                                          gameData->getLocalString(kTextRefill),
                                          [this](ember::Ref* sender) { closePopupCallback(sender); },
                                          [this](ember::Ref* sender) { refillEntryCallback(sender); }, true, true));
        return;
    default:
        showToast(rankingMatchRefusalText(entry));
        return;
    }
}

// Each call takes one off the wait, whatever time has passed. A wait of 61 becomes 60 and shows
// "01:00"; a wait of 1 becomes 0, shows "00:00" and grants an entry in the same call. Below 1 no
// timer runs and the label is blank.
void ArenaScene::tickEntryTimer(float)
{
    std::int32_t wait = userData->arenaEnterWait;
    if (wait < 1) {
        setLabelText(entryTimerLabel, "");
        return;
    }
    userData->arenaEnterWait = --wait;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", wait / 60, wait % 60);
    setLabelText(entryTimerLabel, text);
    if (wait > 0) return;
    const std::int32_t count = userData->arenaEnterCount;
    // True when this entry fills the last place. The count then stops at the maximum and the wait
    // becomes 0, so the next call blanks the label; otherwise a new full wait begins.
    const bool filled = count >= kMaxArenaEntries - 1;
    userData->arenaEnterCount = filled ? kMaxArenaEntries : count + 1;
    userData->arenaEnterWait = filled ? 0 : kArenaEntrySeconds;
    userData->resetArenaEnterTime();
    redrawArenaEnterCount();
    // Saved last, so the new count and the new wait are stored together.
    userData->save(kSaveKindSlot);
}

void ArenaScene::redrawArenaEnterCount()
{
    // Flames still waiting for their delay are called off first; otherwise they would join the new
    // row as extras.
    stopAllActionsByTag(kFlameActionTag);
    for (ember::Sprite* flame : entryFlames) flame->removeFromParent();
    entryFlames.clear();
    drawArenaEnterCount();
}

void ArenaScene::drawArenaEnterCount()
{
    for (std::int32_t i = 0; i < userData->arenaEnterCount; ++i) {
        const ember::Vec2 position(46.0f + 42.0f * static_cast<float>(i), 220.0f);
        ember::Action* appear = ember::Sequence::create(
            ember::DelayTime::create(0.1f * static_cast<float>(i)),
            ember::CallFunc::create([this, position] { playFireEffect(position, enterButton); }));
        // The delays run on the scene, not on the button, and this tag is how the redraw finds
        // them there.
        appear->setTag(kFlameActionTag);
        runAction(appear);
    }
}

void ArenaScene::playFireEffect(const ember::Vec2& position, ember::Node* parent)
{
    ember::Texture2D* texture = fireBatch ? fireBatch->getTexture() : nullptr;
    ember::Sprite* flame = art.cellSprite(texture, kFlameCell);
    flame->setBlendFunc(ember::BlendFunc::ADDITIVE);
    flame->runAction(ember::RepeatForever::create(art.cellAnimation(texture, kFlameCell, 8, 0, 64, 0.02f)));
    flame->setPosition(position);
    flame->setOpacity(0);
    flame->runAction(ember::FadeTo::create(0.5f, 255));
    parent->addChild(flame, 5);
    // Recorded whatever the parent is, so that the next redraw can take it away.
    entryFlames.pushBack(flame);
}

void ArenaScene::refillEntryCallback(ember::Ref* sender)
{
    // A press that finds no pop-up open must not raise the question.
    if (!closePressedPopup(sender)) return;
    showConfirmPopup(kTextRefillQuestion, kRefillQuestionTag);
}

// The tag travels on the pop-up itself, and confirmPopupCallback reads it back to learn which
// question was answered with yes. A new question therefore needs its own tag and a branch there.
void ArenaScene::showConfirmPopup(std::int32_t textId, int tag)
{
    popup.close();
    PopupLayer* question = PopupLayer::createYesNo(
        gameData->getLocalString(textId), gameData->getLocalString(kTextButtonNo),
        gameData->getLocalString(kTextButtonYes), [this](ember::Ref* sender) { closePopupCallback(sender); },
        [this](ember::Ref* sender) { confirmPopupCallback(sender); }, true, true);
    if (question) question->setTag(tag);
    openPopup(question);
}

void ArenaScene::confirmPopupCallback(ember::Ref* sender)
{
    PopupLayer* question = popup.get();
    if (!question) return;
    // Read before the pop-up closes, because the slot gives it up then.
    const int tag = question->getTag();
    closePressedPopup(sender);
    if (tag != kRefillQuestionTag) return;
    switch (refillArenaEntries()) {
    case ArenaRefill::NotEnoughGold:
        showToast(kTextNotEnoughGold);
        return;
    case ArenaRefill::NotSaved:
        // Nothing was bought; asking again tries again.
        showSaveFailure(this, visibleSize);
        return;
    case ArenaRefill::Refilled:
        break;
    }
    redrawArenaEnterCount();
    GameData::getInstance()->playEffect("sound/se_cure.wav");
}
