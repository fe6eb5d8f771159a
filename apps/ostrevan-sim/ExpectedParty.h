// The party a player of a given party level would field at a stage: units
// grown as the campaign's player grows them, in the classes the unlock
// rules open within their levels, the best equipment the shops and earlier
// rewards have offered and the unit can wear, the class's recommended
// macros, and a formation within the capacity of the rank the campaign's
// first clears reach by then.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/model/SaveRecords.h"
#include "game/save/SaveSlot.h"

struct PartyPlan
{
    std::vector<UnitRecord> roster;
    std::vector<FormationEntry> formation;
    std::int32_t rankLevel = 0;
    std::int32_t capacity = 0;
    std::vector<std::int32_t> ownedMacroCodes;
};

struct PartyRequest
{
    int region = 1;
    int stage = 1;
    // The party level: the mean overall level of the four strongest units.
    std::int32_t level = 1;
    // When set, the first `featuredCount` places go to this class if the
    // level opens it (and the capacity holds it).
    std::int32_t featuredClass = 0;
    int featuredCount = 2;
};

class Item;

// The classes a formation place asks for, strongest first (the last opens
// from the start): places 1 to 12 cycle through tanks, ranged, healers,
// melee, magic and support.
const std::vector<std::int32_t>& roleLadder(int place);

// Every class on the unlock path to `classId` with the level it needs
// (the class itself at 1; soldier and archer open from the start).
std::map<std::int32_t, std::int32_t> careerPath(std::int32_t classId);

// How much a worn item is worth to a unit of the class (a rough sum of its
// bonuses, the passive skill judged by the class).
double itemScore(const Item& item, std::int32_t classId);

// Levels a unit must spend, beyond its first, before it may change to the
// class: the sum over the classes its unlock path asks for.
std::int32_t careerCost(std::int32_t classId);

// The class levels of a unit of overall level `level` in `classId`: the
// class's unlock path, then every level left in the class itself. Empty
// when the level does not reach the class.
std::vector<std::int32_t> careerClassLevels(std::int32_t classId, std::int32_t level);

// The rank level the first clears of every stage before this one reach.
std::int32_t expectedRankLevel(int region, int stage);

PartyPlan buildExpectedParty(const PartyRequest& request);

// The unit's skills, macros and statistics filled in for its class levels
// (growth from the levels of each class); equipment stays as given.
void completeUnitRecord(UnitRecord& record, const std::vector<std::int32_t>& ownedMacroCodes);

// The class ids of a formation in place order, "1 1 2 2".
std::string formationClasses(const std::vector<FormationEntry>& formation);

// Formation places for the roster units in order: melee at the front,
// ranged behind; at most 12 units.
std::vector<FormationEntry> placeFormation(const std::vector<UnitRecord>& units);
