// What the board asks of the screen around it: the clock, the wave label,
// the potion boxes, the start banner, the unit panel, the ether pickups, the
// new-macro notice, the four endings and the storing of progress. The
// battle screen implements it; a board without a screen (tests) talks to
// this silent default.
#pragma once

#include <cstdint>

#include "ember/math/Vec2.h"

class Unit;

class BattleHost
{
public:
    virtual ~BattleHost() = default;

    // Once per tick while fighting.
    virtual void updateTimeLabel() {}
    virtual void setWaveLabel(std::int32_t /*wave*/, std::int32_t /*totalWaves*/) {}
    // After a consumable was used between waves.
    virtual void refreshPotionBoxes() {}
    // At every wave advance, after the wave number was raised; its end adds
    // one to the board's readiness count.
    virtual void showBattleStartBar() {}
    // A side-1 unit's shown hit points changed.
    virtual void updateUnitInfo(Unit* /*unit*/) {}
    // Every frame for each side-1 unit.
    virtual void updateSkillCooldownBars(Unit* /*unit*/) {}
    // An ether gain of the player, already added, flies to the gauge.
    virtual void drawEtherBall(const ember::Vec2& /*boardPoint*/) {}
    virtual void showNewMacroBanner(std::int32_t /*code*/) {}
    virtual void battleEndClear() {}
    virtual void battleEndLose() {}
    virtual void battleArenaWin() {}
    virtual void battleArenaLose() {}
    virtual void saveBattleProgress() {}
};
