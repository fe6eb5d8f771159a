// The banner at the start of the battle and of every later wave: the
// backdrop fades in and out while a title and a subtitle slide in from
// opposite sides; its end is one of the two signals the board waits for.
#include <cstdio>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/ArenaRecords.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"

namespace {

constexpr int kFriendlyMatch = 1;
// The banner's lines lie over its backdrop, and over the head-up display.
constexpr int kBannerLineZ = 102;
// Where the lines stand over the backdrop's centre.
constexpr float kTitleRise = 4.0f;
constexpr float kSubtitleDrop = -30.0f;

std::string format(const char* pattern, const std::string& text, int first, int second)
{
    char out[256];
    std::snprintf(out, sizeof out, pattern, text.c_str(), first, second);
    return out;
}

} // namespace

void BattleScene::showBattleStartBar()
{
    // The battle progress saves the clock from here.
    gameData->waveStartTime = gameData->battleTime;
    const float d = gameData->battleSpeed;
    art.loadSheet("ui/battleUI.plist");

    std::string title;
    if (gameData->isArenaBattle) {
        title = gameData->arenaMatchMode == kFriendlyMatch ? "Friendly Match Start" : "Ranking Match Start";
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "Wave %d Start", gameData->currentWave);
        title = text;
    }

    std::string subtitle;
    if (gameData->currentMapIndex == kEndlessRegion) {
        subtitle = getStateName(kEndlessRegion);
    } else if (!gameData->isArenaBattle) {
        subtitle = format("%s %d - %d", getStateName(gameData->currentMapIndex), gameData->currentMapIndex,
                          gameData->currentStage);
    } else {
        const ArenaPlayerInfo* opponent = gameData->arenaOpponent.get();
        subtitle = userData->nickname + " vs " + (opponent ? opponent->nickname : std::string("Enemy"));
    }

    const ember::Vec2 centre = noticeBg->getPosition();
    const float offset = gameData->labelOffsetY;
    // Each line crosses the screen: it enters, stands over the backdrop
    // while it is shown, and leaves on the far side.
    auto slideThrough = [&](ember::Node* line, float y, float enterX, float leaveX) {
        line->setPosition(centre + ember::Vec2(enterX, y));
        line->runAction(ember::Sequence::create(
            ember::DelayTime::create(0.5f * d), ember::MoveTo::create(0.2f * d, centre + ember::Vec2(0.0f, y)),
            ember::DelayTime::create(0.5f * d), ember::MoveTo::create(0.2f * d, centre + ember::Vec2(leaveX, y)),
            ember::CallFuncN::create([this](ember::Node* node) { removeNodeCallback(node); })));
        addChild(line, kBannerLineZ);
    };

    TextStyle titleStyle;
    titleStyle.fontSize = 48.0f;
    titleStyle.outline = 6;
    titleStyle.shadow = true;
    slideThrough(makeLabel(title, titleStyle), kTitleRise + offset, 1000.0f, -700.0f);

    TextStyle subtitleStyle = titleStyle;
    subtitleStyle.fontSize = 24.0f;
    subtitleStyle.outline = 4;
    slideThrough(makeLabel(subtitle, subtitleStyle), kSubtitleDrop + offset, -1000.0f, 700.0f);

    noticeBg->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.5f * d), ember::FadeTo::create(0.2f * d, 240), ember::DelayTime::create(0.5f * d),
        ember::FadeTo::create(0.2f * d, 0), ember::CallFunc::create([this] {
            if (board) ++board->readinessCount;
        })));
}

void BattleScene::removeNodeCallback(ember::Node* node)
{
    if (node && node->getParent()) node->removeFromParentAndCleanup(true);
}
