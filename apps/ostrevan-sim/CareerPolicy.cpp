/*
 * Sets which class a unit is hired in, fights in and puts its next level into, and grows whole
 * parties by those rules. levelTargets lists the classes worth a level, cheapestLevel prices them
 * on a live unit, and growParty repeats the cheapest level until the party is strong enough.
 * Ladders are read from the strongest class down to the one a unit starts in.
 */
#include "CareerPolicy.h"

#include <algorithm>
#include <map>

#include "ExpectedParty.h"
#include "ember/math/Vec2.h"
#include "game/model/ClassUnlock.h"
#include "game/model/Unit.h"

namespace {

// The strongest class of the ladder the unit has opened, or the ladder's end.
std::vector<std::int32_t>::const_iterator strongestOpen(ClassLevelSpan levels, const std::vector<std::int32_t>& ladder)
{
    return std::find_if(ladder.begin(), ladder.end(), [&](std::int32_t c) { return levels[c - 1] >= 1; });
}

} // namespace

std::int32_t hireClass(int place)
{
    return roleLadder(place).back() == 2 ? 2 : 1;
}

std::int32_t wantedClass(ClassLevelSpan levels, int place)
{
    const std::vector<std::int32_t>& ladder = roleLadder(place);
    const auto open = strongestOpen(levels, ladder);
    // With no class of the ladder open, falls back to its last one, so the result is always on the
    // ladder.
    return open != ladder.end() ? *open : ladder.back();
}

std::vector<std::int32_t> levelTargets(ClassLevelSpan levels, int place, std::int32_t fightClass)
{
    // The fighting class goes first, so it wins a tie on price in cheapestLevel.
    std::vector<std::int32_t> targets = {fightClass};
    const std::vector<std::int32_t>& ladder = roleLadder(place);
    const auto open = strongestOpen(levels, ladder);
    // At the top there is no next class, and stepping back from begin() would be invalid.
    if (open == ladder.begin() || open == ladder.end()) return targets;
    const std::int32_t next = *(open - 1);
    for (const auto& [c, level] : careerPath(next)) {
        const std::int32_t has = levels[c - 1];
        // If the path asks for level 10 in a class, a unit at 4 trains it, while one at 10 is done
        // and one at 0 has not opened it.
        if (c != next && c != fightClass && has >= 1 && has < level) targets.push_back(c);
    }
    return targets;
}

LevelOffer cheapestLevel(Unit& unit, int place, std::int32_t fightClass)
{
    LevelOffer best;
    if (unit.level >= kMaxUnitLevel) return best;
    const std::int32_t current = unit.classId;
    for (const std::int32_t c : levelTargets(unit.classLevels, place, fightClass)) {
        // The level price is the game's for the class at its class level.
        unit.classId = c;
        // unit.cost is read below and has to belong to the class just set.
        unit.updateStatus();
        const double change
            = c == current ? 0.0 : static_cast<double>(getClassChangePrice(c, unit.classLevels[c - 1]));
        const double price = static_cast<double>(unit.cost) + change;
        if (best.classId == 0 || price < best.price) best = {c, price};
    }
    unit.classId = current;
    return best;
}

std::int32_t partyLevelOf(std::vector<std::int32_t> unitLevels)
{
    // Reverse iterators sort the highest first. Levels 20, 18, 15, 12 and 3 give 65 / 4 = 16,
    // rounded down; an empty party gives 0.
    std::sort(unitLevels.rbegin(), unitLevels.rend());
    const std::size_t count = std::min<std::size_t>(unitLevels.size(), 4);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += unitLevels[i];
    return count ? static_cast<std::int32_t>(sum / static_cast<std::int64_t>(count)) : 0;
}

std::vector<GrownUnit> growParty(int count, std::int32_t partyLevel)
{
    // The sweep asks for the same parties at every seed.
    static std::map<std::pair<int, std::int32_t>, std::vector<GrownUnit>> grown;
    const auto key = std::make_pair(count, partyLevel);
    if (const auto found = grown.find(key); found != grown.end()) return found->second;

    std::vector<Unit*> units;
    std::vector<LevelOffer> offers;
    std::vector<std::int32_t> levels;
    for (int place = 0; place < count; ++place) {
        Unit* unit = Unit::create(hireClass(place), kSidePlayer, 0, ember::Vec2::ZERO, 1, true);
        // Returns before anything is stored in the map, so a later call tries again.
        if (!unit) return {};
        std::fill(std::begin(unit->classLevels), std::end(unit->classLevels), 0);
        for (const std::int32_t open : {1, 2}) unit->classLevels[open - 1] = 1;
        units.push_back(unit);
        offers.push_back(cheapestLevel(*unit, place, unit->classId));
        levels.push_back(1);
    }
    // No offer (class 0) sorts last.
    const auto rank = [](const LevelOffer& offer) { return std::make_pair(offer.classId == 0, offer.price); };
    // No gold is spent here; prices only decide whose level comes next. The loop also ends when no
    // unit has an offer, which can leave the party below partyLevel.
    while (partyLevelOf(levels) < partyLevel) {
        const auto cheapest = std::min_element(
            offers.begin(), offers.end(), [&](const LevelOffer& a, const LevelOffer& b) { return rank(a) < rank(b); });
        if (cheapest == offers.end() || cheapest->classId == 0) break;
        const int place = static_cast<int>(cheapest - offers.begin());
        Unit& unit = *units[static_cast<std::size_t>(place)];
        // The unit stays in this class, so its next offer counts the change from here. That offer
        // uses a fresh wantedClass, as a class just opened may now be the one it fights in.
        unit.classId = cheapest->classId;
        unit.levelUp();
        while (const std::int32_t opened = checkNewClassOpen(unit)) unit.classLevels[opened - 1] = 1;
        levels[static_cast<std::size_t>(place)] = unit.level;
        *cheapest = cheapestLevel(unit, place, wantedClass(unit.classLevels, place));
    }
    std::vector<GrownUnit>& party = grown[key];
    for (const Unit* unit : units) {
        GrownUnit member;
        member.level = unit->level;
        std::copy(std::begin(unit->classLevels), std::end(unit->classLevels), member.classLevels.begin());
        party.push_back(member);
    }
    return party;
}
