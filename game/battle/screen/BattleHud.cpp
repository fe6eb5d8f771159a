// The head-up display's frame updates: the shown ether following the pool,
// the collected-pack count, the situation bar, the clock and the gauge.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/ui/BattleText.h"

namespace {

constexpr float kSituationBarWidth = 352.0f;
constexpr float kSituationBarHeight = 12.0f;
constexpr float kEtherGaugeWidth = 430.0f;
constexpr float kEtherGaugeHeight = 16.0f;

// The shown ether closes in on the pool: 8 a frame while more than 8
// apart, then 1.
std::int32_t stepToward(std::int32_t shown, std::int32_t pool)
{
    const std::int32_t gap = pool - shown;
    const std::int32_t step = std::abs(gap) > 8 ? 8 : 1;
    return gap > 0 ? shown + step : shown - step;
}

// The blue part heads for the players' share of the living; within 2
// points of it, it moves by 1 around it.
std::int32_t stepSituation(std::int32_t width, std::int32_t players, std::int32_t enemies)
{
    const float target = static_cast<float>(players) / static_cast<float>(players + enemies) * kSituationBarWidth;
    const float current = static_cast<float>(width);
    const std::int32_t step = std::abs(current - target) >= 2.0f ? 2 : 1;
    return current > target ? width - step : width + step;
}

} // namespace

void BattleScene::update(float)
{
    if (!board) return;
    // Gains (the ether potion above all) may overfill the pool.
    board->playerEther = std::min(board->playerEther, maxEther);
    if (shownEther != board->playerEther) {
        shownEther = stepToward(shownEther, board->playerEther);
        updateEtherGauge();
    }

    char count[16];
    std::snprintf(count, sizeof count, "%d", gameData->itemPackCount);
    setLabelText(packCountLabel, count);

    // Frozen while a side has nobody left (no share to head for).
    const std::int32_t players = board->playerAliveCount;
    const std::int32_t enemies = board->enemyAliveCount;
    if (players < 1 || enemies < 1) return;
    situationWidth = stepSituation(situationWidth, players, enemies);
    const float width = static_cast<float>(situationWidth);
    situationBlue->setTextureRect(ember::Rect(0.0f, 0.0f, width, kSituationBarHeight));
    situationCursor->setPosition(width, 0.0f);
}

void BattleScene::updateTimeLabel()
{
    // Minutes wrap at the hour.
    const std::int32_t seconds = gameData->battleTime;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60 % 60, seconds % 60);
    setLabelText(timeLabel, text);
}

void BattleScene::updateEtherGauge()
{
    const float share = maxEther > 0 ? static_cast<float>(shownEther) / static_cast<float>(maxEther) : 0.0f;
    etherGauge->setTextureRect(ember::Rect(0.0f, 0.0f, std::trunc(share * kEtherGaugeWidth), kEtherGaugeHeight));
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", shownEther, maxEther);
    setLabelText(etherLabel, text);
}
