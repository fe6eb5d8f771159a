/*
 * Each method prepares a statement, binds its numbered parameters and runs or steps it; full rows
 * turn into Player values through readPlayer, by way of one() or all(). The two ranking walks,
 * rankedFrom and nearest, take the level points first and then share rankedBelow for everything
 * under them. Nothing here begins or ends a transaction, so a method that runs several statements
 * sees one state of the table only inside a transaction its caller holds open.
 */
#include "server/storage/Players.h"

#include <algorithm>
#include <cstdlib>

#include "server/storage/NicknameKey.h"
#include "server/storage/RankedSql.h"

namespace ranking::server {

namespace {

// The order is a contract with readPlayer, which reads by position: id is 0, away_gain_point is
// 12. A column put in the middle shifts every index after it.
#define PLAYER_COLUMNS                                                                                       \
    "id, nickname, win, defeat, point, uploaded, banned, rank_data, save_data, away_battle_count, "          \
    "away_win, "                                                                                             \
    "away_defeat, away_gain_point"

// A bare AND chain without parentheses, so the queries below may only add further AND terms to it;
// an OR beside it would group wrongly.
#define RANKED RANKED_PLAYER_SQL("")

// The query must stand on a row selected with PLAYER_COLUMNS.
Player readPlayer(const Query& query)
{
    Player player;
    player.id = query.integer(0);
    player.nickname = query.text(1);
    player.win = query.integer(2);
    player.defeat = query.integer(3);
    player.point = query.integer(4);
    player.uploaded = query.integer(5) != 0;
    player.banned = query.integer(6) != 0;
    player.rankData = query.text(7);
    player.saveData = query.text(8);
    player.awayBattleCount = query.integer(9);
    player.awayWin = query.integer(10);
    player.awayDefeat = query.integer(11);
    player.awayGainPoint = query.integer(12);
    return player;
}

} // namespace

// Steps once, so further rows are not looked at; no row gives nullopt.
std::optional<Player> Players::one(Query& query)
{
    if (!query.next()) return std::nullopt;
    return readPlayer(query);
}

std::vector<Player> Players::all(Query& query)
{
    // Rows keep the order of the statement's ORDER BY, which the ranking methods rely on.
    std::vector<Player> players;
    while (query.next()) players.push_back(readPlayer(query));
    return players;
}

bool Players::nicknameTaken(std::string_view nickname)
{
    // The plain nickname too: it is unique on its own, whatever the keys
    // of players registered before keys were kept.
    auto query = db_.query("SELECT 1 FROM players WHERE nickname_key = ?1 OR nickname = ?2");
    // nicknameKey needs valid UTF-8, so the caller must have checked the nickname before asking.
    query.bind(1, nicknameKey(nickname)).bind(2, nickname);
    return query.next();
}

std::int64_t Players::add(const AccountHash& accountHash, std::string_view nickname, std::int64_t now)
{
    auto query = db_.query("INSERT INTO players (account_hash, nickname, nickname_key, created_at) "
                           "VALUES (?1, ?2, ?3, ?4)");
    query.bindBlob(1, accountHash).bind(2, nickname).bind(3, nicknameKey(nickname)).bind(4, now).run();
    // This is the id of the connection's latest insert, so no other insert may come between the
    // statement and this call.
    return db_.lastInsertId();
}

std::int64_t Players::addRanked(const AccountHash& accountHash, std::string_view nickname, std::int64_t now,
                                std::int64_t point, std::string_view rankData, std::string_view saveData)
{
    // With uploaded written as 1 here, the player enters the ranking at `point` directly, without
    // first standing there with other points.
    auto query = db_.query("INSERT INTO players (account_hash, nickname, nickname_key, created_at, point, "
                           "uploaded, rank_data, save_data) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7)");
    query.bindBlob(1, accountHash)
        .bind(2, nickname)
        .bind(3, nicknameKey(nickname))
        .bind(4, now)
        .bind(5, point)
        .bind(6, rankData)
        .bind(7, saveData)
        .run();
    return db_.lastInsertId();
}

std::optional<Player> Players::byAccount(const AccountHash& accountHash)
{
    auto query = db_.query("SELECT " PLAYER_COLUMNS " FROM players WHERE account_hash = ?1");
    query.bindBlob(1, accountHash);
    return one(query);
}

// Compares the nickname itself and not its key, so a look-alike that nicknameTaken reports as
// taken need not be found here.
std::optional<Player> Players::byNickname(std::string_view nickname)
{
    auto query = db_.query("SELECT " PLAYER_COLUMNS " FROM players WHERE nickname = ?1");
    query.bind(1, nickname);
    return one(query);
}

std::optional<Player> Players::byId(std::int64_t id)
{
    auto query = db_.query("SELECT " PLAYER_COLUMNS " FROM players WHERE id = ?1");
    query.bind(1, id);
    return one(query);
}

// The first upload brings a player who is not banned into the ranking with the points already in
// the row; a later one replaces the party and moves no one. An id without a row changes nothing.
void Players::saveParty(std::int64_t id, std::string_view rankData, std::string_view saveData)
{
    auto query = db_.query("UPDATE players SET rank_data = ?2, save_data = ?3, uploaded = 1 WHERE id = ?1");
    query.bind(1, id).bind(2, rankData).bind(3, saveData).run();
}

// Writes whole values, not differences, so `player` should be read in the same transaction, or a
// change made in between is overwritten. The banned and uploaded flags of the copy are not
// written.
void Players::saveStanding(const Player& player)
{
    auto query = db_.query(
        "UPDATE players SET win = ?2, defeat = ?3, point = ?4, away_battle_count = ?5, away_win = ?6, "
        "away_defeat = ?7, away_gain_point = ?8 WHERE id = ?1");
    query.bind(1, player.id)
        .bind(2, player.win)
        .bind(3, player.defeat)
        .bind(4, player.point)
        .bind(5, player.awayBattleCount)
        .bind(6, player.awayWin)
        .bind(7, player.awayDefeat)
        .bind(8, player.awayGainPoint)
        .run();
}

// Points stay as they are, so the player keeps its place.
void Players::clearAway(std::int64_t id)
{
    auto query = db_.query(
        "UPDATE players SET away_battle_count = 0, away_win = 0, away_defeat = 0, away_gain_point = 0 "
        "WHERE id = ?1");
    query.bind(1, id).run();
}

// Points and party stay in the row, so lifting a ban puts the player back with the points it had.
void Players::setBanned(std::int64_t id, bool banned)
{
    auto query = db_.query("UPDATE players SET banned = ?2 WHERE id = ?1");
    query.bind(1, id).bind(2, banned ? 1 : 0).run();
}

std::vector<Player> Players::rankedFrom(const RankKey& first, std::int64_t count)
{
    // SQLite takes a negative LIMIT as no limit at all, so such counts must not reach the queries.
    if (count <= 0) return {};
    // The rest of the first key's points, then the points below it: each
    // a range of the ranking's index, so nothing before `first` is read.
    std::vector<Player> players;
    {
        auto same = db_.query("SELECT " PLAYER_COLUMNS " FROM players WHERE " RANKED
                              " AND point = ?1 AND id >= ?2 ORDER BY id LIMIT ?3");
        same.bind(1, first.point).bind(2, first.id).bind(3, count);
        players = all(same);
    }
    // From {50, 7} with a count of 3, if ids 7 and 9 hold 50 points, one is left for the best
    // player below 50.
    const auto left = count - static_cast<std::int64_t>(players.size());
    if (left > 0) {
        for (auto& player : rankedBelow(first.point, left)) players.push_back(std::move(player));
    }
    return players;
}

// The strict < keeps these rows apart from those level with `point`, which both callers fetch
// themselves. `count` must be positive, as both callers see to.
std::vector<Player> Players::rankedBelow(std::int64_t point, std::int64_t count)
{
    auto below = db_.query("SELECT " PLAYER_COLUMNS " FROM players WHERE " RANKED
                           " AND point < ?1 ORDER BY point DESC, id LIMIT ?2");
    below.bind(1, point).bind(2, count);
    return all(below);
}

// Takes up to `count` players from each side, since the nearest may all lie on one. Around 100
// points with a count of 2 and others at 103, 101, 99 and 98, the candidates are 101, 103, 99, 98;
// sorted by distance they are 101, 99, 98, 103, and 101 and 99 remain.
std::vector<Player> Players::nearest(const Player& around, std::int64_t count)
{
    if (count <= 0) return {};
    // Above (or level with) the player: its own points, then each higher
    // points value in turn, each in the order of registration. Every step
    // is a seek in the ranking's index, however many players share points.
    std::vector<Player> candidates;
    for (std::optional<std::int64_t> points = around.point; points;) {
        const auto wanted = count - static_cast<std::int64_t>(candidates.size());
        {
            auto level = db_.query("SELECT " PLAYER_COLUMNS " FROM players WHERE " RANKED
                                   " AND point = ?1 AND id != ?2 ORDER BY id LIMIT ?3");
            level.bind(1, *points).bind(2, around.id).bind(3, wanted);
            for (auto& player : all(level)) candidates.push_back(std::move(player));
        }
        if (static_cast<std::int64_t>(candidates.size()) >= count) break;
        // The lowest points value above this level; being strictly higher, it moves the loop on
        // until no level is left.
        auto higher = db_.query("SELECT point FROM players WHERE " RANKED " AND point > ?1 ORDER BY point LIMIT 1");
        higher.bind(1, *points);
        points = higher.next() ? std::optional(higher.integer(0)) : std::nullopt;
    }
    // Below: the ranking's own order from the next lower points on.
    for (auto& player : rankedBelow(around.point, count)) candidates.push_back(std::move(player));

    // The sort must be stable: candidates arrive level and above first, then below, and by id
    // within one points value, which settles ties in distance.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Player& a, const Player& b) {
        return std::llabs(a.point - around.point) < std::llabs(b.point - around.point);
    });
    if (candidates.size() > static_cast<std::size_t>(count))
        candidates.resize(static_cast<std::size_t>(count));
    return candidates;
}

} // namespace ranking::server
