// The database the command benchmark runs on: the operator's seeded
// opponents, plus players of the benchmark's own whose account keys it
// knows, one of them with a full page of finished matches.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/protocol/Account.h"
#include "server/protocol/IntText.h"

namespace ranking::bench {

struct BenchArena
{
    std::filesystem::path folder; // a temporary folder, removed by the destructor
    std::string databasePath;
    // Players with a party, registered after the seeded ones.
    std::vector<Account> accounts;
    std::vector<std::string> nicknames; // of `accounts`
    // The party they all hold, as an upload sends it.
    IntList rankData;
    IntList saveData;
    // accounts[0] has this many finished matches, fought and defended,
    // against players low in the ranking.
    static constexpr int kHistoryMatches = 100;
    std::int64_t rankedCount = 0;
    // Unix seconds after every match of the history.
    std::int64_t now = 0;

    ~BenchArena();
};

// Seeds `players` opponents with the operator's seed command, then adds
// `accounts` players of the benchmark's own; none on failure, with the reason.
std::unique_ptr<BenchArena> prepareArena(int players, int accounts, std::string& error);

} // namespace ranking::bench
