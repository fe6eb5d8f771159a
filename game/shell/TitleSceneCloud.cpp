// The title screen's pop-ups: the battle question, the cloud questions and
// the copies they start, and the achievements and leaderboard lists of the
// game-service panel.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/text/Label.h"
#include "ember/base/Scheduler.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/platform/GameServiceNames.h"
#include "game/save/UserData.h"
#include "game/shell/TitleScene.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/PopupLayer.h"

namespace {

constexpr std::int32_t kCloudSaveProgress = 30126;
constexpr std::int32_t kCloudLoadProgress = 30127;
constexpr std::int32_t kCloudSaveQuestion = 30128;
constexpr std::int32_t kCloudLoadQuestion = 30129;

constexpr float kResumeFade = 0.3f;
constexpr float kRebuildFade = 0.5f;
// Lets the progress pop-up show before the frame that does the copy.
constexpr float kCopyDelay = 1.0f;
constexpr float kToastSeconds = 3.0f;
// The game-service lists: their width, their type's largest scale and the
// height they may take on the pop-up between the heading and the button.
constexpr float kServiceListWidth = 340.0f;
constexpr float kServiceListScale = 0.85f;
constexpr float kServiceListRoom = 180.0f;
const ember::Color3B kWarningRed(255, 56, 56);
const ember::Color3B kToastOrange(255, 180, 0);

// An achievement's name as the player reads it, from the text table; a
// name the game does not know stays as the service gave it.
std::string achievementTitle(const std::string& name)
{
    for (std::size_t i = 0; i < kAchievementNames.size(); ++i) {
        if (kAchievementNames[i] == name)
            return GameData::getInstance()->getLocalString(kAchievementTitleTexts + static_cast<std::int32_t>(i));
    }
    return name;
}

// One line per achievement: its name and per cent.
std::string achievementsText(const GameServiceSummary& summary)
{
    std::string text;
    for (const GameServiceSummary::Achievement& achievement : summary.achievements) {
        char line[160];
        std::snprintf(line, sizeof line, "%s%s  %.0f%%", text.empty() ? "" : "\n",
                      achievementTitle(achievement.name).c_str(), static_cast<double>(achievement.percent));
        text += line;
    }
    return text;
}

// The leaderboard's name over its places, each with its score ("-" for a
// place not yet taken).
std::string leaderboardText(const GameServiceSummary& summary)
{
    std::string text = GameData::getInstance()->getLocalString(kDeepWaveLeaderboardTitle);
    for (std::size_t place = 0; place < kLeaderboardPlaces; ++place) {
        text += "\n" + std::to_string(place + 1) + ".  "
                + (place < summary.topScores.size() ? std::to_string(summary.topScores[place]) : "-");
    }
    return text;
}

} // namespace

void TitleScene::openQuestion(std::int32_t textId, void (TitleScene::*left)(ember::Ref*),
                              void (TitleScene::*right)(ember::Ref*))
{
    forgetWaitingStart();
    popup.open(this, PopupLayer::createYesNo(
                         gameData->getLocalString(textId), gameData->getLocalString(kTextButtonNo),
                         gameData->getLocalString(kTextButtonYes),
                         [this, left](ember::Ref* sender) { (this->*left)(sender); },
                         [this, right](ember::Ref* sender) { (this->*right)(sender); }, true, true));
}

void TitleScene::pop_closeCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    playClickSound();
    popup.close();
}

void TitleScene::pop_abandonBattleCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    playClickSound();
    popup.close();
    UserData* slot = user();
    slot->clearTempData();
    slot->save(kSaveKindSlot);
    if (slot->tempReward) slot->tempReward->clear();
    goWorldMap();
}

void TitleScene::pop_resumeBattleCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    playClickSound();
    popup.close();
    const TempData& saved = *user()->tempData;
    gameData->setCurrentMapIndex(saved.region);
    gameData->currentStage = saved.stage;
    gameData->currentWave = saved.wave;
    gameData->gameState = kGameStateBattle;
    leaveFor(ScreenId::Loading, kResumeFade);
}

void TitleScene::cloudSaveCallback(ember::Ref*)
{
    showCloudSavePopup();
}

void TitleScene::cloudLoadCallback(ember::Ref*)
{
    showCloudLoadPopup();
}

void TitleScene::showCloudSavePopup()
{
    openQuestion(kCloudSaveQuestion, &TitleScene::pop_closeCallback, &TitleScene::pop_cloudSaveCallback);
}

void TitleScene::showCloudLoadPopup()
{
    openQuestion(kCloudLoadQuestion, &TitleScene::pop_closeCallback, &TitleScene::pop_cloudLoadCallback);
    // A load replaces the progress on this device: said in red.
    if (PopupLayer* question = popup.get(); question && question->popLabel) {
        question->popLabel->setColor(kWarningRed);
    }
}

void TitleScene::pop_cloudSaveCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    startCloudCopyWithProgress(CloudCopyDirection::kSave);
}

void TitleScene::pop_cloudLoadCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    startCloudCopyWithProgress(CloudCopyDirection::kLoad);
}

void TitleScene::startCloudCopyWithProgress(CloudCopyDirection direction)
{
    const bool saving = direction == CloudCopyDirection::kSave;
    isBusy = true;
    playClickSound();
    popup.close();
    waitPopup.open(this, PopupLayer::createBlankPop(
                             gameData->getLocalString(saving ? kCloudSaveProgress : kCloudLoadProgress),
                             ember::Color3B::WHITE));
    // A save drops the battle in progress first; a load leaves the slot in
    // memory alone until the new file is written.
    startCloudCopy(direction);
    const ember::SEL_SCHEDULE poll = saving ? ember::schedule_selector(&TitleScene::pollCloudSave)
                                            : ember::schedule_selector(&TitleScene::pollCloudLoad);
    runAction(ember::Sequence::create(ember::DelayTime::create(kCopyDelay),
                                      ember::CallFunc::create([this, poll] { schedule(poll); })));
}

void TitleScene::pollCloudSave(float)
{
    pollCloudCopy(CloudCopyDirection::kSave, *this);
}

void TitleScene::pollCloudLoad(float)
{
    pollCloudCopy(CloudCopyDirection::kLoad, *this);
}

void TitleScene::cloudCopyDone()
{
    unschedule(ember::schedule_selector(&TitleScene::pollCloudSave));
    unschedule(ember::schedule_selector(&TitleScene::pollCloudLoad));
    // After a load the slot object is gone; the new title screen makes it
    // again from the new file.
    userData = nullptr;
    if (leaveFor(ScreenId::Title, kRebuildFade)) return;
    isBusy = false;
    waitPopup.close();
}

void TitleScene::cloudCopyFailed(std::int32_t toastTextId)
{
    unschedule(ember::schedule_selector(&TitleScene::pollCloudSave));
    unschedule(ember::schedule_selector(&TitleScene::pollCloudLoad));
    isBusy = false;
    waitPopup.close();
    // Not held: it leaves by itself.
    PopupLayer* toast = PopupLayer::createToast(gameData->getLocalString(toastTextId), kToastOrange, kToastSeconds);
    if (!toast) return;
    toast->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(toast, kPopupZOrder);
}

void TitleScene::showGameServiceView(GameServiceView view, const GameServiceSummary& summary)
{
    forgetWaitingStart();
    const bool achievements = view == GameServiceView::kAchievements;
    PopupLayer* notice = PopupLayer::createNotice(achievements ? achievementsText(summary) : leaderboardText(summary),
                                                  gameData->getLocalString(kTextButtonYes),
                                                  [this](ember::Ref* sender) { pop_closeCallback(sender); }, true);
    // A list of lines: a message box as tall as its lines, in type small
    // enough to fit them whole between the heading and the button.
    if (notice && notice->popLabel) {
        ember::Label* list = notice->popLabel;
        list->setDimensions(kServiceListWidth, 0);
        const float height = list->getContentSize().height;
        list->setScale(height > 0 ? std::min(kServiceListScale, kServiceListRoom / height) : kServiceListScale);
        list->setPositionY(155 + gameData->labelOffsetY);
    }
    if (notice && notice->popBG) {
        ember::Sprite* heading = _art.frameSprite(achievements ? "local_achieve.png" : "local_leader.png");
        heading->setName("popup.heading");
        heading->setScale(1.25f);
        const ember::Size box = notice->popBG->getContentSize();
        heading->setPosition(box.width / 2, box.height - 28.0f);
        notice->popBG->addChild(heading, 5);
    }
    popup.open(this, notice);
}
