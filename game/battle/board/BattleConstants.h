// The battle's numbers that more than one file reads: board states, unit
// states, class groups, grid size and the board's two distances.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ember/math/Vec2.h"

// Board states.
inline constexpr std::int32_t kBoardSetUp = 0;
inline constexpr std::int32_t kBoardFighting = 1;
inline constexpr std::int32_t kBoardWaveCleared = 2;
inline constexpr std::int32_t kBoardWalking = 3;
inline constexpr std::int32_t kBoardPanning = 4;
inline constexpr std::int32_t kBoardShifted = 5;
inline constexpr std::int32_t kBoardCleared = 6;
inline constexpr std::int32_t kBoardWipedOut = 7;
inline constexpr std::int32_t kBoardArenaWon = 8;
inline constexpr std::int32_t kBoardArenaLost = 9;
inline constexpr std::int32_t kBoardEnded = 10;

// Action phases of a unit: what the loop does with it.
inline constexpr std::int32_t kPhaseDecide = 1;
inline constexpr std::int32_t kPhaseAct = 2;
inline constexpr std::int32_t kPhaseBusy = 3;

// Motion states of a unit.
inline constexpr std::int32_t kMotionIdle = 0;
inline constexpr std::int32_t kMotionWalk = 1;
inline constexpr std::int32_t kMotionAttack = 2;
inline constexpr std::int32_t kMotionDying = 3;
inline constexpr std::int32_t kMotionHit = 4;
inline constexpr std::int32_t kMotionCast = 8;

// How a unit comes onto the board.
inline constexpr std::int32_t kSpawnFormation = 1;
inline constexpr std::int32_t kSpawnWaveEnemy = 2;
inline constexpr std::int32_t kSpawnSavedSummon = 4;
inline constexpr std::int32_t kSpawnArenaOpponent = 5;

inline constexpr std::int32_t kFirstBoardUnitId = 50001;

// Class groups. Units above kLastFighterClass are board objects that take
// no part in fights; from kFirstSupportClass up (turrets, machines) a unit
// does not keep its side in the fight on its own.
inline constexpr std::int32_t kLastPlayerClass = 25;
inline constexpr std::int32_t kFirstSupportClass = 98;
inline constexpr std::int32_t kBattleMachineClass = 101;
inline constexpr std::int32_t kCastleMachineClass = 102;
inline constexpr std::int32_t kLastFighterClass = 600;

inline constexpr bool isBossClass(std::int32_t classId)
{
    return classId >= 89 && classId <= 96;
}

// Special skills the board itself reads.
inline constexpr std::int32_t kSpecialRegeneration = 3;
inline constexpr std::int32_t kSpecialEtherGeneration = 8;
// Special skills the combat rules read.
inline constexpr std::int32_t kSpecialCounter = 1;
inline constexpr std::int32_t kSpecialMagicBlock = 2;
inline constexpr std::int32_t kSpecialHealedByFire = 6;
inline constexpr std::int32_t kSpecialPiercing = 7;
inline constexpr std::int32_t kSpecialTaunt = 10;
inline constexpr std::int32_t kSpecialDoubleKillEther = 13;
inline constexpr std::int32_t kSpecialStrongHeals = 14;
inline constexpr std::int32_t kSpecialLongBuffs = 15;
inline constexpr std::int32_t kSpecialLuckyFinds = 16;
inline constexpr std::int32_t kSpecialSelfDestruct = 20;

// Action codes the combat rules read: the plain attack, and the skills of
// the skill table (kFirstSkillId to kLastSkillId, SkillTable.h).
inline constexpr std::int32_t kBasicAttack = 2001;
// The plain actions besides the attack: back to the home tile, up to the
// target, and the link that makes the next slot depend on its condition.
inline constexpr std::int32_t kGoHome = 2002;
inline constexpr std::int32_t kApproach = 2003;
inline constexpr std::int32_t kLink = 2004;
// The gravity skill: it pierces every defence and always stuns.
inline constexpr std::int32_t kGravitySkill = 2190;

// The grid: 24 columns by 12 rows, of which the first 12 columns are the
// playing field and the rest the next map piece.
inline constexpr int kGridColumns = 24;
inline constexpr int kGridRows = 12;
inline constexpr int kPlayableColumns = 12;

// One wave change walks the units and shifts the map by 12 columns.
inline constexpr float kPieceShiftX = 720.0f;
inline constexpr float kPieceShiftY = 360.0f;
// The map's copies lie this far right and up of each other (the ground art
// repeats by the same step).
inline constexpr float kMapPieceStepX = 718.0f;
inline constexpr float kMapPieceStepY = 358.0f;
// The board's node name, for the tools that look at the screen.
inline constexpr const char* kBoardNodeName = "battle.board";
// After a drag the camera springs back until the window lies within a
// board area this large, from the board's origin.
inline constexpr float kCameraBoundsWidth = 1800.0f;
inline constexpr float kCameraBoundsHeight = 1200.0f;
// The ground under everything else on the board: the map pieces at -500
// to -502, what lies around them below.
inline constexpr int kGroundBeyondZ = -600;

// A range in tiles counts this many px; a unit this near its goal has
// arrived.
inline constexpr float kTileReach = 90.0f;
inline constexpr float kArrivedDistance = 90.0f;

// Frame delay of the units' own animations at normal speed.
inline constexpr float kUnitFrameDelay = 0.032f;

// Battle time: the frame length the timers count in.
inline constexpr float kBattleFrameSeconds = 0.0166f;

// At most this many optional particles live on the board.
inline constexpr std::int32_t kParticleBudget = 10;

// The distance of the board, whose vertical axis counts double; never below
// 1.
inline float boardDistance(const ember::Vec2& a, const ember::Vec2& b)
{
    const float dx = a.x - b.x;
    const float dy = 2.0f * (a.y - b.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    return d < 1.0f ? 1.0f : d;
}

// The plain distance, for the area radii that say so.
inline float plainDistance(const ember::Vec2& a, const ember::Vec2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}
