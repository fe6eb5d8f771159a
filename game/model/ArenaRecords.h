// What the arena keeps of other players: the rows of the rankings and of the
// match history, and one player's whole party (looked up, or drawn as the
// opponent of a ranking match). The rows are the wire's own records; a
// party's units become save-slot unit records, which the battle builds its
// enemy units from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/SaveRecords.h"
#include "server/protocol/Replies.h"

using ArenaRankEntry = ranking::ArenaRankEntry;
using ArenaFormationSlot = ranking::ArenaFormationSlot;

// The flag shown for a player without a country code (a new game's code).
inline constexpr const char* kNoNation = "nation_empty";

struct ArenaPlayerInfo
{
    // A copy of the first unit record with the unit id, in list order; a
    // record with the missing-unit id when there is none.
    UnitRecord getUnitRecord(std::int32_t unitId) const;

    std::int32_t ranking = 0;
    std::int32_t win = 0;
    std::int32_t defeat = 0;
    std::int32_t point = 0;
    std::string nickname;
    std::string comment;
    // A flag name: two lower-case letters or kNoNation.
    std::string nation;
    std::vector<ArenaFormationSlot> formation;
    // The placed units, each with its tile in memoryOnly (column, row).
    std::vector<UnitRecord> units;
};

// The flag a received country code names: the code in lower case when it is
// two letters, else kNoNation. A code is spliced into a sprite name, so
// nothing else gets through.
std::string flagNation(std::string_view code);

// A unit as the battle and the party screens take it: growth back from
// tenths, the tile in memoryOnly.
UnitRecord unitRecordFromBlock(const ranking::UnitBlock& block);

// Another player's data as the arena keeps it.
ArenaPlayerInfo makeArenaPlayerInfo(ranking::PlayerInfo info);
