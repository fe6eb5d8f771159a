// Every ranked player's place, kept in memory and current with the
// database, so that a place, the number of ranked players or the start of a
// ranking page costs O(log n) rather than a count over everyone above.
//
// Only the writing thread changes it: after each of its commits it applies
// what that commit changed, in commit order, so a reader sees a change once
// it is committed and never one that was rolled back. Operator commands
// (another process) raise the ranking's generation instead; the index then
// loads again from the file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "server/storage/Players.h"
#include "server/storage/RankingOrder.h"
#include "server/storage/Sqlite.h"

namespace ranking::server {

class RankingIndex
{
public:
    // Writing side, on the writing thread and its connection. follow()
    // makes the connection note every change to the ranking in a log of
    // its own (rolled back with the changes); catchUp() then applies the
    // logged changes once they are committed, or loads the whole ranking
    // again when it is not current (at the start, after an operator's
    // change, after a failure).
    void follow(Connection& writer);
    void catchUp(Connection& writer);

    // Reading side, on any thread. `player` as read from the database.
    // The place (1 = best), 0 when not ranked.
    std::int64_t place(const Player& player) const;
    std::int64_t count() const;
    // The key at `place` (1-based), none past the end.
    std::optional<RankKey> keyAt(std::int64_t place) const;

    // For a command that reads: when an operator has changed the ranking
    // since it was loaded (as `db`'s open transaction sees), asks the
    // writing thread for a catch-up through `wake` and waits for it, at
    // most a few seconds. Never on the writing thread.
    void checkCurrent(Connection& db);
    // Set before any reader runs.
    void onBehind(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    bool reload(Connection& writer, std::int64_t generation);
    void applyLoggedMoves(Connection& writer);

    mutable std::shared_mutex mutex_;
    RankingOrder order_;
    // The generation loaded; -1 until a load succeeds.
    std::atomic<std::int64_t> generation_ {-1};
    std::function<void()> wake_;
    // Readers waiting for a catch-up.
    std::mutex waitMutex_;
    std::condition_variable caughtUp_;
    bool wakeAsked_ = false;
    std::int64_t failedCatchUps_ = 0;
};

} // namespace ranking::server
