// A database written by the first version of the server keeps its players
// and serves under the rules that came after it.
#include "ServerTestSupport.h"
#include "server/protocol/IntText.h"
#include "server/protocol/Replies.h"
#include "server/service/AccountKeys.h"
#include "server/storage/Sqlite.h"

namespace ranking::server::test {
namespace {

// The first version's tables, as its files hold them.
constexpr const char* kVersion1 = R"sql(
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
PRAGMA user_version = 1;
)sql";

// Players with an uploaded party, as the first version wrote them.
void addFirstVersionPlayers(Connection& db, std::initializer_list<std::pair<Account, const char*>> players)
{
    // Ids are left to SQLite, which numbers the rows of an empty table 1, 2 and so on in list
    // order. The history test refers to its players by those ids, so the order of the list
    // matters.
    for (const auto& [account, nickname] : players) {
        auto insert = db.query("INSERT INTO players (account_hash, nickname, created_at, uploaded, rank_data, "
                               "save_data) VALUES (?1, ?2, 0, 1, ?3, ?4)");
        // The row holds the hash of the account, not its text, so a test must keep the Account to
        // ask for the player later. Columns not listed take the table's defaults: no wins, defeats
        // or points, and not banned.
        insert.bindBlob(1, hashAccount(account))
            .bind(2, nickname)
            .bind(3, intsToString(encodeRankData(sampleRankData())))
            .bind(4, intsToString(encodeSaveData(sampleUnits())))
            .run();
    }
}

// Two old players whose names differ only in case must both survive the upgrade, while a new
// registration is held to the later rule.
TEST_F(RankingServerTest, AFirstVersionDatabaseKeepsItsPlayers)
{
    const std::string path = (folder_ / "first.db").string();
    const Account alice = *Account::parse("0123456789abcdef0123456789abcdef");
    const Account lowerAlice = *Account::parse("fedcba9876543210fedcba9876543210");
    {
        // The connection lives only in this block, so it is gone before the server opens the same
        // file.
        std::string error;
        auto db = Connection::open(path, error);
        ASSERT_TRUE(db) << error;
        db->execute(kVersion1);
        // Both registered before nicknames were compared without case.
        addFirstVersionPlayers(*db, {{alice, "Alice"}, {lowerAlice, "alice"}});
        // The calls above report nothing by themselves; this one check covers the script and the
        // inserts, so a broken setup stops here and not as a puzzling reply later.
        ASSERT_FALSE(db->failed());
    }
    // The server comes up on the prepared file, so the replies below come from upgraded rows.
    restart([&](ServerOptions& options) { options.databasePath = path; });

    EXPECT_EQ(parseMyInfo(post(request::myInfoGet(alice)).json)->nickname, "Alice");
    EXPECT_EQ(parseMyInfo(post(request::myInfoGet(lowerAlice)).json)->nickname, "alice");
    // "ALICE" differs from both stored names by exact comparison, so the table's UNIQUE nickname
    // alone would let it in. The refusal with "100" has to come from a comparison without case.
    EXPECT_EQ(post(request::accountCreate("ALICE")).error, "100");
    // Matches start, whatever entry count the first version's file gave.
    EXPECT_EQ(post(request::battleStart(alice)).error, "0");
}

// What the second version added to the first.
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
PRAGMA user_version = 2;
)sql";

// Starts from a second version file, whose stored nickname keys follow an older rule. The upgrade
// must leave the names alone, yet have them block new names under the present rule.
TEST_F(RankingServerTest, PlayersWhoseNamesNowLookAlikeKeepThemAndTheNamesAreTaken)
{
    const std::string path = (folder_ / "second.db").string();
    // Registered when names were only case-folded: a Latin and a Cyrillic
    // "Alice", and a "B0B" whose old key ("b0b") no "Bob" would have met.
    const struct
    {
        const char* key;
        const char* nickname;
        const char* oldKey;
    } players[] = {
        {"0123456789abcdef0123456789abcdef", "Alice", "alice"},
        {"fedcba9876543210fedcba9876543210", "\u0410lice", "\u0430lice"},
        {"ffeeddccbbaa99887766554433221100", "B0B", "b0b"},
    };
    {
        std::string error;
        auto db = Connection::open(path, error);
        ASSERT_TRUE(db) << error;
        db->execute(kVersion1);
        // Must follow kVersion1, because it alters the players table created there. It also moves
        // user_version from 1 to 2.
        db->execute(kVersion2);
        for (const auto& player : players) {
            // nickname_key is written by hand because the column added by kVersion2 has no default
            // and would otherwise be NULL, unlike the old keys this test is about.
            auto insert = db->query("INSERT INTO players (account_hash, nickname, nickname_key, created_at, "
                                    "uploaded, rank_data, save_data) VALUES (?1, ?2, ?3, 0, 1, ?4, ?5)");
            insert.bindBlob(1, hashAccount(*Account::parse(player.key)))
                .bind(2, player.nickname)
                .bind(3, player.oldKey)
                .bind(4, intsToString(encodeRankData(sampleRankData())))
                .bind(5, intsToString(encodeSaveData(sampleUnits())))
                .run();
        }
        ASSERT_FALSE(db->failed());
    }
    restart([&](ServerOptions& options) { options.databasePath = path; });

    for (const auto& player : players) {
        // Players are looked up by account, not by name, so each of the look-alikes must still be
        // reachable on its own.
        const auto info = parseMyInfo(post(request::myInfoGet(*Account::parse(player.key))).json);
        ASSERT_TRUE(info) << player.nickname;
        EXPECT_EQ(info->nickname, player.nickname);
        // The rows were inserted as uploaded and not banned, with 0 points; such a player still
        // has a place in the ranking.
        EXPECT_GT(info->ranking, 0);
    }
    for (const char* lookAlike : {"ALICE", "\uff21lice", "\u0430lice", "bob", "B\u03bfb"})
        EXPECT_EQ(post(request::accountCreate(lookAlike)).error, "100") << lookAlike;
    // A name that resembles none of the stored ones is still accepted, so the refusals above are
    // not given to every newcomer.
    EXPECT_EQ(post(request::accountCreate("Alicia")).error, "0");

    std::string error;
    auto db = Connection::open(path, error);
    auto version = db->query("PRAGMA user_version");
    ASSERT_TRUE(version.next());
    // The file was stamped 2 before the restart and must now carry the current schema version. A
    // schema step that raises the version needs this number raised too.
    EXPECT_EQ(version.integer(0), 5);
}

// Matches recorded before they were numbered keep their order in both
// players' histories (by when they ended, then by which started last), and
// the next match goes on top.
TEST_F(RankingServerTest, HistoriesOfAnEarlierFileKeepTheirOrder)
{
    const std::string path = (folder_ / "histories.db").string();
    const Account alice = *Account::parse("0123456789abcdef0123456789abcdef");
    const Account bob = *Account::parse("fedcba9876543210fedcba9876543210");
    {
        std::string error;
        auto db = Connection::open(path, error);
        ASSERT_TRUE(db) << error;
        db->execute(kVersion1);
        // Alice is listed first and gets id 1, Bob gets id 2; the match rows below depend on it.
        addFirstVersionPlayers(*db, {{alice, "Alice"}, {bob, "Bob"}});
        // Alice attacks, is attacked, and attacks again in the same minute.
        db->execute("INSERT INTO matches (id, player_id, opponent_id, started_at, state, ended_at, result, "
                    "player_gain, opponent_gain) VALUES (1, 1, 2, 0, 1, 60, 1, 20, -10), "
                    "(2, 2, 1, 0, 1, 120, 1, 20, -10), (3, 1, 2, 0, 1, 120, 2, -10, 20)");
        ASSERT_FALSE(db->failed());
    }
    restart([&](ServerOptions& options) { options.databasePath = path; });

    // Each row as when it ended and "1" attacked / "2" defended.
    const auto history = [this](const Account& account) {
        std::vector<std::string> rows;
        const HttpReply reply = post(request::battleHistoryList(account));
        // A reply that is not an object leaves the rows empty, which then shows as a mismatch in
        // the comparisons below.
        if (reply.json.IsObject() && reply.json["history_list"].IsArray()) {
            for (const auto& row : reply.json["history_list"].GetArray())
                rows.push_back(std::string(row[1].GetString()) + " " + row[3].GetString());
        }
        return rows;
    };
    // Match 1 ended at second 60, shown as 00:01; matches 2 and 3 both ended at 120, shown as
    // 00:02. All three started at 0, so the higher id decides the tie and the order is 3, 2, 1.
    // Alice attacked in 3 and 1 and defended in 2; Bob's list has the same times with the roles
    // swapped.
    EXPECT_EQ(history(alice), (std::vector<std::string> {"01-01 00:02 1", "01-01 00:02 2", "01-01 00:01 1"}));
    EXPECT_EQ(history(bob), (std::vector<std::string> {"01-01 00:02 2", "01-01 00:02 1", "01-01 00:01 2"}));

    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    // The driven clock moves on between start and end, so this match ends ten seconds after it
    // began.
    now_ += 10;
    // The zeros agree with Alice's stored record: the matches were inserted directly, so her win,
    // defeat and point columns still hold their defaults.
    ASSERT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "0");
    const auto after = history(alice);
    // Stops the test unless there are four rows, since the lines below index the first one and
    // step past it.
    ASSERT_EQ(after.size(), 4u);
    // Only the last character, the attacker's "1", is compared, because the time before it depends
    // on the test clock.
    EXPECT_EQ(after[0].substr(after[0].size() - 1), "1");
    EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()),
              (std::vector<std::string> {"01-01 00:02 1", "01-01 00:02 2", "01-01 00:01 1"}));
}

// A file of a newer server is refused by the server and by every operator
// command, and left as it was: its players, its version, its journal.
TEST_F(RankingServerTest, ANewerServersFileIsRefusedAndLeftAsItWas)
{
    const std::string path = (folder_ / "newer.db").string();
    {
        std::string error;
        auto db = Connection::open(path, error);
        ASSERT_TRUE(db) << error;
        db->execute(kVersion1);
        // Has to come after kVersion1, which ends by setting the version to 1.
        db->execute("PRAGMA user_version = 99");
        ASSERT_FALSE(db->failed());
    }
    const auto state = [&path] {
        std::string error;
        auto db = Connection::open(path, error);
        auto mode = db->query("PRAGMA journal_mode");
        const std::string journal = mode.next() ? mode.text(0) : "";
        auto version = db->query("PRAGMA user_version");
        return journal + " " + std::to_string(version.next() ? version.integer(0) : -1);
    };
    // Fixes the starting point for the last check. SQLite records a switch to WAL in the file
    // itself, so a server that changed the mode before looking at the version would be noticed
    // there.
    ASSERT_EQ(state(), "delete 99");

    ServerOptions options;
    options.databasePath = path;
    std::string error;
    EXPECT_FALSE(RankingServer::start(options, error));
    // Checks the reason as well as the failure, so that a start refused for some other cause does
    // not pass.
    EXPECT_NE(error.find("newer server"), std::string::npos) << error;
    EXPECT_EQ(runServerProgram({"ban", path, "Alice"}), 1);
    EXPECT_EQ(runServerProgram({"seed", path, "3"}), 1);
    // Read again after the server start and both commands, so a change of version or a lasting
    // change of journal mode by any of the three is caught here.
    EXPECT_EQ(state(), "delete 99");
}

} // namespace
} // namespace ranking::server::test
