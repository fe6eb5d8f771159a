/*
 * Bulk-inserts made-up registrations and finished matches through SQLite directly, bypassing the
 * server. Both public functions follow one path: open the file, take the write lock, prepare the
 * statements, insert in a loop, commit. An early return leaves the transaction open, and closing
 * the connection then rolls it back, so a call adds either its whole batch or nothing. Failures
 * come back as false with SQLite's message, or one written here, in `error`.
 */
#include "DatabaseFill.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace ranking::load {

namespace {

// Handles are declared before their statements, so statements are finalized first; sqlite3_close
// refuses a connection that still has unfinalized ones.
struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Without the create flag, a mistyped path fails here instead of leaving a new empty database
// behind.
Database open(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    // A failed open usually still hands back a handle, which holds the message and has to be
    // closed. It is null only when SQLite could not allocate one.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = db != nullptr ? sqlite3_errmsg(db) : "cannot open the database";
        sqlite3_close(db);
        return nullptr;
    }
    // A running server may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 30000);
    return Database(db);
}

// Null on failure, which is what callers test; `error` is left alone on success.
Statement prepare(sqlite3* db, const char* sql, std::string& error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) error = sqlite3_errmsg(db);
    return Statement(statement);
}

bool run(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : "failed";
    sqlite3_free(message);
    return false;
}

std::int64_t unixNow()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

bool addRecentRegistrations(const std::string& database, long count, std::string& error)
{
    const auto db = open(database, error);
    // IMMEDIATE takes the write lock at the start, so any wait for another writer happens here and
    // not midway through the inserts.
    if (!db || !run(db.get(), "BEGIN IMMEDIATE", error)) return false;
    const auto insert = prepare(
        db.get(), "INSERT INTO registrations (address, site, created_at) VALUES (?1, ?1, ?2)", error);
    if (!insert) return false;
    const std::int64_t now = unixNow();
    for (long i = 0; i < count; ++i) {
        // The low 24 bits of `i` become the last three octets: 70000 gives 10.1.17.112. Addresses
        // repeat after 16777216 rows.
        const std::string address = "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "."
            + std::to_string(i & 255);
        sqlite3_bind_text(insert.get(), 1, address.c_str(), -1, SQLITE_TRANSIENT);
        // Spread over the last 50 minutes, so none expires during a run.
        sqlite3_bind_int64(insert.get(), 2, now - 3000 + i % 3000);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            error = sqlite3_errmsg(db.get());
            return false;
        }
        // A stepped statement must be reset before its parameters can be bound again.
        sqlite3_reset(insert.get());
    }
    return run(db.get(), "COMMIT", error);
}

bool addHistory(const std::string& database, const std::string& nickname, long count, std::string& error)
{
    const auto db = open(database, error);
    if (!db || !run(db.get(), "BEGIN IMMEDIATE", error)) return false;
    // A player's history length, as the server counts it.
    const auto length = prepare(db.get(),
                                "SELECT MAX(COALESCE((SELECT MAX(player_seq) FROM matches WHERE player_id = ?1 "
                                "AND state = 1), 0), COALESCE((SELECT MAX(opponent_seq) FROM matches "
                                "WHERE opponent_id = ?1 AND state = 1), 0))",
                                error);
    const auto player = prepare(db.get(), "SELECT id FROM players WHERE nickname = ?1", error);
    const auto opponents = prepare(
        db.get(), "SELECT id FROM players WHERE banned = 0 AND uploaded = 1 ORDER BY point DESC, id LIMIT 50", error);
    const auto insert = prepare(db.get(),
                                "INSERT INTO matches (player_id, opponent_id, started_at, state, ended_at, result, "
                                "player_gain, opponent_gain, player_seq, opponent_seq) "
                                "VALUES (?1, ?2, ?3, 1, ?3, ?4, 0, 0, ?5, ?6)",
                                error);
    if (!length || !player || !opponents || !insert) return false;
    // Attacks and defences share one numbering, so the length is the higher of the two maxima: 7
    // as attacker and 9 as defender give 9, and the next match is 10. No matches give 0.
    const auto lengthOf = [&](std::int64_t id) {
        sqlite3_bind_int64(length.get(), 1, id);
        const std::int64_t value = sqlite3_step(length.get()) == SQLITE_ROW ? sqlite3_column_int64(length.get(), 0) : 0;
        sqlite3_reset(length.get());
        return value;
    };
    sqlite3_bind_text(player.get(), 1, nickname.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(player.get()) != SQLITE_ROW) {
        error = "no player " + nickname;
        return false;
    }
    const std::int64_t hero = sqlite3_column_int64(player.get(), 0);
    std::map<std::int64_t, std::int64_t> lengths; // id -> history length
    lengths[hero] = lengthOf(hero);
    std::vector<std::int64_t> others;
    while (sqlite3_step(opponents.get()) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(opponents.get(), 0);
        // The player may be among the first 50 and must not be matched against itself.
        if (id == hero) continue;
        others.push_back(id);
        lengths[id] = lengthOf(id);
    }
    if (others.empty()) {
        error = "no ranked opponents";
        return false;
    }
    // Start times rise by a second per row, in step with the sequence numbers: with a count of 100
    // they run from newest - 100 to newest - 1.
    const std::int64_t newest = unixNow() - 60;
    for (long i = 0; i < count; ++i) {
        const std::int64_t other = others[static_cast<std::size_t>(i) % others.size()];
        const bool attacked = i % 2 == 0;
        const std::int64_t attacker = attacked ? hero : other;
        const std::int64_t defender = attacked ? other : hero;
        sqlite3_bind_int64(insert.get(), 1, attacker);
        sqlite3_bind_int64(insert.get(), 2, defender);
        sqlite3_bind_int64(insert.get(), 3, newest - count + i);
        sqlite3_bind_int64(insert.get(), 4, i % 3 == 0 ? 2 : 1);
        // Lengths were read under the write lock, so counting on in memory stays correct without
        // querying again for each row. Both ids are already in the map.
        sqlite3_bind_int64(insert.get(), 5, ++lengths[attacker]);
        sqlite3_bind_int64(insert.get(), 6, ++lengths[defender]);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            error = sqlite3_errmsg(db.get());
            return false;
        }
        sqlite3_reset(insert.get());
    }
    return run(db.get(), "COMMIT", error);
}

} // namespace ranking::load
