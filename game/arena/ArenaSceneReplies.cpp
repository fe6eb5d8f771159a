// The arena screen's answers to the ranking server: registration through
// the nickname pop-up, the standing and the away notice, the lists, the
// other player's details, the opponent of a ranking match, and the notices
// that leave the arena. Also the pop-ups' own buttons.
#include "ember/2d/menu/MenuItem.h"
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
#include "game/model/TextFormat.h"
#include "game/platform/LocaleCountry.h"
#include "game/save/UserData.h"

namespace {

constexpr std::int32_t kTextServerClosed = 21352;
constexpr std::int32_t kTextNicknameTaken = 21348;
constexpr std::int32_t kTextRegistrationFailed = 21354;
constexpr std::int32_t kTextWelcome = 21351;
constexpr std::int32_t kTextAwayResults = 21353;
constexpr std::int32_t kTextMatchCannotStart = 21355;
// The server not answering: the standing last received shown, or none; a
// list's page, or another player's details, not loaded.
constexpr std::int32_t kTextLastStandingShown = 21380;
constexpr std::int32_t kTextNoStanding = 21381;
constexpr std::int32_t kTextListNotLoaded = 21382;
constexpr std::int32_t kTextPlayerNotLoaded = 21384;
// Half a row of the full ranking (its picture 66 high under its top).
constexpr float kRankRowHalfHeight = 33.0f;
// A figure the device does not know.
constexpr const char* kUnknownFigure = "-";
// The nickname pop-up comes back after the toast of a refusal.
constexpr float kRegistrationRetryDelay = 2.0f;
constexpr float kToastSeconds = 1.0f;
constexpr int kToastZOrder = 2000;
const ember::Color3B kToastColor(107, 218, 255);

} // namespace

void ArenaScene::openPopup(PopupLayer* opened)
{
    popup.open(this, opened);
}

bool ArenaScene::closePressedPopup(ember::Ref* sender)
{
    if (popup.empty()) return false;
    if (auto* button = dynamic_cast<ember::MenuItem*>(sender)) button->setEnabled(false);
    playClickSound();
    popup.close();
    return true;
}

void ArenaScene::closePopupCallback(ember::Ref* sender)
{
    closePressedPopup(sender);
}

void ArenaScene::showToast(std::int32_t textId)
{
    PopupLayer* toast = PopupLayer::createToast(gameData->getLocalString(textId), kToastColor, kToastSeconds);
    if (!toast) return;
    toast->setPosition(visibleSize.width / 2.0f, visibleSize.height / 2.0f);
    addChild(toast, kToastZOrder);
}

void ArenaScene::showServerClosed()
{
    showErrorAndLeave(kTextServerClosed);
}

void ArenaScene::showErrorAndLeave(std::int32_t textId)
{
    popup.close();
    openPopup(PopupLayer::createNotice(gameData->getLocalString(textId), gameData->getLocalString(kTextButtonYes),
                                       [this](ember::Ref* sender) { leaveArenaCallback(sender); }, true));
}

void ArenaScene::leaveArenaCallback(ember::Ref* sender)
{
    if (!closePressedPopup(sender)) return;
    worldCallback(sender);
}

// Registration ------------------------------------------------------------------

void ArenaScene::startRegistration()
{
    userData->nation = currentCountryCode();
    showRegistrationPopup(0.0f);
    setFlagSprite(flagSprite, userData->nation);
}

void ArenaScene::showRegistrationPopup(float delay, const std::string& typed)
{
    popup.close();
    PopupLayer* entry =
        PopupLayer::createNicknamePop(typed, [this](ember::Ref* sender) { leaveArenaCallback(sender); },
                                      [this](ember::Ref* sender) { nicknameOkCallback(sender); }, delay);
    // What the box shows is what OK sends.
    if (entry) entry->editText = typed;
    openPopup(entry);
}

void ArenaScene::nicknameOkCallback(ember::Ref* sender)
{
    PopupLayer* entry = popup.get();
    if (!entry) return;
    const std::string typed = entry->editText;
    if (typed.empty()) {
        leaveArenaCallback(sender);
        return;
    }
    _sentNickname = typed;
    const bool sent = requestArenaAccount(typed);
    closePressedPopup(sender);
    // Nothing went out (nothing of the text is a nickname): ask again rather
    // than wait for a reply that cannot come.
    if (!sent) onAccountCreateFailed();
}

void ArenaScene::onNicknameTaken()
{
    popup.close();
    showToast(kTextNicknameTaken);
    showRegistrationPopup(kRegistrationRetryDelay, _sentNickname);
}

void ArenaScene::onAccountCreateFailed()
{
    popup.close();
    showToast(kTextRegistrationFailed);
    showRegistrationPopup(kRegistrationRetryDelay, _sentNickname);
}

void ArenaScene::onAccountCreated()
{
    popup.close();
    openPopup(PopupLayer::createArenaNoti(formatText(gameData->getLocalString(kTextWelcome), {TextValue(userData->nickname)}),
                                          gameData->getLocalString(kTextButtonYes),
                                          [this](ember::Ref* sender) { closePopupCallback(sender); }));
    setLabelText(nicknameLabel, userData->nickname);
}

// Standing ---------------------------------------------------------------------

void ArenaScene::showIdentity()
{
    setLabelText(nicknameLabel, userData->nickname);
    setFlagSprite(flagSprite, userData->nation);
}

void ArenaScene::showStanding(const ArenaStandingView& standing)
{
    setLabelText(nicknameLabel, standing.nickname);
    showArenaRank(rankLabel, standing.ranking);
    setLabelText(rankPercentLabel,
                 standing.rankPercent > 0 ? "(" + std::to_string(standing.rankPercent) + "%)" : std::string());
    setLabelText(winLabel, std::to_string(standing.win));
    setLabelText(defeatLabel, std::to_string(standing.defeat));
    setLabelText(pointLabel, std::to_string(standing.point));
    if (standing.awayBattleCount < 1) return;
    popup.close();
    openPopup(PopupLayer::createArenaNoti(
        formatText(gameData->getLocalString(kTextAwayResults),
                   {TextValue(std::int64_t{standing.awayBattleCount}), TextValue(std::int64_t{standing.awayWin}),
                    TextValue(std::int64_t{standing.awayDefeat}), TextValue(std::int64_t{standing.awayGainPoint})}),
        gameData->getLocalString(kTextButtonYes), [this](ember::Ref* sender) { closePopupCallback(sender); }));
}

void ArenaScene::commentOkCallback(ember::Ref* sender)
{
    PopupLayer* entry = popup.get();
    if (!entry) return;
    const std::string typed = entry->editText;
    closePressedPopup(sender);
    // Cut, kept (an empty text keeps the old comment), uploaded and saved.
    const bool saved = changeArenaComment(typed);
    setLabelText(commentLabel, userData->arenaComment);
    if (!saved) showSaveFailure(this, visibleSize);
}

// Lists and details ----------------------------------------------------------------

void ArenaScene::showBestList()
{
    rankView->showBestList();
}

void ArenaScene::appendRankRows()
{
    if (rankDetailLayer) rankDetailLayer->appendRankRows();
}

void ArenaScene::showLoadingLabel()
{
    loadingLabel->setPosition(visibleSize.width / 2.0f, 20.0f);
}

void ArenaScene::hideLoadingLabel()
{
    loadingLabel->setPosition(visibleSize.width / 2.0f, -100.0f);
}

void ArenaScene::showHistory()
{
    if (historyLayer) historyLayer->showHistory();
}

void ArenaScene::showPlayerInfo()
{
    if (rankerInfoLayer) rankerInfoLayer->showPlayerInfo();
}

// The ranking match --------------------------------------------------------------

void ArenaScene::onOpponentReady()
{
    if (loadingLayer && !loadingLayer->started) {
        loadingLayer->reloadImageAndStart();
        // The match spent an entry: the button shows one flame fewer.
        redrawArenaEnterCount();
        return;
    }
    onBattleStartFailed();
}

void ArenaScene::onBattleStartFailed()
{
    popup.close();
    openPopup(PopupLayer::createNotice(gameData->getLocalString(kTextMatchCannotStart),
                                       gameData->getLocalString(kTextButtonYes),
                                       [this](ember::Ref* sender) { battleStartFailedCallback(sender); }, true));
}

void ArenaScene::battleStartFailedCallback(ember::Ref* sender)
{
    if (!closePressedPopup(sender)) return;
    // Only a battle loading that waits for this opponent goes back; a
    // versus screen already counting down goes on.
    if (mode != kArenaBattleLoading || (loadingLayer && loadingLayer->started)) return;
    leaveBattleLoading();
}

// The server not answering -----------------------------------------------------------

void ArenaScene::showServerUnanswered()
{
    const ArenaStanding& standing = userData->arenaStanding;
    if (standing.received) {
        // The standing this run last received, without its away notice
        // (shown when it came).
        ArenaStandingView view = makeArenaStandingView(userData->nickname, standing);
        view.awayBattleCount = 0;
        showStanding(view);
    } else {
        // Nothing received: no figure stands for an answer.
        for (ember::Node* label : {rankLabel, winLabel, defeatLabel, pointLabel}) setLabelText(label, kUnknownFigure);
        setLabelText(rankPercentLabel, "");
    }
    // In the best list's place, which stays empty.
    const float listWidth = bestListWidth();
    const float x = listWidth > 0.0f ? listWidth / 2.0f : visibleSize.width / 4.0f;
    rankView->showNotice(gameData->getLocalString(standing.received ? kTextLastStandingShown : kTextNoStanding),
                         ember::Vec2(x, visibleSize.height / 2.0f));
}

void ArenaScene::showRankPageUnanswered()
{
    hideLoadingLabel();
    if (!rankDetailLayer) return;
    // Where the page's first row would have stood.
    const ember::Vec2 next = RankDetailLayer::rowPosition(rankDetailLayer->rowsDrawn, visibleSize);
    rankDetailLayer->showNotice(gameData->getLocalString(kTextListNotLoaded),
                                ember::Vec2(next.x, next.y - kRankRowHalfHeight));
}

void ArenaScene::showHistoryUnanswered()
{
    if (!historyLayer) return;
    historyLayer->showNotice(gameData->getLocalString(kTextListNotLoaded),
                             ember::Vec2(visibleSize.width / 2.0f - historyLayer->getPositionX(),
                                         visibleSize.height / 2.0f));
}

void ArenaScene::showPlayerInfoUnanswered()
{
    if (rankerInfoLayer) rankerInfoLayer->showUnanswered(gameData->getLocalString(kTextPlayerNotLoaded));
}
