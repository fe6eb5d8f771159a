// Units a skill puts on the board: shadow copies of the caster, turrets and
// battle machines, summoned monsters, the skeleton army and the fallen
// raised as undead. Each is an ordinary unit of the caster's side that
// fights by its first macro slot; the caster is its summoner.
#include <algorithm>
#include <vector>

#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/battle/skills/SpellMechanics.h"
#include "game/model/ClassTable.h"

namespace {

constexpr std::int32_t kNearestEnemy = 1102;
// A copy stands this far short of its enemy, lives this many ticks, and at
// most this many are placed at once.
constexpr float kCopyDistance = 180.0f;
constexpr std::int32_t kCopyTicks = 6;
constexpr std::size_t kMostCopies = 10;
constexpr std::uint8_t kCopyOpacity = 120;

constexpr std::int32_t kSkeleton = 54;
constexpr std::int32_t kBowSkeleton = 55;
constexpr std::int32_t kArmorSkeleton = 56;
constexpr std::int32_t kZombie = 59;
constexpr std::int32_t kRaiseSkeleton = 2136;
constexpr std::int32_t kRaiseZombie = 2137;

// Only slot 0 is written; the other macro slots stay as Unit::create left them.
void setFirstSlotToAttack(Unit* unit)
{
    unit->macroConditions[0] = kNearestEnemy;
    unit->macroActions[0] = kBasicAttack;
}

} // namespace

// The classes follow no formula (2182 gives 88 but 2183 gives 75), so each new summoning skill
// needs its own case. 0 stands for no monster, and makeSummonUnit refuses the skill on it.
std::int32_t BattleBoard::summonedClassOf(std::int32_t code)
{
    switch (code) {
    case 2138:
        return 53;
    case 2181:
        return 87;
    case 2182:
        return 88;
    case 2183:
        return 75;
    case 2184:
        return 85;
    case 2185:
        return 86;
    default:
        return 0;
    }
}

// Common path for turrets, machines, monsters, skeletons and raised undead; shadow copies are
// built separately. Returns null, with nothing placed, when the unit cannot be made. The home tile
// is passed in because makeSkeletonArmy already has it, while the other callers look it up from
// the point.
Unit* BattleBoard::placeSummonedUnit(Unit* caster, std::int32_t classId, const ember::Vec2& point,
                                     std::int32_t level, MapTile* home, bool summoned)
{
    // The id is used up even when creation fails, so ids may have gaps but are not handed out
    // twice here.
    Unit* unit = Unit::create(classId, caster->side, nextUnitId++, point, level, false);
    if (!unit) {
        ember::log("battle: the summon of class %d could not be made", classId);
        return nullptr;
    }
    unit->battle.displayedHp = unit->hp;
    setFirstSlotToAttack(unit);
    unit->battle.homeTile = home;
    unit->owner = caster;
    unit->battle.summoned = summoned;
    // The player's summons look toward larger x and y, the other side's toward smaller: at (300,
    // 200) a player unit faces (400, 300), an enemy one (200, 100).
    const float turn = caster->side == kSidePlayer ? 100.0f : -100.0f;
    unit->faceToward(point + ember::Vec2(turn, turn));
    // Side, owner, home tile and facing are set by now, so the unit joins the board complete.
    placeUnit(unit, false);
    showEffectAt(*this, 20002, unit);
    return unit;
}

// Works in two passes: first one copy is made for every living enemy, then the list is cut to the
// limit and only the remaining copies are placed. Nothing is added to the board while its units
// are being walked. Surplus copies have used up unit ids but never reach the board.
void BattleBoard::makeShadowUnits(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    const ember::Vec2 from = caster->getBoardPosition();
    std::vector<Retained<Unit>> copies;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit* enemy = units.at(i);
        if (enemy->side == caster->side || !enemy->alive) continue;
        const ember::Vec2 to = enemy->getBoardPosition();
        const float distance = boardDistance(from, to);
        // On the line through both, 180 short of the enemy: beyond the
        // caster when the two stand closer than that.
        const float t = (distance - kCopyDistance) / distance;
        // At distance 600 t is 0.7, so the point is 30% caster and 70% enemy. At 180 t is 0, the
        // caster's own place; at 90 t is -1, as far behind the caster as the enemy is in front.
        ember::Vec2 point = caster->getPosition() * (1.0f - t) + enemy->getPosition() * t;
        // The line can run off the board, above all when t is negative, so such a point moves to a
        // tile centre. This comes before creation so that the copy's position and home tile agree.
        if (!getTileAtPoint(point)) point = getNearestTileCenter(point);
        Unit* copy = Unit::create(caster->classId, caster->side, nextUnitId++, point, caster->level, false);
        if (!copy) {
            ember::log("battle: a shadow copy of unit %d could not be made", caster->unitId);
            continue;
        }
        copy->battle.displayedHp = copy->hp;
        copy->battle.timed = true;
        copy->battle.homeTile = findTileAt(point, false);
        setFirstSlotToAttack(copy);
        copy->owner = caster;
        copy->lifeCounter = kCopyTicks;
        copies.emplace_back(copy);
    }
    if (copies.size() > kMostCopies) {
        // The copies nearest their owner are kept: of 14, the farthest 4 go. This needs the owner
        // set in the first pass. Equal distances keep the order of the board's unit list, and with
        // ten copies or fewer nothing is sorted.
        std::stable_sort(copies.begin(), copies.end(), [](const Retained<Unit>& a, const Retained<Unit>& b) {
            return a->getDistanceToOwner() < b->getDistanceToOwner();
        });
        copies.resize(kMostCopies);
    }
    for (const Retained<Unit>& held : copies) {
        Unit* copy = held.get();
        copy->faceToward(copy->getPosition() + copy->battle.approachPoint);
        if (copy->sprite) copy->sprite->setOpacity(kCopyOpacity);
        placeUnit(copy, false);
        showEffectAt(*this, 20002, copy);
    }
}

void BattleBoard::makeTurret(Unit* caster)
{
    if (!isStandingFighter(caster)) return;
    playSound("sound/se_mechanical.wav");
    const ember::Vec2 point = caster->battle.approachPoint;
    // A turret is known by its class, not as a summon.
    if (placeSummonedUnit(caster, kTurretClassId, point, caster->getLevel(), findTileAt(point, false),
                          false)) {
        // Counted only when a turret was really placed.
        ++turretCount;
    }
}

// Placed like a turret, but marked as a summon and left out of the turret count.
void BattleBoard::makeBattleMachine(Unit* caster)
{
    if (!isStandingFighter(caster)) return;
    playSound("sound/se_mechanical.wav");
    const ember::Vec2 point = caster->battle.approachPoint;
    placeSummonedUnit(caster, kBattleMachineClass, point, caster->getLevel(), findTileAt(point, false), true);
}

void BattleBoard::makeSummonUnit(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    const std::int32_t classId = summonedClassOf(code);
    if (classId == 0) {
        ember::log("battle: skill %d summons no monster", code);
        return;
    }
    const ember::Vec2 point = caster->battle.approachPoint;
    placeSummonedUnit(caster, classId, point, caster->getLevel(), findTileAt(point, false), true);
}

void BattleBoard::makeSkeletonArmy(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    for (int i = 0; i < 12; ++i) {
        // Fills a fixed block of 3 by 4 tiles, first index 9 to 11 and second 4 to 7, wherever the
        // caster stands: i = 6 gives tile (10, 6). A missing tile is skipped, so the army can be
        // smaller than twelve.
        MapTile* tile = findTile(i / 4 + 9, i % 4 + 4);
        if (!tile) continue;
        const int pick = random.uniformInt(0, 4);
        // 0 gives a bow skeleton, 1 an armoured one, and any other pick the plain kind.
        const std::int32_t classId = pick == 0 ? kBowSkeleton : pick == 1 ? kArmorSkeleton : kSkeleton;
        // Tile centres are relative to the board's origin, which has to be added to get a unit
        // position.
        placeSummonedUnit(caster, classId, tile->centre + boardOrigin, caster->getLevel(), tile, true);
    }
}

// The body is the caster's current target and may come from either side; the undead joins the
// caster's side but takes the level of the body, not of the caster.
void BattleBoard::raiseDeadUnit(Unit* caster, std::int32_t code)
{
    if (state != kBoardFighting || !isEligibleCaster(caster)) return;
    Unit* fallen = caster->battle.target;
    // Only a body still lying on the board rises.
    if (!isFighter(fallen) || fallen->alive || fallen->lifeCounter <= 0) return;
    const std::int32_t classId = code == kRaiseZombie ? kZombie : code == kRaiseSkeleton ? kSkeleton : 0;
    if (classId == 0) {
        ember::log("battle: skill %d raises no undead", code);
        return;
    }
    // The undead rises where the body lay.
    const ember::Vec2 point = fallen->getPosition();
    placeSummonedUnit(caster, classId, point, fallen->getLevel(), findTileAt(point, false), true);
    // The body goes last, since its position and level are needed to place the undead.
    disposeUnit(fallen);
}
