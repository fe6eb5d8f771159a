// The rank on the world map: its badge and points, the promotion when the
// points have passed a threshold (with the rank-up pop-up and then the
// notice of the new ether capacity), and the one-time review prompt; and
// the screen's pop-ups.
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/platform/UserDefault.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/RankTables.h"
#include "game/platform/StorePage.h"
#include "game/save/UserData.h"
#include "game/world/WorldMapScene.h"

namespace {

constexpr std::int32_t kEtherNoticeText = 30173;
constexpr std::int32_t kReviewText = 10003;
constexpr std::int32_t kReviewLaterText = 10004;
constexpr std::int32_t kReviewNowText = 10005;
// The review prompt waits until the player has reached stage 2 of region 2.
constexpr std::int32_t kReviewRegion = 2;
constexpr std::int32_t kReviewStage = 2;

} // namespace

void WorldMapScene::addRank()
{
    const float h = visibleSize.height;
    const std::int32_t storedLevel = userData->rankLevel;
    const std::int32_t level = getRankLevel(userData->rankPoints);

    // The badge shows the stored level for the rest of this visit.
    rankBadge = getRankGradeSprite(storedLevel);
    rankBadge->setAnchorPoint(ember::Vec2(0, 1));
    rankBadge->setPosition(-120, h - 32);
    rankBadge->runAction(ember::MoveTo::create(0.4f, ember::Vec2(16, h - 32)));
    addChild(rankBadge, 15);

    ember::Sprite* points = art.frameSprite("rankPoint.png");
    points->setAnchorPoint(ember::Vec2(0, 0.1f));
    points->setPosition(-130, h - 70);
    points->runAction(ember::MoveTo::create(0.4f, ember::Vec2(130, h - 70)));
    addChild(points, 15);

    if (storedLevel < level) {
        promoteRank(level);
    } else if (!ember::UserDefault::getInstance()->getBoolForKey(kSettingReviewAsked, false)
               && userData->getStageRecord(kReviewRegion, kReviewStage) != -1) {
        openQuestion(kReviewText, [this](ember::Ref* sender) { reviewCallback(sender); }, kReviewLaterText,
                     kReviewNowText);
        // Once shown it never comes again, whatever the answer.
        ember::UserDefault::getInstance()->setBoolForKey(kSettingReviewAsked, true);
    }

    userData->rankPoints = capRankPoints(userData->rankPoints);
    rankPointLabel = makeNumberLabel(getRankPointsText(userData->rankPoints));
    rankPointLabel->setAnchorPoint(ember::Vec2(0, 1));
    rankPointLabel->setScale(0.75f);
    rankPointLabel->setPosition(34, -6);
    points->addChild(rankPointLabel, 16);
}

void WorldMapScene::promoteRank(std::int32_t level)
{
    // The pop-up shows the last step, however many levels were passed.
    _rankUpPopup = popup.open(this, PopupLayer::createRankUp(level - 1, level, gameData->getLocalString(kTextButtonYes),
                                                             [this](ember::Ref* sender) { rankUpCallback(sender); }));
    setInputLocked(true);
    userData->rankLevel = level;
    gameData->playEffect("sound/se_win.mp3");
    userData->save(kSaveKindSlot);
}

void WorldMapScene::rankUpCallback(ember::Ref*)
{
    playClickSound();
    _rankUpPopup = nullptr;
    const std::string message = formatTextWithNumbers(gameData->getLocalString(kEtherNoticeText),
                                                      {userData->getMaxEther()});
    popup.open(this, PopupLayer::createNotice(message, gameData->getLocalString(kTextButtonYes),
                                              [this](ember::Ref* sender) { etherNoticeCallback(sender); }, true));
    setInputLocked(false);
}

void WorldMapScene::etherNoticeCallback(ember::Ref*)
{
    playClickSound();
    closePopup();
    setInputLocked(false);
}

void WorldMapScene::reviewCallback(ember::Ref* sender)
{
    disableSender(sender);
    playClickSound();
    closePopup();
    openStorePage();
}

void WorldMapScene::closePopCallback(ember::Ref* sender)
{
    if (popup.empty()) return;
    disableSender(sender);
    playClickSound();
    closePopup();
}

void WorldMapScene::closePopup()
{
    if (popup.get() == _rankUpPopup) _rankUpPopup = nullptr;
    popup.close();
}

void WorldMapScene::openQuestion(std::int32_t messageText, const std::function<void(ember::Ref*)>& confirm,
                                 std::int32_t leftText, std::int32_t rightText)
{
    _rankUpPopup = nullptr;
    popup.open(this, PopupLayer::createYesNo(gameData->getLocalString(messageText), gameData->getLocalString(leftText),
                                             gameData->getLocalString(rightText),
                                             [this](ember::Ref* sender) { closePopCallback(sender); }, confirm, true,
                                             true));
}
