// The matches table: ranking matches from their start to their one recorded
// end, and the histories they make.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/storage/Players.h"
#include "server/storage/Sqlite.h"

namespace ranking::server {

struct OpenMatch
{
    std::int64_t id = 0;
    std::int64_t opponentId = 0;
    std::int64_t startedAt = 0;
};

// One recorded match seen from one of its two players.
struct HistoryEntry
{
    Player other;
    std::int64_t endedAt = 0;
    bool won = false; // this player won
    bool attacked = false; // this player started the match
    std::int64_t gain = 0; // points this player gained (negative: lost)
};

class Matches
{
public:
    explicit Matches(Connection& db) : db_(db) {}

    // Opens a match. A match the player still had open is recorded as lost
    // by the caller first; one that could not be (its opponent gone) is
    // abandoned here.
    std::int64_t start(std::int64_t playerId, std::int64_t opponentId, std::int64_t now);
    std::optional<OpenMatch> open(std::int64_t playerId);
    // Records the end of an open match, once: false when it was not open.
    bool record(std::int64_t matchId, bool playerWon, std::int64_t now, std::int64_t playerGain,
                std::int64_t opponentGain);

    // The player's recorded matches, fought and defended, the last recorded
    // first, from the `first`-th (1-based), at most `count`.
    std::vector<HistoryEntry> history(std::int64_t playerId, std::int64_t first, std::int64_t count);
    // How many recorded matches the player's history holds.
    std::int64_t historyLength(std::int64_t playerId);

private:
    Connection& db_;
};

// The server-wide switches kept in the database, so that the admin commands
// reach a running server.
class Settings
{
public:
    explicit Settings(Connection& db) : db_(db) {}

    // A switch by name; none when never set.
    std::optional<std::int64_t> value(std::string_view name);
    void setValue(std::string_view name, std::int64_t value);

    bool closed();
    void setClosed(bool closed);

    // Raised by every operator command that changes who is ranked or their
    // points, so that a running server notices: it applies the change noted
    // with the generation in place, or loads its places again when none was
    // noted (raiseRankingGeneration alone).
    std::int64_t rankingGeneration();
    void raiseRankingGeneration();
    // One player left the ranking (`from`, their points then), joined it
    // (`to`), moved, or neither.
    void noteRankingChange(std::int64_t playerId, std::optional<std::int64_t> from,
                           std::optional<std::int64_t> to);

private:
    Connection& db_;
};

} // namespace ranking::server
