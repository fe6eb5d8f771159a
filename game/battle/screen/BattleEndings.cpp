// The four endings of a battle (stage cleared, party wiped out, arena won,
// arena lost), the arena points after a ranking match, the "next" notice
// that opens the way out, and the storing of the battle's progress.
#include <cstdio>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/ui/UiInspector.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/ArenaMatchReport.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Stages.h"
#include "game/save/UserData.h"
#include "game/ui/BattlePausePanel.h"
#include "game/ui/BattleText.h"

namespace {

// From this stage on the last region's dragon has fallen.
constexpr int kMeteorDragonStage = 84;
constexpr const char* kPointFont = "fonts/Trebuchet MS Bold Italic.ttf";
// The arena points bar: the figures' centres (before, change, after).
constexpr float kBeforeX = 132.0f;
constexpr float kChangeX = 275.0f;
constexpr float kAfterX = 407.0f;
constexpr float kFigureY = 40.0f;

// Every unit of the formation stands on the board alive (an empty
// formation counts as all alive).
bool wholeFormationAlive(const BattleBoard& board, const std::vector<FormationEntry>& formation)
{
    for (const FormationEntry& place : formation) {
        const Unit* found = nullptr;
        for (const Unit* unit : board.units) {
            if (unit->unitId == place.unitId) {
                found = unit;
                break;
            }
        }
        if (!found || !found->alive) return false;
    }
    return true;
}

// The endings' pictures: the battle's own, and the banners, whose words
// come in the player's language.
void loadEndingSheets(BoardArt& art, const GameData& gameData)
{
    art.loadSheet("ui/battleUI.plist");
    art.loadSheet(gameData.captionSheet());
}

// A step of an ending lasts its time at the battle's speed, as the
// divisor stands when the step starts.
float atSpeed(const GameData& gameData, float seconds)
{
    return seconds * gameData.battleSpeed;
}

std::string number(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

void BattleScene::hideBattleHud()
{
    const float slide = atSpeed(*gameData, 0.2f);
    if (potionMenu) {
        for (ember::Node* child : potionMenu->getChildren()) {
            child->runAction(ember::MoveBy::create(slide, ember::Vec2(0.0f, -400.0f)));
            if (auto* box = dynamic_cast<ember::MenuItem*>(child)) box->setEnabled(false);
        }
    }
    // The settings panel's ways out would store the ended battle as one to
    // fight on: it closes, with any question on it, and stays shut. The
    // ending's own way out is a tap once the "next" notice shows; the pause
    // and the speed button still work.
    optionLayer->closeForBattleEnd();
    const ember::Vec2 away(visibleSize.width / 2 - 174.0f, -200.0f);
    for (ember::Sprite* bar : {situationBlue, situationRed}) {
        bar->stopAllActions();
        bar->runAction(ember::MoveTo::create(slide, away));
    }
    situationCursor->setOpacity(0);
}

void BattleScene::showEndNotice(const std::string& frame, std::function<void()> then)
{
    ember::Sprite* notice = art.frameSprite(frame);
    notice->setOpacity(0);
    notice->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(notice, 1000);
    notice->runAction(ember::Sequence::create(ember::DelayTime::create(atSpeed(*gameData, 0.5f)),
                                              ember::FadeIn::create(atSpeed(*gameData, 0.1f)),
                                              ember::CallFunc::create(std::move(then))));
}

void BattleScene::endStage(bool cleared, const std::string& noticeFrame, std::function<void()> afterNextNotice)
{
    loadEndingSheets(art, *gameData);
    if (gameData->isEndViberator) vibrate();
    hideBattleHud();
    gameData->gameState = kGameStateWorldMap;
    gameData->stageCleared = cleared;
    // The packs still lying on the board count as collected.
    gameData->itemPackCount += static_cast<std::int32_t>(board->itemPacks.size());
    board->clearItemPackList();
    recordStageEnd(cleared);
    showEndNotice(noticeFrame, [this, then = std::move(afterNextNotice)] {
        showNextNotice();
        if (then) then();
    });
}

void BattleScene::recordStageEnd(bool cleared)
{
    // Written once as the banner starts, before anything of the result
    // shows: a game closed from here on shows this result on its next start
    // instead of fighting the last wave again. A clear keeps the board's
    // tallies (ether and coins, for the gold) and its survivors in the same
    // write; a wipe-out keeps those of the last wave's start.
    if (cleared && board) {
        userData->recordBattleEnd(board->playerEther, board->battleGold, board->makeBattleProgress());
    } else {
        userData->recordBattleEnd();
    }
}

void BattleScene::battleEndClear()
{
    endStage(true, "notice_clear.png", [this] { playEffect("sound/se_dungeonClear.wav"); });
    if (getStageIndex(gameData->currentMapIndex, gameData->currentStage) >= kMeteorDragonStage) {
        gameServices().unlockAchievement("destroyMeteorDragon");
    }
    if (wholeFormationAlive(*board, userData->currentFormationEntries())) {
        gameServices().unlockAchievement("allAliveClear");
    }
}

void BattleScene::battleEndLose()
{
    endStage(false, "notice_wipeOut.png", nullptr);
    playEffect("sound/se_defeat.mp3");
}

void BattleScene::battleArenaWin()
{
    endArenaBattle(true);
}

void BattleScene::battleArenaLose()
{
    endArenaBattle(false);
}

void BattleScene::endArenaBattle(bool won)
{
    loadEndingSheets(art, *gameData);
    // The settings panel goes first, before the report and the notice.
    optionLayer->closeForBattleEnd();
    // A ranking match waits for the server's count before the way out
    // opens (the points show first); one not reported opens it at once.
    const bool reported = gameData->arenaMatchMode == kArenaRankingMatch && reportArenaMatchEnd(won);
    playEffect(won ? "sound/voice_Win.wav" : "sound/voice_Lose.wav");
    hideBattleHud();
    gameData->gameState = kGameStateArena;
    showEndNotice(won ? "notice_win.png" : "notice_lose.png", [this, reported, won] {
        if (!reported) showNextNotice();
        gameData->battleTime = 0;
        if (won) playEffect("sound/se_dungeonClear.wav");
    });
}

void BattleScene::showBattleArenaPoint()
{
    const ArenaStanding& standing = userData->arenaStanding;
    ember::Sprite* panel = art.frameSprite("arenaPointBG.png");
    panel->setPosition(visibleSize.width / 2, visibleSize.height / 2 - 135.0f);
    panel->setOpacity(0);
    addChild(panel, 1001);
    auto seconds = [this](float at) { return atSpeed(*gameData, at); };
    panel->runAction(ember::Sequence::create(ember::DelayTime::create(seconds(1.0f)),
                                             ember::FadeIn::create(seconds(0.5f)),
                                             ember::DelayTime::create(seconds(4.0f)),
                                             ember::CallFunc::create([this] { showNextNotice(); })));

    TextStyle style;
    style.fontSize = 32.0f;
    style.outline = 2;
    style.shadow = true;
    auto addPoints = [&](const std::string& name, const std::string& text, float x) {
        ember::Node* label = art.label(text, kPointFont, style);
        label->setName(name);
        label->setOpacity(0);
        label->setPosition(x, kFigureY);
        panel->addChild(label, 2);
        return label;
    };
    auto sound = [this](const char* path) { return ember::CallFunc::create([this, path] { playEffect(path); }); };

    ember::Node* before = addPoints("battle.points.before", number(standing.pointsBeforeLastBattle), kBeforeX);
    before->runAction(ember::Sequence::create(ember::DelayTime::create(seconds(2.0f)), sound("sound/se_select.wav"),
                                              ember::FadeIn::create(seconds(0.5f))));

    // "+ " before a gain only; nothing gained or a loss shows as it stands.
    const std::string gainText = (standing.gainedPoints > 0 ? "+ " : "") + number(standing.gainedPoints);
    ember::Node* gain = addPoints("battle.points.change", gainText, kChangeX);
    gain->setColor(ember::Color3B(3, 211, 255));
    // The change shows for 2 s and goes, leaving before and after.
    gain->runAction(ember::Sequence::create(ember::DelayTime::create(seconds(3.0f)), sound("sound/se_ring.wav"),
                                            ember::FadeIn::create(seconds(0.5f)),
                                            ember::DelayTime::create(seconds(2.0f)),
                                            ember::FadeOut::create(seconds(0.5f))));

    ember::Node* after = addPoints("battle.points.after", number(standing.points), kAfterX);
    after->runAction(ember::Sequence::create(ember::DelayTime::create(seconds(4.0f)), sound("sound/se_select.wav"),
                                             ember::FadeIn::create(seconds(0.5f))));
}

void BattleScene::onBattleEndUnanswered()
{
    // Waiting on would leave the player on this screen for good: the
    // settings panel no longer opens once the battle has ended.
    if (!canLeave) showNextNotice();
}

void BattleScene::showNextNotice()
{
    ember::Sprite* next = art.frameSprite("notice_next.png");
    next->setPosition(visibleSize.width / 2, 100.0f);
    next->setOpacity(0);
    const float blink = atSpeed(*gameData, 0.5f);
    next->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(blink, 255), ember::FadeTo::create(blink, 0))));
    addChild(next, 1001);
    // A tap anywhere leaves; the notice is where the screen inspector
    // points a scripted player.
    next->setName("battle.next");
    ember::ui::inspector::markTapTarget(next);
    canLeave = true;
}

bool BattleScene::hasReachedEnding() const
{
    return board && board->state > kBoardShifted;
}

void BattleScene::saveBattleProgress()
{
    if (!board) return;
    userData->saveBattleProgress(board->playerEther, board->battleGold, board->makeBattleProgress());
}
