/*
 * Keeps ranking matches and named integer settings in the database, through the connection each
 * class is given. A match goes from open to abandoned (start) or recorded (record); only record
 * gives it a number in each player's history, and historyLength and history rest on those numbers.
 * In Settings, noteRankingChange raises the ranking generation and stores one player's change
 * beside it. No method here begins a transaction, so steps that must hold together need one from
 * the caller.
 */
#include "server/storage/Matches.h"

#include <algorithm>

namespace ranking::server {

namespace {

constexpr std::int64_t kOpen = 0;
constexpr std::int64_t kRecorded = 1;
constexpr std::int64_t kAbandoned = 2;
// The result is stored from the side of the player who started the match.
constexpr std::int64_t kWon = 1;
constexpr std::int64_t kLost = 2;

} // namespace

std::int64_t Matches::start(std::int64_t playerId, std::int64_t opponentId, std::int64_t now)
{
    // This comes before the insert, or the new match would be abandoned with the old. An abandoned
    // match gets no history number and so shows up in neither history.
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

// Each player's next number is one above the highest they hold on either side: with 3 the highest
// among matches they started and 5 among those they defended, this one gets 6. COALESCE turns an
// empty side into 0, since SQLite's MAX of two values is null if either is. The match itself is
// still open while the numbers are computed, so it does not count.
bool Matches::record(std::int64_t matchId, bool playerWon, std::int64_t now, std::int64_t playerGain,
                     std::int64_t opponentGain)
{
    // The state test makes a second end of the same match change nothing.
    // The match becomes the newest of both players' histories.
    auto query = db_.query(
        "UPDATE matches SET state = 1, ended_at = ?2, result = ?3, player_gain = ?4, opponent_gain = ?5, "
        "  player_seq = (SELECT MAX(COALESCE((SELECT MAX(player_seq) FROM matches WHERE player_id = m.player_id "
        "                                     AND state = 1), 0), "
        "                            COALESCE((SELECT MAX(opponent_seq) FROM matches WHERE opponent_id = m.player_id "
        "                                     AND state = 1), 0)) + 1 FROM matches m WHERE m.id = ?1), "
        "  opponent_seq = (SELECT MAX(COALESCE((SELECT MAX(player_seq) FROM matches WHERE player_id = m.opponent_id "
        "                                       AND state = 1), 0), "
        "                              COALESCE((SELECT MAX(opponent_seq) FROM matches "
        "                                        WHERE opponent_id = m.opponent_id AND state = 1), 0)) + 1 "
        "                  FROM matches m WHERE m.id = ?1) "
        "WHERE id = ?1 AND state = 0");
    static_assert(kOpen == 0 && kRecorded == 1, "the partial indexes name the states as numbers");
    query.bind(1, matchId).bind(2, now).bind(3, playerWon ? kWon : kLost).bind(4, playerGain).bind(5, opponentGain).run();
    return db_.changes() == 1;
}

// Numbers are handed out from 1 upward, so the highest on either side is also the length; it is 0
// for a player without recorded matches.
std::int64_t Matches::historyLength(std::int64_t playerId)
{
    auto query = db_.query(
        "SELECT MAX(COALESCE((SELECT MAX(player_seq) FROM matches WHERE player_id = ?1 AND state = 1), 0), "
        "           COALESCE((SELECT MAX(opponent_seq) FROM matches WHERE opponent_id = ?1 AND state = 1), 0))");
    query.bind(1, playerId);
    return query.next() ? query.integer(0) : 0;
}

std::vector<HistoryEntry> Matches::history(std::int64_t playerId, std::int64_t first, std::int64_t count)
{
    // Every recorded match holds its number in both players' histories,
    // so the page is a range of those numbers, read from the two partial
    // indexes: it costs the same wherever it starts.
    const std::int64_t newest = historyLength(playerId) - (first - 1);
    if (first < 1 || count < 1 || newest < 1) return {};
    // The newest match has the highest number. With 10 matches, first 3 and count 4, newest is 10
    // - 2 = 8 and oldest is 8 - 4 + 1 = 5, so the page holds 8, 7, 6, 5. The last page stops at 1.
    const std::int64_t oldest = std::max<std::int64_t>(1, newest - count + 1);
    // Here attacked is 1 for matches this player started and 0 for those they defended. It picks
    // the other player and the gain, and turns the stored result round for the defender.
    auto query = db_.query(
        "SELECT o.id, o.nickname, o.win, o.defeat, o.point, o.uploaded, o.banned, o.rank_data, m.ended_at, "
        "       CASE WHEN page.attacked THEN m.result = ?4 ELSE m.result != ?4 END, page.attacked, "
        "       CASE WHEN page.attacked THEN m.player_gain ELSE m.opponent_gain END "
        "FROM (SELECT id, player_seq AS seq, 1 AS attacked FROM matches "
        "      WHERE player_id = ?1 AND state = 1 AND player_seq BETWEEN ?2 AND ?3 "
        "      UNION ALL "
        "      SELECT id, opponent_seq, 0 FROM matches "
        "      WHERE opponent_id = ?1 AND state = 1 AND opponent_seq BETWEEN ?2 AND ?3) page "
        "JOIN matches m ON m.id = page.id "
        "JOIN players o ON o.id = CASE WHEN page.attacked THEN m.opponent_id ELSE m.player_id END "
        "ORDER BY page.seq DESC");
    query.bind(1, playerId).bind(2, oldest).bind(3, newest).bind(4, kWon);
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
    // One statement does the step, so no earlier read is needed. The first raise stores 1, one
    // above the 0 that rankingGeneration gives for a missing row.
    auto query = db_.query("INSERT INTO settings (name, value) VALUES ('ranking_generation', 1) ON CONFLICT "
                           "(name) DO UPDATE SET value = value + 1");
    query.run();
}

void Settings::noteRankingChange(std::int64_t playerId, std::optional<std::int64_t> from,
                                 std::optional<std::int64_t> to)
{
    // Raised first, so that the note carries the new generation.
    raiseRankingGeneration();
    const std::int64_t generation = rankingGeneration();
    auto note = db_.query("INSERT INTO ranking_changes (generation, player_id, old_point, new_point) "
                          "VALUES (?1, ?2, ?3, ?4)");
    note.bind(1, generation).bind(2, playerId);
    // SQLite takes a parameter left unbound as null, which is how a missing side is stored.
    if (from) note.bind(3, *from);
    if (to) note.bind(4, *to);
    note.run();
    // A server further behind than the changes kept loads its places whole.
    constexpr std::int64_t kChangesKept = 256;
    // At generation 300 this deletes notes up to 44 and keeps 45 to 300.
    auto forget = db_.query("DELETE FROM ranking_changes WHERE generation <= ?1");
    forget.bind(1, generation - kChangesKept).run();
}

} // namespace ranking::server
