// The normal clients of a load run: each a player on a machine of its own
// (its own loopback address), asking what the arena asks, back to back, and
// playing ranking matches as fast as the server's rules let a player:
// start, at least 8 s, then the end; 8 entries to an account, then a new
// account (an address registers at most 10 an hour).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ArenaClient.h"
#include "server/protocol/Account.h"

namespace ranking::load {

// One account a player used and the results it reported for its matches.
struct PlayedAccount
{
    Account account;
    std::string nickname;
    long won = 0;
    long lost = 0;
};

// An opponent as these players saw it: its lowest totals when a match
// against it started (before any of these matches ended) and the results
// it got as the defender.
struct Defender
{
    std::int32_t firstWin = std::numeric_limits<std::int32_t>::max();
    std::int32_t firstDefeat = std::numeric_limits<std::int32_t>::max();
    long wins = 0;
    long defeats = 0;
};

struct PlayerReport
{
    Latencies latencies;
    long failures = 0;
    long closedUnanswered = 0;
    std::string firstFailure;
    std::vector<PlayedAccount> accounts;
    std::map<std::string, Defender> defenders;
    long matches = 0;
    // Ends sent again, as a retrying client would, that the server took a
    // second time (there must be none).
    long repeatedEndsAccepted = 0;
};

struct PlayOptions
{
    Target target;
    // Ranked players about (for pages of the full ranking anywhere in it).
    std::int64_t rankedPlayers = 1;
    // Tells this run's nicknames from those of earlier runs on the database.
    std::string runTag;
    Clock::time_point end;
};

// Player `index` plays until `options.end`.
void playArena(int index, const PlayOptions& options, PlayerReport& report);

} // namespace ranking::load
