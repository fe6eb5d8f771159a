#include "server/storage/RankingIndex.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "server/log/ServerLog.h"
#include "server/storage/Matches.h"
#include "server/storage/RankedSql.h"

namespace ranking::server {

namespace {

// A row's points when it is ranked, else NULL.
#define RANKED_POINT(row) "(CASE WHEN " RANKED_PLAYER_SQL(row) " THEN " row "point END)"

// The writing connection's log of moves in the ranking: a player who left
// it has old_point, one who joined new_point, one who moved both. Triggers
// of this connection alone fill it, inside the transaction that makes the
// change, so a part rolled back takes its moves with it.
// clang-format off
constexpr const char* kFollowRanking =
    "PRAGMA temp_store = MEMORY;"
    "CREATE TEMP TABLE IF NOT EXISTS ranking_moves (id INTEGER NOT NULL, old_point INTEGER, new_point INTEGER);"
    "CREATE TEMP TRIGGER IF NOT EXISTS ranking_moved AFTER UPDATE OF point, uploaded, banned ON main.players"
    "  WHEN " RANKED_POINT("old.") " IS NOT " RANKED_POINT("new.") " BEGIN"
    "  INSERT INTO ranking_moves VALUES (new.id, " RANKED_POINT("old.") ", " RANKED_POINT("new.") ");"
    " END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS ranking_joined AFTER INSERT ON main.players"
    "  WHEN " RANKED_PLAYER_SQL("new.") " BEGIN"
    "  INSERT INTO ranking_moves VALUES (new.id, NULL, new.point);"
    " END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS ranking_left AFTER DELETE ON main.players"
    "  WHEN " RANKED_PLAYER_SQL("old.") " BEGIN"
    "  INSERT INTO ranking_moves VALUES (old.id, old.point, NULL);"
    " END;";
// clang-format on

// While the order changes its version is odd: a reader that starts its
// snapshot then waits for the change, and one that started before sees the
// version moved.
class Moving
{
public:
    explicit Moving(std::atomic<std::uint64_t>& version) : version_(version) { ++version_; }
    ~Moving() { ++version_; }
    Moving(const Moving&) = delete;
    Moving& operator=(const Moving&) = delete;

private:
    std::atomic<std::uint64_t>& version_;
};

} // namespace

void RankingIndex::follow(Connection& writer)
{
    writer.execute(kFollowRanking);
}

void RankingIndex::catchUp(Connection& writer)
{
    try {
        const std::int64_t generation = Settings(writer).rankingGeneration();
        const std::int64_t loaded = generation_.load();
        if (writer.failed() || generation == loaded) {
            caughtUp(false);
            return;
        }
        std::vector<Move> moves;
        bool current = false;
        if (loaded >= 0 && generation > loaded && operatorMoves(writer, generation, moves)) {
            std::unique_lock lock(readers_);
            const Moving moving(version_);
            generation_ = -1; // unsure until every move is in
            apply(moves);
            generation_ = generation;
            current = true;
        } else {
            current = reload(writer, generation);
        }
        caughtUp(!current);
    } catch (const std::exception& exception) {
        // Out of memory half-way: whatever was applied is unsure.
        serverLogFailure("ranking: catching up failed (%s); it loads again", exception.what());
        generation_ = -1;
        caughtUp(true);
    }
}

bool RankingIndex::commit(Connection& writer)
{
    // The moves are read and the log emptied inside the transaction, so
    // the commit keeps or undoes both with the changes; readers then wait
    // only for the commit and for applying what is already in memory.
    std::vector<Move> moves;
    bool logged = true;
    try {
        auto query = writer.query("SELECT id, old_point IS NOT NULL, old_point, new_point IS NOT NULL, new_point "
                                  "FROM temp.ranking_moves ORDER BY rowid");
        while (query.next()) {
            Move move {query.integer(0), std::nullopt, std::nullopt};
            if (query.integer(1) != 0) move.from = query.integer(2);
            if (query.integer(3) != 0) move.to = query.integer(4);
            moves.push_back(move);
        }
    } catch (const std::exception& exception) {
        serverLogFailure("ranking: reading the moves failed (%s); it loads again", exception.what());
        logged = false;
    }
    writer.query("DELETE FROM temp.ranking_moves").run();

    // A commit that moves no one changes nothing a reader pairs with its
    // snapshot.
    if (logged && moves.empty()) return writer.finish();
    const auto asked = std::chrono::steady_clock::now();
    std::unique_lock lock(readers_);
    const auto waited = std::chrono::steady_clock::now() - asked;
    bool committed = false;
    {
        const Moving moving(version_);
        committed = writer.finish();
        if (committed) {
            try {
                if (!logged) throw std::runtime_error("moves not read");
                apply(moves);
            } catch (const std::exception&) {
                // Committed, but the places missed some of it: the next
                // transaction loads them whole (readers wait for it).
                generation_ = -1;
            }
        }
    }
    lock.unlock();
    if (waited > std::chrono::milliseconds(50)) {
        serverLog("ranking: a commit waited %.0f ms for the readers in progress",
                  std::chrono::duration<double, std::milli>(waited).count());
    }
    return committed;
}

bool RankingIndex::reload(Connection& writer, std::int64_t generation)
{
    std::vector<RankKey> keys;
    auto query = writer.query(
        "SELECT point, id FROM players WHERE " RANKED_PLAYER_SQL("") " ORDER BY point DESC, id");
    while (query.next()) keys.push_back({query.integer(0), query.integer(1)});
    if (writer.failed()) return false;
    RankingOrder order;
    order.assign(keys);
    std::unique_lock lock(readers_);
    const Moving moving(version_);
    order_ = std::move(order);
    generation_ = generation;
    ++wholeLoads_;
    return true;
}

bool RankingIndex::operatorMoves(Connection& writer, std::int64_t generation, std::vector<Move>& moves)
{
    const std::int64_t loaded = generation_.load();
    auto query = writer.query("SELECT player_id IS NOT NULL, player_id, old_point IS NOT NULL, old_point, "
                              "new_point IS NOT NULL, new_point FROM ranking_changes "
                              "WHERE generation > ?1 AND generation <= ?2 ORDER BY generation");
    query.bind(1, loaded).bind(2, generation);
    std::int64_t changes = 0;
    while (query.next()) {
        ++changes;
        if (query.integer(0) == 0) continue; // a change that moved no one
        Move move {query.integer(1), std::nullopt, std::nullopt};
        if (query.integer(2) != 0) move.from = query.integer(3);
        if (query.integer(4) != 0) move.to = query.integer(5);
        moves.push_back(move);
    }
    return !writer.failed() && changes == generation - loaded;
}

void RankingIndex::apply(const std::vector<Move>& moves)
{
    for (const auto& move : moves) {
        if (move.from) order_.erase({*move.from, move.id});
        if (move.to) order_.insert({*move.to, move.id});
    }
}

void RankingIndex::caughtUp(bool failed)
{
    {
        std::lock_guard lock(waitMutex_);
        wakeAsked_ = false;
        if (failed) ++failedCatchUps_;
    }
    caughtUp_.notify_all();
}

namespace {

// The index whose places this thread's command holds still, if any.
thread_local const RankingIndex* heldStill = nullptr;

} // namespace

RankingIndex::Reading::~Reading()
{
    if (still_.owns_lock()) heldStill = nullptr;
}

bool RankingIndex::heldHere() const
{
    return heldStill == this;
}

RankingIndex::Reading RankingIndex::beginRead(Connection& db, bool holdStill)
{
    for (int attempt = 0;; ++attempt) {
        Reading reading;
        std::shared_lock lock(readers_, std::defer_lock);
        if (holdStill) lock.lock();
        std::int64_t generation = 0;
        for (;;) {
            // The snapshot starts with the first read: taken while the
            // version stays even, it is the one that version's order goes
            // with. No commit waits for this.
            const std::uint64_t version = version_.load();
            if (version % 2 == 0) {
                db.begin(Connection::Access::Read);
                generation = Settings(db).rankingGeneration();
                if (db.failed() || version_.load() == version) {
                    reading.version_ = version;
                    break;
                }
                db.finish();
            }
            // A change to the order is landing (never while this holds
            // the places still): wait for its end.
            std::shared_lock landed(readers_);
        }
        if (db.failed() || generation <= generation_.load() || attempt > 0) {
            if (holdStill) {
                reading.still_ = std::move(lock);
                heldStill = this;
            }
            return reading;
        }
        db.finish();
        if (lock.owns_lock()) lock.unlock();
        waitForGeneration(generation);
    }
}

void RankingIndex::waitForGeneration(std::int64_t generation)
{
    // Only operators raise the generation, so a reader waits once per
    // operator command at most: for a change applied in place, or after
    // seeding for a whole load (about a second per million ranked players).
    constexpr auto kLongestWait = std::chrono::seconds(3);
    std::unique_lock lock(waitMutex_);
    const std::int64_t failures = failedCatchUps_;
    if (!wakeAsked_ && wake_) {
        wakeAsked_ = true;
        wake_();
    }
    caughtUp_.wait_for(lock, kLongestWait,
                       [&] { return generation_.load() >= generation || failedCatchUps_ != failures; });
}

std::int64_t RankingIndex::place(const Player& player) const
{
    if (!player.ranked()) return 0;
    std::shared_lock lock(readers_, std::defer_lock);
    if (!heldHere()) lock.lock();
    return order_.countBefore({player.point, player.id}) + 1;
}

std::int64_t RankingIndex::count() const
{
    std::shared_lock lock(readers_, std::defer_lock);
    if (!heldHere()) lock.lock();
    return order_.size();
}

std::optional<RankKey> RankingIndex::keyAt(std::int64_t place) const
{
    std::shared_lock lock(readers_, std::defer_lock);
    if (!heldHere()) lock.lock();
    if (place < 1 || place > order_.size()) return std::nullopt;
    return order_.at(place - 1);
}

} // namespace ranking::server
