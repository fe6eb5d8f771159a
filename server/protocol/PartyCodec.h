// A player's party as the arena carries it: the "rank_data" list (formation
// placements, comment, country code) and the "save_data" list (the placed
// units' full records), both integer lists sent as text (IntText.h).
//
// The decoders refuse, as a whole, any list whose counts run past its end or
// past what a party can hold; fitsBoard then tells whether the decoded party
// can stand on the formation board. A party that fails either must drop the
// reply it came in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/IntText.h"

namespace ranking {

// What a party may hold: the formation board is 3 columns by 4 rows, and
// only the 25 player classes can be placed.
struct PartyLimits
{
    static constexpr std::int32_t kColumns = 3;
    static constexpr std::int32_t kRows = 4;
    static constexpr std::int32_t kFirstClassId = 1;
    static constexpr std::int32_t kLastClassId = 25;
    static constexpr std::int32_t kMaxPlaced = kColumns * kRows;
    static constexpr std::int32_t kMaxSkills = 128;
    static constexpr std::int32_t kMaxTextBytes = 256;
    // Far above the longest party a save slot can make.
    static constexpr std::size_t kMaxPartyTextBytes = 64 * 1024;
    // A unit block at or above this level is read past and left out.
    static constexpr std::int32_t kDroppedLevel = 10000;
};

// One placed unit of a formation.
struct ArenaFormationSlot
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t classId = 0;

    bool operator==(const ArenaFormationSlot&) const = default;
};

struct RankData
{
    std::vector<ArenaFormationSlot> formation;
    std::string comment;
    std::string nation;

    bool operator==(const RankData&) const = default;
};

// One worn item, fields in their order on the wire. Type 0 is an empty slot.
struct ItemBlock
{
    std::int32_t type = 0;
    std::int32_t level = 0;
    std::int32_t itemId = 0;
    std::int32_t weaponType = 0;
    std::int32_t reqLevel = 0;
    std::int32_t attack = 0;
    std::int32_t magic = 0;
    std::int32_t defence = 0;
    std::int32_t magicDefence = 0;
    std::int32_t hp = 0;
    std::int32_t speed = 0;
    std::int32_t specialSkill = 0;

    bool operator==(const ItemBlock&) const = default;
};

// One placed unit's record, as the wire carries it. Growth bonuses travel in
// tenths (growthToWire / growthFromWire); equipment is head, body, weapon,
// accessory.
struct UnitBlock
{
    std::int32_t classId = 0;
    std::int32_t unitId = 0;
    std::int32_t level = 0;
    std::int32_t killCount = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::array<std::int32_t, 7> growthTenths {};
    std::array<std::int32_t, 25> classLevels {};
    std::vector<std::int32_t> skills;
    std::array<ItemBlock, 4> equipment {};
    std::array<std::int32_t, 5> conditions {};
    std::array<std::int32_t, 5> actions {};
    std::string name;

    bool operator==(const UnitBlock&) const = default;
};

// A growth bonus times ten, truncated toward zero (1.25 -> 12); values that
// are not finite or do not fit give 0.
std::int32_t growthToWire(float growth);
// The wire's tenths back as a bonus (12 -> 1.2).
float growthFromWire(std::int32_t tenths);

IntList encodeRankData(const RankData& data);
bool decodeRankData(const IntList& list, RankData& out);

IntList encodeSaveData(const std::vector<UnitBlock>& units);
// Blocks at or above kDroppedLevel are read and left out.
bool decodeSaveData(const IntList& list, std::vector<UnitBlock>& out);

// The same from the texts that travel ("rank_data", "save_data"): nullopt for
// a text that is too long, holds a number outside int32 or does not decode.
std::optional<RankData> decodeRankDataText(std::string_view text);
std::optional<std::vector<UnitBlock>> decodeSaveDataText(std::string_view text);

// Every placed unit is of a player class and stands on the 3 by 4 board.
bool fitsBoard(const RankData& data);
bool fitsBoard(const std::vector<UnitBlock>& units);

} // namespace ranking
