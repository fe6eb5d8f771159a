// Every ranked player's place, kept in memory and current with the
// database, so that a place, the number of ranked players or the start of a
// ranking page costs O(log n) rather than a count over everyone above.
//
// Only the writing thread changes it. It commits each transaction that
// moves a player and applies the moves under an odd version, so a reader
// notes the places' version together with its database snapshot and no
// commit waits for readers; a command
// whose places moved while it ran is run again from a new snapshot (the
// last try holds them still), so the places it reads always agree with the
// rows it reads (a page edge never repeats or skips a player), and a change
// rolled back is never seen. Operator commands (another process) note each
// change to the ranking beside a raised generation; the writing thread
// applies them in place at the start of its next transaction, or loads the
// ranking again when they are not all there (seeding).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "server/storage/Players.h"
#include "server/storage/RankingOrder.h"
#include "server/storage/Sqlite.h"
#include "server/storage/WritersFirstLock.h"

namespace ranking::server {

class RankingIndex
{
public:
    // Writing side, on the writing thread and its connection. follow()
    // makes the connection note every change to the ranking in a log of
    // its own (rolled back with the changes).
    void follow(Connection& writer);
    // Inside a write transaction, before its changes (the write lock held,
    // so no operator commits meanwhile): applies the operator changes
    // committed since the last, or loads the ranking whole when it is not
    // current (at the start, after a failure, after seeding).
    void catchUp(Connection& writer);
    // Ends the write transaction (Connection::finish) and applies the
    // changes it logged when they were committed; readers wait from the
    // commit to the end. Whether the transaction was committed.
    bool commit(Connection& writer);
    // After the writing thread failed outside a command: the places are
    // unsure, and the next catch-up loads them whole.
    void forget() { generation_ = -1; }

    // Reading side. What a reader's snapshot agrees with.
    class Reading
    {
    public:
        Reading(Reading&&) = default;
        ~Reading();

    private:
        friend class RankingIndex;
        Reading() = default;
        std::uint64_t version_ = 0;
        // Held for the command when asked: no commit lands meanwhile.
        std::shared_lock<WritersFirstLock> still_;
    };
    // Begins a read transaction on `db` and notes the places' version with
    // its snapshot (no change to them between the two); with `holdStill`,
    // no commit that moves a player lands until the Reading goes (drop it
    // after finish()). Waits,
    // a few seconds at most, for the writing thread when an operator
    // changed the ranking that it has not applied yet. Never on the writing
    // thread.
    Reading beginRead(Connection& db, bool holdStill = false);
    // Whether the places are still those `reading` began with.
    bool unchangedSince(const Reading& reading) const { return version_.load() == reading.version_; }
    // Set before any reader runs: asks the writing thread for a catch-up.
    void onBehind(std::function<void()> wake) { wake_ = std::move(wake); }

    // On any thread. `player` as read from the database. The place (1 =
    // best), 0 when not ranked.
    std::int64_t place(const Player& player) const;
    std::int64_t count() const;
    // The key at `place` (1-based), none past the end.
    std::optional<RankKey> keyAt(std::int64_t place) const;

    // How many times the places were loaded whole (the rest were changed
    // in place).
    std::int64_t wholeLoads() const { return wholeLoads_.load(); }
    // For tests that drive a commit against a reader.
    WritersFirstLock& readersLock() { return readers_; }

private:
    struct Move
    {
        std::int64_t id;
        std::optional<std::int64_t> from;
        std::optional<std::int64_t> to;
    };
    bool reload(Connection& writer, std::int64_t generation);
    // The operator changes after the generation loaded, up to `generation`;
    // false when one is missing.
    bool operatorMoves(Connection& writer, std::int64_t generation, std::vector<Move>& moves);
    void apply(const std::vector<Move>& moves);
    void caughtUp(bool failed);
    void waitForGeneration(std::int64_t generation);
    // Whether this thread's command holds the places still already.
    bool heldHere() const;

    mutable WritersFirstLock readers_;
    RankingOrder order_;
    // The generation loaded; -1 until a load succeeds, and after a failure.
    std::atomic<std::int64_t> generation_ {-1};
    std::atomic<std::int64_t> wholeLoads_ {0};
    // Raised before and after every change to the order: odd while one
    // lands.
    std::atomic<std::uint64_t> version_ {0};
    std::function<void()> wake_;
    // Readers waiting for a catch-up.
    std::mutex waitMutex_;
    std::condition_variable caughtUp_;
    bool wakeAsked_ = false;
    std::int64_t failedCatchUps_ = 0;
};

} // namespace ranking::server
