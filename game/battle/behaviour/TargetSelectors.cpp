// The searches behind the macro conditions: each walks the board's unit
// list once, in list order, and returns one unit or none. Ties go to the
// unit earlier in the list, since a later one replaces the best only when
// strictly better.
#include <optional>
#include <vector>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"
#include "game/model/SkillTable.h"
#include "game/save/UserData.h"

namespace {

// Searches by distance find nothing this far or farther.
constexpr float kSearchBound = 10000.0f;
// Starting value for a search for the lowest stat. The comparison is strict, so a stat of 1000000
// or more is not found as the lowest.
constexpr double kLowestStart = 1000000.0;

// Iced, or just woken from icing: out of most searches.
bool isHeld(const Unit* unit)
{
    return unit->battle.disabledKind == 1 || unit->battle.disabledKind == 2;
}

// What most conditions may choose: alive, in sight and not held.
bool isEligible(const Unit* unit)
{
    return unit->isValid() && unit->alive && !unit->battle.hidden && !isHeld(unit);
}

// Any side number other than the unit's own counts as the other side, and validity is not looked
// at here. Callers add isEligible or their own checks.
bool isOtherSide(const Unit* unit, const Unit* other)
{
    return other->side != unit->side;
}

// The own side without the unit itself.
bool isAlly(const Unit* unit, const Unit* other)
{
    return other != unit && other->side == unit->side;
}

// Of the side a flag names: the own side without the unit, or the other.
bool isOfSide(const Unit* unit, const Unit* other, bool ownSide)
{
    return ownSide ? isAlly(unit, other) : isOtherSide(unit, other);
}

// The nearest unit that passes, strictly nearer than the bound.
template <typename Accept>
Unit* nearestWhere(const ember::Vector<Unit*>& units, const Unit* from, Accept accept)
{
    Unit* nearest = nullptr;
    float best = kSearchBound;
    const ember::Vec2 origin = from->getPosition();
    for (Unit* unit : units) {
        // The filter runs before the position is read, so a unit the caller rejects, such as an
        // invalid one, is not measured at all.
        if (!accept(unit)) continue;
        const float distance = boardDistance(origin, unit->getPosition());
        // With distances 120, 80 and 80 in list order, the second unit is kept, since the third is
        // not strictly nearer. Changing this to <= would hand ties to the later unit and change
        // which target a replayed battle picks.
        if (distance < best) {
            best = distance;
            nearest = unit;
        }
    }
    return nearest;
}

// Takes the first match in list order, however far away it is. The list is kept in order of
// arrival, so the result does not depend on where anyone stands.
template <typename Accept>
Unit* firstWhere(const ember::Vector<Unit*>& units, Accept accept)
{
    for (Unit* unit : units) {
        if (accept(unit)) return unit;
    }
    return nullptr;
}

// Gives each stat as a double so that findByStat can compare them all in one way. Speed is the
// current speed, so changes to it during the fight count.
double statOf(const Unit* unit, UnitStat stat)
{
    switch (stat) {
    case UnitStat::Hp:
        return static_cast<double>(unit->hp);
    case UnitStat::MaxHp:
        return static_cast<double>(unit->maxHp);
    case UnitStat::Attack:
        return static_cast<double>(unit->attack);
    case UnitStat::Defence:
        return static_cast<double>(unit->defence);
    case UnitStat::Magic:
        return static_cast<double>(unit->magic);
    case UnitStat::MagicDefence:
        return static_cast<double>(unit->magicDefence);
    case UnitStat::Speed:
        return static_cast<double>(unit->currentSpeed);
    case UnitStat::Range:
        return static_cast<double>(unit->range);
    }
    return 0.0;
}

// Hit points in percent of the maximum; none for a unit without a maximum.
bool hpPercentAtMost(const Unit* unit, std::int32_t percent)
{
    // Without this test a maximum of zero would be divided by below.
    if (unit->maxHp <= 0) return false;
    // The percentage is not rounded before the comparison. At a limit of 30, 45 of 150 hit points
    // give exactly 30 and pass, while 46 give about 30.7 and fail.
    return static_cast<double>(unit->hp) * 100.0 / static_cast<double>(unit->maxHp) <= percent;
}

bool isUndeadClass(std::int32_t classId)
{
    return classId == 54 || classId == 55 || classId == 56 || classId == 59;
}

// The skills whose casters the spell-watching condition singles out.
bool isWatchedCast(std::int32_t action)
{
    switch (action) {
    case 2156: case 2157: case 2158: case 2169: case 2170: case 2171:
    case 2177: case 2178: case 2179: case 2188: case 2189: case 2190:
        return true;
    default:
        return false;
    }
}

// A fallen unit that may come back: dead but still on the board, neither
// summoned nor timed.
bool isFallen(const Unit* unit)
{
    // Being hidden or held is not tested, so neither state keeps a dead unit from being found.
    return unit->isValid() && !unit->alive && !unit->battle.summoned && !unit->battle.timed;
}

} // namespace

// A unit taunts either by its special skill, which needs no running buff, or for as long as the
// taunt buff lasts.
bool BattleBoard::isTaunting(Unit* unit)
{
    return unit->specialSkill == kSpecialTaunt || hasBuff(unit, kBuffTaunt);
}

Unit* BattleBoard::findTaunter(Unit* unit)
{
    // Units above the fighter classes are not drawn by a taunt. The null result sends the caller
    // on to its ordinary search.
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return nullptr;
    return nearestWhere(units, unit, [&](Unit* other) {
        // A hidden or held taunter draws nobody. The taunt test comes last, so buffs are looked up
        // just for enemies that passed the cheaper checks.
        return isOtherSide(unit, other) && isEligible(other) && isTaunting(other);
    });
}

Unit* BattleBoard::findNearestUnit(Unit* unit, bool allies, bool tauntFirst)
{
    if (!unit || !unit->isValid()) return nullptr;
    if (!allies && tauntFirst) {
        if (Unit* taunter = findTaunter(unit)) return taunter;
    }
    return nearestWhere(units, unit,
                        [&](Unit* other) { return isOfSide(unit, other, allies) && isEligible(other); });
}

Unit* BattleBoard::findRandomUnit(Unit* unit, bool ownSide)
{
    if (!ownSide) {
        // A taunter is returned without a draw from the battle's random sequence. Moving the draw
        // ahead of this test would shift every later roll of a replay.
        if (Unit* taunter = findTaunter(unit)) return taunter;
    }
    std::vector<Unit*> candidates;
    for (Unit* other : units) {
        if (isOfSide(unit, other, ownSide) && isEligible(other)) candidates.push_back(other);
    }
    return pickRandomUnit(candidates);
}

Unit* BattleBoard::findFarthestUnit(Unit* unit, bool ownSide)
{
    if (!ownSide) {
        if (Unit* taunter = findTaunter(unit)) return taunter;
    }
    Unit* farthest = nullptr;
    // Starting from zero with a strict comparison leaves out a unit at distance zero. There is no
    // upper bound here, unlike in the nearest searches.
    float best = 0.0f;
    for (Unit* other : units) {
        if (!isOfSide(unit, other, ownSide) || !isEligible(other)) continue;
        const float distance = boardDistance(unit->getPosition(), other->getPosition());
        if (distance > best) {
            best = distance;
            farthest = other;
        }
    }
    return farthest;
}

Unit* BattleBoard::findByStat(Unit* unit, bool ownSide, UnitStat stat, bool highest)
{
    if (!ownSide) {
        if (Unit* taunter = findTaunter(unit)) return taunter;
    }
    // Ranges start at 1, so a range of 1 (melee) is never the longest.
    double best = highest ? (stat == UnitStat::Range ? 1.0 : 0.0) : kLowestStart;
    Unit* found = nullptr;
    for (Unit* other : units) {
        if (!isOfSide(unit, other, ownSide) || !isEligible(other)) continue;
        const double value = statOf(other, stat);
        // The starting value of the highest search also acts as a floor: a stat of 0 is not found
        // as the highest. Attacks of 40, 70 and 70 give the first of the two 70s.
        if (highest ? value > best : value < best) {
            best = value;
            found = other;
        }
    }
    return found;
}

Unit* BattleBoard::findUnitWithSkillType(Unit* unit, bool ownSide, std::int32_t type)
{
    if (!ownSide) {
        if (Unit* taunter = findTaunter(unit)) return taunter;
    }
    return nearestWhere(units, unit, [&](Unit* other) {
        if (!isOfSide(unit, other, ownSide) || !isEligible(other)) return false;
        for (std::int32_t action : other->macroActions) {
            // Lower action codes are not skills and must not reach skillRule, which looks up skill
            // records. Having the skill in a macro slot is enough; the unit need not be casting
            // it.
            if (action >= kFirstSkillId && skillRule(action).skillType == type) return true;
        }
        return false;
    });
}

Unit* BattleBoard::findBoss(Unit* unit)
{
    // Takes the earliest boss in the list rather than the nearest, and a taunter gets no
    // precedence.
    return firstWhere(units, [&](Unit* other) {
        return isOtherSide(unit, other) && isEligible(other) && isBossClass(other->classId);
    });
}

Unit* BattleBoard::findWoundedEnemy(Unit* unit, std::int32_t percent)
{
    // A taunter is returned whatever its hit points, so the percentage does not hold for every
    // result.
    if (Unit* taunter = findTaunter(unit)) return taunter;
    return nearestWhere(units, unit, [&](Unit* other) {
        return isOtherSide(unit, other) && isEligible(other) && hpPercentAtMost(other, percent);
    });
}

Unit* BattleBoard::findWoundedAlly(Unit* unit, std::int32_t percent)
{
    // Hidden and held allies count: a heal reaches them.
    return nearestWhere(units, unit, [&](Unit* other) {
        return isAlly(unit, other) && other->isValid() && other->alive && hpPercentAtMost(other, percent);
    });
}

Unit* BattleBoard::findHiddenEnemy(Unit* unit)
{
    return nearestWhere(units, unit, [&](Unit* other) {
        // Asks for hidden itself because isEligible would reject exactly these units. A held enemy
        // still counts.
        return isOtherSide(unit, other) && other->isValid() && other->alive && other->battle.hidden;
    });
}

Unit* BattleBoard::findUndeadEnemy(Unit* unit)
{
    // Hidden enemies are left out but held ones are not, which is why isEligible is not used.
    return firstWhere(units, [&](Unit* other) {
        return isOtherSide(unit, other) && other->isValid() && other->alive && !other->battle.hidden &&
               isUndeadClass(other->classId);
    });
}

Unit* BattleBoard::findCastingEnemy(Unit* unit)
{
    return nearestWhere(units, unit, [&](Unit* other) {
        if (!isOtherSide(unit, other) || !isEligible(other)) return false;
        const std::int32_t slot = other->battle.macroSlot;
        // The slot is checked against both ends before it indexes the macro actions, so a unit
        // with no slot in range counts as not casting.
        return slot >= 0 && slot < kMacroSlotCount && isWatchedCast(other->macroActions[slot]);
    });
}

Unit* BattleBoard::findUnbuffedUnit(Unit* unit, bool ownSide)
{
    // The own side counts the unit itself here.
    return nearestWhere(units, unit, [&](Unit* other) {
        const bool side = ownSide ? other->side == unit->side : isOtherSide(unit, other);
        return side && isEligible(other) && other->buffs.empty();
    });
}

Unit* BattleBoard::findDebuffedAlly(Unit* unit, bool debuffed)
{
    // The unit itself and hidden or held allies count: a cure reaches them.
    return nearestWhere(units, unit, [&](Unit* other) {
        // The flag chooses either search: true finds an ally with a curable debuff, false one
        // without. The cast-worthy unit may be the searcher itself, measured from its own
        // position.
        return other->side == unit->side && other->isValid() && other->alive &&
               hasCleansableDebuff(other) == debuffed;
    });
}

Unit* BattleBoard::findDebuffedEnemy(Unit* unit, bool debuffed)
{
    // As in the wounded search, a taunter wins whether or not its debuffs match the flag.
    if (Unit* taunter = findTaunter(unit)) return taunter;
    return nearestWhere(units, unit, [&](Unit* other) {
        return isOtherSide(unit, other) && isEligible(other) && hasCleansableDebuff(other) == debuffed;
    });
}

Unit* BattleBoard::findSummonedAlly(Unit* unit)
{
    return nearestWhere(units, unit, [&](Unit* other) {
        // The side is compared directly instead of through isAlly, so a summoned unit can find
        // itself.
        return other->side == unit->side && isEligible(other) && other->battle.summoned;
    });
}

Unit* BattleBoard::findFallenEnemy(Unit* unit)
{
    return nearestWhere(units, unit, [&](Unit* other) { return isOtherSide(unit, other) && isFallen(other); });
}

// Divides the board's running count of the living by the number of placements, without walking the
// unit list. The result therefore depends on those counts being up to date, and it is not capped
// at 100.
std::optional<double> BattleBoard::livingShare(bool playerSide) const
{
    std::size_t size = 0;
    std::int32_t living = 0;
    if (playerSide) {
        size = userData->currentFormationEntries().size();
        living = playerAliveCount;
    } else {
        const ArenaPlayerInfo* opponent = gameData->arenaOpponent.get();
        // An arena battle without an opponent record gets size 0, which ends in no share rather
        // than a null access.
        size = gameData->isArenaBattle ? (opponent ? opponent->formation.size() : 0) : currentWave.posList.size();
        living = enemyAliveCount;
    }
    // A side of no size has no share.
    if (size < 1) return std::nullopt;
    // Two living of five placements give 40.
    return static_cast<double>(living) * 100.0 / static_cast<double>(size);
}

Unit* BattleBoard::findFallenByShare(Unit* unit, bool ownSide, std::int32_t percent)
{
    const std::optional<double> share = livingShare(ownSide);
    if (!share) return nullptr;
    const std::int32_t living = ownSide ? playerAliveCount : enemyAliveCount;
    // A last survivor passes at any limit: 1 of 2 is 50 percent, yet it passes a limit of 30. With
    // 2 of 5 living, 40 percent is above 30 and nothing is returned. A share equal to the limit
    // passes.
    if (living != 1 && *share > percent) return nullptr;
    return ownSide ? findNearestRevivableAlly(unit) : findFallenEnemy(unit);
}

Unit* BattleBoard::findLivingByShare(Unit* unit, bool ownSide, std::int32_t percent)
{
    const std::optional<double> share = livingShare(ownSide);
    // The opposite test to findFallenByShare, with equality passing here too: at 40 percent a
    // limit of 40 goes on to the search and 41 does not.
    if (!share || *share < percent) return nullptr;
    // Leaves the taunt argument at its default, so a search of the other side still puts a taunter
    // first.
    return findNearestUnit(unit, ownSide);
}

Unit* BattleBoard::pickRandomUnit(const std::vector<Unit*>& candidates)
{
    // An empty list returns before the draw, so it uses up no random number and no index is taken
    // from it.
    if (candidates.empty()) return nullptr;
    return candidates[random.pickIndex(static_cast<int>(candidates.size()))];
}

Unit* BattleBoard::findUnitById(std::int32_t unitId) const
{
    // Finds dead units too, as long as they are still in the list.
    return firstWhere(units, [&](Unit* unit) { return unit->unitId == unitId; });
}
