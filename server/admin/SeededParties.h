// The parties seeded players stand with: units of the player classes on
// distinct tiles of the board, named as players name units, fighting by
// the plainest rules (any enemy, a plain attack), so that every battle can
// field them; and the practice ladder a new file on a player's own machine
// is given (`serve --practice-opponents`).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "server/admin/SeededPlayers.h"
#include "server/protocol/PartyCodec.h"

namespace ranking::server {

struct SeededParty
{
    RankData rankData;
    std::vector<UnitBlock> units;
};

// How many units a party places and the levels they are drawn from.
struct PartyShape
{
    int placed = 1;
    std::int32_t lowestLevel = 1;
    std::int32_t highestLevel = 99;
};

// The board's tiles in an order drawn from `random`: a party stands on the
// first of them.
std::vector<int> shuffledTiles(std::mt19937_64& random);

// Player `number`'s party of that shape on the first of `tiles`, each unit
// of a class and a level drawn from `random`, then a nation drawn and the
// intro of its language (SeededPlayers).
SeededParty drawParty(std::mt19937_64& random, const std::vector<int>& tiles, const PartyShape& shape,
                      const SeededPlayers& names, std::uint64_t number);

// A step of the practice ladder: its points and its party. A new player
// (0 points) is drawn against the lowest steps first, one unit of the
// first levels, and meets more units of higher levels as they climb.
struct PracticeRung
{
    std::int64_t point = 0;
    PartyShape shape;
};

PracticeRung practiceRung(int rung);

// Practice opponent `number`'s party on its rung: drawn as drawParty draws
// it on tiles shuffled from `random`, with the comment of a practice
// opponent (SeededPlayers::practiceIntro) in place of its nation's intro.
SeededParty drawPracticeParty(std::mt19937_64& random, const PartyShape& shape, const SeededPlayers& names,
                              std::uint64_t number);

} // namespace ranking::server
