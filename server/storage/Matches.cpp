#include "server/storage/Matches.h"

namespace ranking::server {

namespace {

constexpr std::int64_t kOpen = 0;
constexpr std::int64_t kRecorded = 1;
constexpr std::int64_t kAbandoned = 2;
constexpr std::int64_t kWon = 1;
constexpr std::int64_t kLost = 2;

} // namespace

std::int64_t Matches::start(std::int64_t playerId, std::int64_t opponentId, std::int64_t now)
{
    auto abandon = db_.query("UPDATE matches SET state = ?2 WHERE player_id = ?1 AND state = ?3");
    abandon.bind(1, playerId).bind(2, kAbandoned).bind(3, kOpen).run();
    auto insert = db_.query(
        "INSERT INTO matches (player_id, opponent_id, started_at, state) VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, playerId).bind(2, opponentId).bind(3, now).bind(4, kOpen).run();
    return db_.lastInsertId();
}

std::optional<OpenMatch> Matches::open(std::int64_t playerId)
{
    auto query = db_.query("SELECT id, opponent_id, started_at FROM matches WHERE player_id = ?1 AND state = "
                           "?2 ORDER BY id DESC LIMIT 1");
    query.bind(1, playerId).bind(2, kOpen);
    if (!query.next()) return std::nullopt;
    return OpenMatch {query.integer(0), query.integer(1), query.integer(2)};
}

bool Matches::record(std::int64_t matchId, bool playerWon, std::int64_t now, std::int64_t playerGain,
                     std::int64_t opponentGain)
{
    // The state test makes a second end of the same match change nothing.
    auto query = db_.query(
        "UPDATE matches SET state = ?2, ended_at = ?3, result = ?4, player_gain = ?5, opponent_gain = ?6 "
        "WHERE id = ?1 AND state = ?7");
    query.bind(1, matchId)
        .bind(2, kRecorded)
        .bind(3, now)
        .bind(4, playerWon ? kWon : kLost)
        .bind(5, playerGain)
        .bind(6, opponentGain)
        .bind(7, kOpen)
        .run();
    return db_.changes() == 1;
}

std::vector<HistoryEntry> Matches::history(std::int64_t playerId, std::int64_t first, std::int64_t count)
{
    // The page is chosen from the two partial indexes alone (each side of
    // the union walks one, and they hold all it orders by), so the rows
    // skipped to reach a late page cost an index step each; only the
    // page's own rows are then read whole.
    auto query = db_.query(
        "SELECT o.id, o.nickname, o.win, o.defeat, o.point, o.uploaded, o.banned, o.rank_data, page.ended_at, "
        "       CASE WHEN page.attacked THEN m.result = ?4 ELSE m.result != ?4 END, page.attacked, "
        "       CASE WHEN page.attacked THEN m.player_gain ELSE m.opponent_gain END "
        "FROM (SELECT id, ended_at, 1 AS attacked FROM matches WHERE player_id = ?1 AND state = ?5 "
        "      UNION ALL "
        "      SELECT id, ended_at, 0 AS attacked FROM matches WHERE opponent_id = ?1 AND state = ?5 "
        "      ORDER BY 2 DESC, 1 DESC LIMIT ?2 OFFSET ?3) page "
        "JOIN matches m ON m.id = page.id "
        "JOIN players o ON o.id = CASE WHEN page.attacked THEN m.opponent_id ELSE m.player_id END "
        "ORDER BY page.ended_at DESC, page.id DESC");
    query.bind(1, playerId).bind(2, count).bind(3, first - 1).bind(4, kWon).bind(5, kRecorded);
    std::vector<HistoryEntry> entries;
    while (query.next()) {
        HistoryEntry entry;
        entry.other.id = query.integer(0);
        entry.other.nickname = query.text(1);
        entry.other.win = query.integer(2);
        entry.other.defeat = query.integer(3);
        entry.other.point = query.integer(4);
        entry.other.uploaded = query.integer(5) != 0;
        entry.other.banned = query.integer(6) != 0;
        entry.other.rankData = query.text(7);
        entry.endedAt = query.integer(8);
        entry.won = query.integer(9) != 0;
        entry.attacked = query.integer(10) != 0;
        entry.gain = query.integer(11);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::int64_t> Settings::value(std::string_view name)
{
    auto query = db_.query("SELECT value FROM settings WHERE name = ?1");
    query.bind(1, name);
    if (!query.next()) return std::nullopt;
    return query.integer(0);
}

void Settings::setValue(std::string_view name, std::int64_t value)
{
    auto query = db_.query(
        "INSERT INTO settings (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET value = ?2");
    query.bind(1, name).bind(2, value).run();
}

bool Settings::closed()
{
    return value("closed").value_or(0) != 0;
}

void Settings::setClosed(bool closed)
{
    setValue("closed", closed ? 1 : 0);
}

std::int64_t Settings::rankingGeneration()
{
    return value("ranking_generation").value_or(0);
}

void Settings::raiseRankingGeneration()
{
    auto query = db_.query("INSERT INTO settings (name, value) VALUES ('ranking_generation', 1) ON CONFLICT "
                           "(name) DO UPDATE SET value = value + 1");
    query.run();
}

} // namespace ranking::server
