#include "server/storage/Schema.h"

#include <utility>
#include <vector>

#include "server/log/ServerLog.h"
#include "server/storage/Matches.h"
#include "server/storage/NicknameKey.h"

namespace ranking::server {

namespace {

constexpr int kSchemaVersion = 5;

// Players are ranked by points, then by who registered first; only players
// who are not banned and have uploaded a party appear in the ranking, and
// the partial index holds exactly those.
//
// A match is open (state 0) from battle_start until its end is recorded
// (state 1) once; a match left open is recorded as lost when its player
// starts another or reports it too late. State 2 (abandoned, uncounted) is
// only found in files written before version 2. Recorded matches form both
// players' histories.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE players (
    id                INTEGER PRIMARY KEY,
    account_hash      BLOB    NOT NULL UNIQUE,
    nickname          TEXT    NOT NULL UNIQUE,
    created_at        INTEGER NOT NULL,
    win               INTEGER NOT NULL DEFAULT 0,
    defeat            INTEGER NOT NULL DEFAULT 0,
    point             INTEGER NOT NULL DEFAULT 0,
    uploaded          INTEGER NOT NULL DEFAULT 0,
    rank_data         TEXT    NOT NULL DEFAULT '0 1 0 1 0',
    save_data         TEXT    NOT NULL DEFAULT '0',
    away_battle_count INTEGER NOT NULL DEFAULT 0,
    away_win          INTEGER NOT NULL DEFAULT 0,
    away_defeat       INTEGER NOT NULL DEFAULT 0,
    away_gain_point   INTEGER NOT NULL DEFAULT 0,
    banned            INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX players_ranked ON players (point DESC, id) WHERE banned = 0 AND uploaded = 1;

CREATE TABLE matches (
    id            INTEGER PRIMARY KEY,
    player_id     INTEGER NOT NULL REFERENCES players (id),
    opponent_id   INTEGER NOT NULL REFERENCES players (id),
    started_at    INTEGER NOT NULL,
    state         INTEGER NOT NULL DEFAULT 0,
    ended_at      INTEGER,
    result        INTEGER,
    player_gain   INTEGER,
    opponent_gain INTEGER
);
CREATE INDEX matches_open ON matches (player_id) WHERE state = 0;
CREATE INDEX matches_fought ON matches (player_id, ended_at) WHERE state = 1;
CREATE INDEX matches_defended ON matches (opponent_id, ended_at) WHERE state = 1;

CREATE TABLE settings (
    name  TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
)sql";

// Version 2: nicknames are told apart by their key; and recent
// registrations are kept by address, for an hour, to limit them. It also
// gave each player a count of ranking-match entries (`entries`,
// `entry_time`), which the server no longer reads or writes: the entries
// are the device's, where a refill bought with gold happens out of the
// server's sight. The columns stay, so that a file still opens with the
// server that wrote it before.
constexpr const char* kVersion2 = R"sql(
ALTER TABLE players ADD COLUMN nickname_key TEXT;
ALTER TABLE players ADD COLUMN entries INTEGER NOT NULL DEFAULT 8;
ALTER TABLE players ADD COLUMN entry_time INTEGER NOT NULL DEFAULT 0;
CREATE INDEX players_nickname_key ON players (nickname_key);

CREATE TABLE registrations (
    address    TEXT    NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX registrations_recent ON registrations (address, created_at);
)sql";

int schemaVersion(Connection& connection)
{
    auto query = connection.query("PRAGMA user_version");
    return query.next() ? static_cast<int>(query.integer(0)) : -1;
}

// Version 3: nickname keys follow the rule and the Unicode tables named by
// the "nickname_key_rule" setting. A server of version 2 would key new
// names by its own rule, so it may not open the file.
constexpr const char* kVersion3 = "PRAGMA user_version = 3";

// Makes every player's nickname key again when the stored keys were made by
// another rule (or by another version of the Unicode tables). Two players
// whose names now share a key keep both names and accounts; only a new
// registration of that key is refused.
void refreshNicknameKeys(Connection& connection)
{
    Settings settings(connection);
    const std::int64_t rule = nicknameKeyRule();
    if (settings.value("nickname_key_rule") == rule) return;

    std::vector<std::pair<std::int64_t, std::string>> nicknames;
    {
        auto query = connection.query("SELECT id, nickname FROM players");
        while (query.next()) nicknames.emplace_back(query.integer(0), query.text(1));
    }
    for (const auto& [id, nickname] : nicknames) {
        auto update = connection.query("UPDATE players SET nickname_key = ?2 WHERE id = ?1");
        update.bind(1, id).bind(2, nicknameKey(nickname)).run();
    }
    settings.setValue("nickname_key_rule", rule);
    if (nicknames.empty()) return;

    auto shared = connection.query("SELECT COUNT(*) FROM players WHERE nickname_key IN "
                                   "(SELECT nickname_key FROM players GROUP BY nickname_key HAVING COUNT(*) > 1)");
    const std::int64_t sharing = shared.next() ? shared.integer(0) : 0;
    serverLog("database: nickname keys made again for %zu players; %lld of them share a key with another, "
              "and all keep their names",
              nicknames.size(), static_cast<long long>(sharing));
}

// Version 4: every recorded match carries its place in each player's
// history (1 = that player's first), so a page of a history is a range of
// an index wherever it starts; numbered oldest first as histories were
// ordered before. Registrations are found by time too, so that forgetting
// old ones never walks the whole table. And an operator's change to the
// ranking is kept beside its generation, for a running server to apply it
// in place.
constexpr const char* kVersion4 = R"sql(
ALTER TABLE matches ADD COLUMN player_seq INTEGER;
ALTER TABLE matches ADD COLUMN opponent_seq INTEGER;
CREATE TEMP TABLE history_numbers AS
    SELECT id, attacked, ROW_NUMBER() OVER (PARTITION BY who ORDER BY ended_at, id) AS seq
    FROM (SELECT id, player_id AS who, ended_at, 1 AS attacked FROM matches WHERE state = 1
          UNION ALL
          SELECT id, opponent_id, ended_at, 0 FROM matches WHERE state = 1);
UPDATE matches SET player_seq = n.seq FROM temp.history_numbers n WHERE n.id = matches.id AND n.attacked = 1;
UPDATE matches SET opponent_seq = n.seq FROM temp.history_numbers n WHERE n.id = matches.id AND n.attacked = 0;
DROP TABLE temp.history_numbers;
DROP INDEX matches_fought;
DROP INDEX matches_defended;
CREATE INDEX matches_fought ON matches (player_id, player_seq) WHERE state = 1;
CREATE INDEX matches_defended ON matches (opponent_id, opponent_seq) WHERE state = 1;

CREATE INDEX registrations_time ON registrations (created_at);

CREATE TABLE ranking_changes (
    generation INTEGER PRIMARY KEY,
    player_id  INTEGER,
    old_point  INTEGER,
    new_point  INTEGER
);
PRAGMA user_version = 4;
)sql";

// Version 5: a registration also notes the site it came from (an IPv6 /48),
// which is limited as a whole beside each of its subscribers.
constexpr const char* kVersion5 = R"sql(
ALTER TABLE registrations ADD COLUMN site TEXT;
CREATE INDEX registrations_site ON registrations (site, created_at);
PRAGMA user_version = 5;
)sql";

} // namespace

bool prepareConnection(Connection& connection, std::string& error)
{
    // WAL lets readers run beside the one writer; NORMAL syncs at each
    // checkpoint, which keeps every commit through a crash of this process.
    connection.execute("PRAGMA foreign_keys = ON");
    connection.execute("PRAGMA synchronous = NORMAL");
    if (connection.failed()) error = "cannot set the connection's options";
    return !connection.failed();
}

bool prepareDatabase(Connection& connection, std::string& error)
{
    // A file of a newer server is left as it is, its journal mode too: that
    // server may keep it otherwise. (Checked again below, inside the
    // transaction, against a newer server upgrading it meanwhile.)
    if (schemaVersion(connection) > kSchemaVersion) {
        error = "the database was written by a newer server";
        return false;
    }
    connection.execute("PRAGMA journal_mode = WAL");
    if (!prepareConnection(connection, error)) return false;

    connection.begin(Connection::Access::Write);
    const int version = schemaVersion(connection);
    if (version < 0 || version > kSchemaVersion) connection.fail("unknown schema version");
    if (version == 0) connection.execute(kCreateTables);
    if (version <= 1) connection.execute(kVersion2);
    if (version <= 2) connection.execute(kVersion3);
    if (version <= 3) connection.execute(kVersion4);
    if (version <= 4) connection.execute(kVersion5);
    static_assert(kSchemaVersion == 5, "every version's step is above");
    refreshNicknameKeys(connection);
    if (!connection.finish()) {
        error = version > kSchemaVersion ? "the database was written by a newer server"
                                         : "cannot create the tables";
        return false;
    }
    return true;
}

} // namespace ranking::server
