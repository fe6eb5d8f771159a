#include "server/storage/RankingIndex.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <vector>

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

} // namespace

void RankingIndex::follow(Connection& writer)
{
    writer.execute(kFollowRanking);
}

void RankingIndex::catchUp(Connection& writer)
{
    writer.begin(Connection::Access::Read);
    const std::int64_t generation = Settings(writer).rankingGeneration();
    bool current = generation == generation_.load() && !writer.failed();
    try {
        if (current) {
            applyLoggedMoves(writer);
        } else {
            current = reload(writer, generation);
        }
    } catch (const std::exception& exception) {
        // Out of memory half-way: whatever was applied is unsure.
        serverLog("ranking: catching up failed (%s); it loads again", exception.what());
        current = false;
    }
    writer.query("DELETE FROM temp.ranking_moves").run();
    // A failure leaves the index unsure: the next catch-up loads it whole.
    const bool failed = !writer.finish() || !current;
    if (failed) generation_ = -1;
    {
        std::lock_guard lock(waitMutex_);
        wakeAsked_ = false;
        if (failed) ++failedCatchUps_;
    }
    caughtUp_.notify_all();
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
    {
        std::unique_lock lock(mutex_);
        order_ = std::move(order);
    }
    generation_ = generation;
    return true;
}

void RankingIndex::applyLoggedMoves(Connection& writer)
{
    struct Move
    {
        std::int64_t id;
        std::optional<std::int64_t> from;
        std::optional<std::int64_t> to;
    };
    std::vector<Move> moves;
    auto query = writer.query("SELECT id, old_point IS NOT NULL, old_point, new_point IS NOT NULL, new_point "
                              "FROM temp.ranking_moves ORDER BY rowid");
    while (query.next()) {
        Move move {query.integer(0), std::nullopt, std::nullopt};
        if (query.integer(1) != 0) move.from = query.integer(2);
        if (query.integer(3) != 0) move.to = query.integer(4);
        moves.push_back(move);
    }
    if (moves.empty()) return;
    std::unique_lock lock(mutex_);
    for (const auto& move : moves) {
        if (move.from) order_.erase({*move.from, move.id});
        if (move.to) order_.insert({*move.to, move.id});
    }
}

std::int64_t RankingIndex::place(const Player& player) const
{
    if (!player.ranked()) return 0;
    std::shared_lock lock(mutex_);
    return order_.countBefore({player.point, player.id}) + 1;
}

std::int64_t RankingIndex::count() const
{
    std::shared_lock lock(mutex_);
    return order_.size();
}

std::optional<RankKey> RankingIndex::keyAt(std::int64_t place) const
{
    std::shared_lock lock(mutex_);
    if (place < 1 || place > order_.size()) return std::nullopt;
    return order_.at(place - 1);
}

void RankingIndex::checkCurrent(Connection& db)
{
    // Only operators raise the generation, so this waits once per
    // operator command at most (a reload takes about a second per
    // million ranked players).
    constexpr auto kLongestWait = std::chrono::seconds(3);
    const std::int64_t generation = Settings(db).rankingGeneration();
    if (generation_.load() >= generation) return;
    std::unique_lock lock(waitMutex_);
    const std::int64_t failures = failedCatchUps_;
    if (!wakeAsked_ && wake_) {
        wakeAsked_ = true;
        wake_();
    }
    caughtUp_.wait_for(lock, kLongestWait,
                       [&] { return generation_.load() >= generation || failedCatchUps_ != failures; });
}

} // namespace ranking::server
