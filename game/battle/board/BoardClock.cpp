// The battle clock: a tick every 30 game frames, whatever the speed, which
// counts the clock, ticks the ground objects and buffs, generates ether,
// starts regeneration and shortens the lives of timed units.
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"

void BattleBoard::oneSecondEvent(float)
{
    if (state != kBoardFighting) return;
    // The event comes every 0.25 s; at divisor 2 only every fourth call is a
    // tick, at 1 every second one, at 0.5 every one.
    const float divisor = gameData->battleSpeed;
    if ((divisor > 1.5f && tickCounter <= 2) || (divisor > 0.5f && tickCounter <= 0)) {
        ++tickCounter;
        return;
    }
    tickCounter = 0;

    ++gameData->battleTime;
    host().updateTimeLabel();

    tickGroundObjects();

    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* unit = units.at(i);
        if (!unit->isValid()) continue;
        if (unit->alive && !unit->buffs.empty()) tickBuffs(unit);
        if (unit->battle.timed) {
            countDownLife(unit);
        } else {
            generateEther(unit);
            scheduleRegeneration(unit);
        }
    }
}

void BattleBoard::generateEther(Unit* unit)
{
    if (unit->specialSkill != kSpecialEtherGeneration || !unit->alive || !unit->battle.active) return;
    std::int32_t& pool = unit->side == kSidePlayer ? playerEther : enemyEther;
    // Nothing is drawn for a pool that is full already.
    if (pool >= userData->getMaxEther() - 100) return;
    const std::int32_t gain = random.uniformInt(4, 32) + (isBossClass(unit->classId) ? 100 : 0);
    pool += gain;
    if (unit->side == kSidePlayer && gain > 0) host().drawEtherBall(unit->getPosition());
}

void BattleBoard::countDownLife(Unit* unit)
{
    --unit->lifeCounter;
    if (unit->lifeCounter > 0) return;
    unit->alive = false;
    disposeUnit(unit);
}
