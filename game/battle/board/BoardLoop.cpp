// The board's frame: the unit timers and the state machine, and the
// schedules that drive them.
#include <algorithm>
#include <cmath>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/GameData.h"
#include "game/model/PortableMath.h"

namespace {

// How many frames a unit's slot cooldowns recover per frame of battle time:
// faster units recover faster, up to speed 14. A speed of 0 or less counts
// as 1 (the logarithm has no value there).
double slotRecoveryRate(std::int32_t speed)
{
    // The upper limit caps the rate: speed 1 gives log2(1) + 1 = 1, speed 8 gives 4, and 14 or
    // more stays at about 4.8.
    const int clamped = std::clamp(speed, 1, 14);
    return portableLog2(static_cast<double>(clamped)) + 1.0;
}

} // namespace

void BattleBoard::startSchedules()
{
    scheduleUpdate();
    // Interval 0 means every frame, so the camera pans and glides as smoothly as the board is
    // drawn.
    schedule(ember::schedule_selector(&BattleBoard::updateCamera), 0.0f);
    schedule(ember::schedule_selector(&BattleBoard::oneSecondEvent), 0.25f);
    schedule(ember::schedule_selector(&BattleBoard::resetSoundBudget), 0.2f);
}

void BattleBoard::resetSoundBudget(float)
{
    // Gives playSound its full budget again; requests past soundLimit within one interval stay
    // silent.
    soundCount = 0;
}

void BattleBoard::update(float dt)
{
    endWarmUp();
    // A range test on the state values: the states in which timers run must stay contiguous
    // between these two.
    if (state >= kBoardFighting && state <= kBoardShifted) advanceTimers(dt);
    switch (state) {
    case kBoardFighting:
        runFight();
        break;
    case kBoardWaveCleared:
        // Called again each frame until it returns false, which means nothing is left to do before
        // the next wave.
        if (!runBetweenWaves()) advanceToNextWave();
        break;
    case kBoardWalking:
        runWalk();
        break;
    case kBoardPanning:
        runPan();
        break;
    case kBoardCleared:
    case kBoardWipedOut:
    case kBoardArenaWon:
    case kBoardArenaLost:
        runEnding();
        break;
    default:
        break;
    }
    // The banner's end and the map shift each count once; both resume the
    // fight, in either order.
    if (readinessCount >= 2) {
        // Cleared before resuming, so the next wave change starts counting from zero.
        readinessCount = 0;
        resumeFighting();
    }
}

void BattleBoard::advanceTimers(float dt)
{
    const float divisor = gameData->battleSpeed;
    // A short frame still counts as one whole frame; only long ones count for more.
    const float frames = std::max(dt / kBattleFrameSeconds, 1.0f);
    // The divisor shrinks as the battle speeds up: one frame is a step of 0.5 at divisor 2 and of
    // 2 at divisor 0.5.
    const float step = frames / divisor;
    for (float& cooldown : sharedCooldowns) {
        // The last step may leave the value slightly below zero, so a finished timer is one at or
        // below 0, not one equal to 0.
        if (cooldown > 0.0f) cooldown -= step;
    }
    for (Unit* unit : units) {
        if (!unit->isValid() || !unit->alive || !unit->battle.active) continue;
        UnitBattleState& battle = unit->battle;
        if (battle.charge < 1000.0f) battle.charge += step;
        // At speed 8 and divisor 2, one frame takes 1 * 4 / 2 = 2 off each slot, while the unit's
        // other timers lose 0.5.
        const double recovery = static_cast<double>(frames) * slotRecoveryRate(unit->currentSpeed) / divisor;
        for (float& cooldown : battle.slotCooldown) {
            if (cooldown > 0.0f) cooldown = static_cast<float>(cooldown - recovery);
        }
        for (float* timer : {&battle.shieldTimer, &battle.paralysisTimer, &battle.blockTimer}) {
            if (*timer > 0.0f) *timer -= step;
        }
    }
    for (Unit* unit : units) {
        if (unit->isValid()) updateHpDisplay(unit);
    }
}

void BattleBoard::runFight()
{
    bool playerStands = false;
    bool enemyStands = false;
    std::int32_t players = 0;
    std::int32_t enemies = 0;
    // By index: decisions may add units (summons) to the list.
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* unit = units.at(i);
        if (!unit->isValid()) continue;
        UnitBattleState& battle = unit->battle;
        // Support classes don't keep a side standing: a side with only those left has lost.
        if (unit->alive && unit->classId < kFirstSupportClass) {
            if (unit->side == kSidePlayer) playerStands = true;
            if (unit->side == kSideEnemy) enemyStands = true;
        }
        updateUnitDepth(unit);
        if (unit->alive && battle.active &&
            (battle.motionState == kMotionIdle || battle.motionState == kMotionWalk)) {
            if (battle.actionPhase == kPhaseAct) {
                runUnitAction(unit);
            } else if (battle.actionPhase == kPhaseDecide) {
                decideUnitAction(unit);
            }
        }
        // Buffs that ended during a walk of the list leave it now.
        if (battle.buffWalkDepth < 1 && !unit->endedBuffs.empty()) {
            for (ember::Node* buff : unit->endedBuffs) unit->buffs.eraseObject(buff);
            unit->endedBuffs.clear();
            battle.buffWalkDepth = 0;
        }
        if (unit->alive && unit->classId <= kLastFighterClass) {
            if (unit->side == kSidePlayer) ++players;
            if (unit->side == kSideEnemy) ++enemies;
        }
    }
    // Stored only after the loop, so units deciding inside it never read a half-finished tally
    // from here.
    playerAliveCount = players;
    enemyAliveCount = enemies;

    // The player's side is tested first: if both sides fall in the same frame, the battle is lost.
    if (!playerStands) {
        stopAllUnits();
        state = gameData->isArenaBattle ? kBoardArenaLost : kBoardWipedOut;
    } else if (!enemyStands) {
        stopAllUnits();
        if (gameData->isArenaBattle) {
            state = kBoardArenaWon;
        } else if (gameData->currentWave < totalWaves) {
            // True means work remains, and update() carries it on from the wave-cleared state;
            // false advances in this same frame.
            if (runBetweenWaves()) {
                state = kBoardWaveCleared;
            } else {
                advanceToNextWave();
            }
        } else {
            state = kBoardCleared;
        }
    }
}

void BattleBoard::runWalk()
{
    bool walking = false;
    for (Unit* unit : units) {
        if (!unit->isValid() || !unit->alive || unit->side == kSideEnemy) continue;
        if (unit->battle.motionState == kMotionWalk) updateUnitDepth(unit);
        if (unit->battle.walkingToNextPiece) walking = true;
    }
    // The board itself is moving toward the next piece.
    cameraPosition = getPosition();
    if (walking) return;
    const ember::Vec2 piece = nextMapPiece ? nextMapPiece->getPosition() : ember::Vec2::ZERO;
    // updateCamera subtracts this target along with its own offsets of 300 and 100, so the goal
    // becomes half the window width minus piece.x, and half its height minus 400 minus piece.y.
    cameraTarget = ember::Vec2(piece.x - 300.0f, piece.y + 300.0f);
    cameraMoving = true;
    state = kBoardPanning;
}

void BattleBoard::runPan()
{
    // updateCamera clears the flag once it has snapped to the goal; until then the old piece and
    // the dead stay in place.
    if (cameraMoving) return;
    for (Unit* unit : deadUnits) {
        if (unit->selectShadow) removeChild(unit->selectShadow, true);
        removeChild(unit, true);
        // Safe for the iteration because the loop walks deadUnits, not the list it erases from.
        units.eraseObject(unit);
    }
    deadUnits.clear();
    shiftToNextMapPiece();
    ++readinessCount;
}

void BattleBoard::runEnding()
{
    // Kept because the state is overwritten before the switch; update() has no case for the ended
    // state, so the host hears of an ending once.
    const std::int32_t ending = state;
    // Ended first, so an ending that calls back into the board sees it.
    state = kBoardEnded;
    switch (ending) {
    case kBoardCleared:
        host().battleEndClear();
        break;
    case kBoardWipedOut:
        host().battleEndLose();
        break;
    case kBoardArenaWon:
        host().battleArenaWin();
        break;
    default:
        host().battleArenaLose();
        break;
    }
}
