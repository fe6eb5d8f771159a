#include "server/admin/SeededParties.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace ranking::server {

namespace {

// Names of the seeded units: players see them on the details page, so
// they read as names, not as record ids (at most eight letters, as the
// game's own names).
constexpr const char* kUnitNames[] = {"Aldric", "Brenna", "Corwin", "Dagny",   "Edmund", "Freya",  "Garrick",
                                      "Hilde",  "Ivor",   "Jorun",  "Kestrel", "Linnea", "Magnus", "Nessa"};

constexpr const char* kNations[] = {"kr", "jp", "us", "fr", "de"};

// Condition "any enemy" with the plain attack in every one of a unit's
// rule slots: a party any battle can field, with nothing it must own.
constexpr std::int32_t kAnyEnemy = 1101;
constexpr std::int32_t kPlainAttack = 2001;

// Points between two steps of the practice ladder: a few wins apart, so
// that the five drawn around a player are near in strength.
constexpr std::int64_t kPointsPerRung = 60;
// The most units a practice party places: the ladder's top is no stronger
// than the largest party the operator's `seed` command makes.
constexpr int kLargestPracticeParty = 4;

UnitBlock seededUnit(std::mt19937_64& random, const ArenaFormationSlot& slot, std::int32_t unitId,
                     const PartyShape& shape, std::size_t nameIndex)
{
    UnitBlock unit;
    unit.classId = slot.classId;
    unit.unitId = unitId;
    unit.level = std::uniform_int_distribution<std::int32_t>(shape.lowestLevel, shape.highestLevel)(random);
    unit.column = slot.column;
    unit.row = slot.row;
    unit.classLevels[static_cast<std::size_t>(slot.classId - 1)] = 1;
    unit.conditions.fill(kAnyEnemy);
    unit.actions.fill(kPlainAttack);
    unit.name = kUnitNames[nameIndex % std::size(kUnitNames)];
    return unit;
}

} // namespace

std::vector<int> shuffledTiles(std::mt19937_64& random)
{
    std::vector<int> tiles(PartyLimits::kMaxPlaced);
    for (int i = 0; i < PartyLimits::kMaxPlaced; ++i) tiles[static_cast<std::size_t>(i)] = i;
    std::shuffle(tiles.begin(), tiles.end(), random);
    return tiles;
}

SeededParty drawParty(std::mt19937_64& random, const std::vector<int>& tiles, const PartyShape& shape,
                      const SeededPlayers& names, std::uint64_t number)
{
    SeededParty party;
    for (int i = 0; i < shape.placed; ++i) {
        const int tile = tiles[static_cast<std::size_t>(i)];
        std::uniform_int_distribution<std::int32_t> anyClass(PartyLimits::kFirstClassId,
                                                             PartyLimits::kLastClassId);
        const ArenaFormationSlot slot {tile % PartyLimits::kColumns, tile / PartyLimits::kColumns,
                                       anyClass(random)};
        party.rankData.formation.push_back(slot);
        party.units.push_back(seededUnit(random, slot, 10001 + i, shape,
                                         static_cast<std::size_t>(number) * PartyLimits::kMaxPlaced
                                             + static_cast<std::size_t>(i)));
    }
    party.rankData.nation = kNations[random() % std::size(kNations)];
    party.rankData.comment = std::string(names.intro(number, party.rankData.nation));
    return party;
}

PracticeRung practiceRung(int rung)
{
    PracticeRung step;
    step.point = rung * kPointsPerRung;
    step.shape.placed = std::min(kLargestPracticeParty, 1 + rung / 4);
    step.shape.lowestLevel = std::min(1 + 2 * rung, 97);
    step.shape.highestLevel = step.shape.lowestLevel + 2;
    return step;
}

SeededParty drawPracticeParty(std::mt19937_64& random, const PartyShape& shape, const SeededPlayers& names,
                              std::uint64_t number)
{
    const std::vector<int> tiles = shuffledTiles(random);
    SeededParty party = drawParty(random, tiles, shape, names, number);
    party.rankData.comment = std::string(names.practiceIntro(number));
    return party;
}

} // namespace ranking::server
