// The operator's commands through the executable, on the running server's
// database, the practice opponents of a new file, and the executable's own
// start.
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <set>

#include <httplib.h>

#include "ServerProcess.h"
#include "ServerTestSupport.h"
#include "server/admin/Admin.h"
#include "server/admin/SeededPlayers.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/PartyCodec.h"
#include "server/protocol/Replies.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/Matches.h"

namespace ranking::server::test {
namespace {

// Reads the file's bytes unchanged. A path that can't be opened gives an empty string instead of
// an error, so a caller that needs real content has to check for it.
std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or replaces what it held. The stream is a temporary, so it is flushed and
// closed by the end of the statement, and code that opens the path next finds all the bytes there.
void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The ban is made by a separate process on the database the server has open, so each reply after
// it shows that the running server picks the change up without a restart.
TEST_F(RankingServerTest, ABannedPlayerIsToldAndLeavesTheRanking)
{
    const Account alice = registerWithParty("Alice");
    const Account bob = registerWithParty("Bob");
    ASSERT_EQ(runServerProgram({"ban", databasePath_, "Bob"}), 0);

    const auto bobInfo = parseMyInfo(post(request::myInfoGet(bob)).json);
    ASSERT_TRUE(bobInfo);
    EXPECT_TRUE(bobInfo->banned);
    EXPECT_EQ(bobInfo->ranking, 0);
    // Two players are registered, so a single row means Bob's is gone and Alice's is still there.
    EXPECT_EQ(parseRankList(post(request::rankListOfBest()).json)->rows.size(), 1u);
    EXPECT_EQ(post(request::playerInfoGet("Bob")).error, "1");
    EXPECT_EQ(post(request::battleStart(bob)).error, "101");
    // The only other player is banned: no opponent for Alice either.
    EXPECT_EQ(post(request::battleStart(alice)).error, "101");
    // A banned player can still read their own info, as above, but a write is refused, with a code
    // of its own.
    EXPECT_EQ(post(request::myInfoModify(bob, encodeRankData({}), encodeSaveData({}))).error, "3");

    ASSERT_EQ(runServerProgram({"unban", databasePath_, "Bob"}), 0);
    EXPECT_FALSE(parseMyInfo(post(request::myInfoGet(bob)).json)->banned);
    // Bob is the only opponent Alice can have, so her battle starting shows that he can be drawn
    // again.
    EXPECT_EQ(post(request::battleStart(alice)).error, "0");

    // The exit status tells the two failures apart: 1 for a nickname no player has, 2 for a
    // command line without its nickname.
    EXPECT_EQ(runServerProgram({"ban", databasePath_, "Nobody"}), 1);
    EXPECT_EQ(runServerProgram({"ban", databasePath_}), 2);
}

// The match has to start before the arena closes, since its result is what must still be accepted
// afterwards.
TEST_F(RankingServerTest, AClosedArenaTurnsVisitorsAwayButFinishesMatches)
{
    const Account alice = registerWithParty("Alice");
    registerWithParty("Bob");
    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    ASSERT_EQ(runServerProgram({"close", databasePath_}), 0);

    const HttpReply closed = postTo(server_->firstAddress(), request::serverInfoGet());
    // Being closed is not an error: the request succeeds, and the reply carries the closed flag
    // and leaves out the server address.
    ASSERT_EQ(closed.error, "0");
    EXPECT_TRUE(parseServerInfo(closed.json)->closed);
    EXPECT_FALSE(closed.json.HasMember("server_addr"));
    // Moves the test's clock on by the default shortest match, so that the result isn't reported
    // sooner after the start than that length.
    now_ += ServiceOptions {}.shortestMatch;
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "0");
    EXPECT_EQ(post(request::battleStart(alice)).error, "101");

    ASSERT_EQ(runServerProgram({"open", databasePath_}), 0);
    EXPECT_FALSE(parseServerInfo(postTo(server_->firstAddress(), request::serverInfoGet()).json)->closed);
}

// Practice opponents go only into a file made for them: never into one
// that exists, not even one without players.
TEST_F(RankingServerTest, PracticeOpponentsGoOnlyIntoANewFile)
{
    std::string error;
    const std::string fresh = (folder_ / "fresh.db").string();
    ASSERT_TRUE(makePracticeArena(fresh, 0, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "none asked, no file made";
    // The first call makes the file; the second must succeed and change nothing. Had it added
    // players, the count below would be 24 instead of 12.
    ASSERT_TRUE(makePracticeArena(fresh, 12, error)) << error;
    ASSERT_TRUE(makePracticeArena(fresh, 12, error)) << error;
    ASSERT_TRUE(makePracticeArena(databasePath_, 12, error)) << error;

    // Lists the nicknames in a file through a connection of its own. A failed open is reported
    // with EXPECT and an early return, because ASSERT needs a function that returns void and this
    // one returns the names.
    const auto playersIn = [](const std::string& path) {
        std::string openError;
        auto pool = ConnectionPool::open(path, 1, openError);
        EXPECT_TRUE(pool) << openError;
        std::vector<std::string> names;
        if (!pool) return names;
        auto db = pool->acquire();
        auto query = db->query("SELECT nickname FROM players ORDER BY id");
        while (query.next()) names.push_back(query.text(0));
        // The setting must agree with the rows: 12 players go with a stored 12, and a file without
        // players has no such setting at all, rather than a zero.
        EXPECT_EQ(Settings(*db).value(kPracticeOpponentsSetting),
                  names.empty() ? std::nullopt : std::optional<std::int64_t>(names.size()));
        return names;
    };
    const auto made = playersIn(fresh);
    ASSERT_EQ(made.size(), 12u) << "made once";
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the name begins with "CPU ".
    for (const auto& name : made) EXPECT_EQ(name.rfind("CPU ", 0), 0u) << name;
    EXPECT_TRUE(playersIn(databasePath_).empty()) << "the running server's file, with no players yet";

    // The parent folder doesn't exist, so the make must fail, name the path in its error and not
    // create the folder.
    const std::filesystem::path nowhere = folder_ / "missing" / "ranking.db";
    EXPECT_FALSE(makePracticeArena(nowhere.string(), 12, error));
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));
}

// A player alone meets the practice opponents in whichever language the
// game speaks: their comments are a practice opponent's, never the Korean,
// Japanese or English intro of the nation drawn for them.
TEST_F(RankingServerTest, PracticeOpponentsCommentInNoLanguageOfTheirNation)
{
    std::string error;
    const std::string path = (folder_ / "practice.db").string();
    ASSERT_TRUE(makePracticeArena(path, 20, error)) << error;
    // Gathers the distinct intros for n from 0 to 999 as the accepted comments; one found in no
    // such draw fails the test.
    const SeededPlayers names(1);
    std::set<std::string> practiceIntros;
    for (std::uint64_t n = 0; n < 1000; ++n) practiceIntros.insert(std::string(names.practiceIntro(n)));

    std::string openError;
    auto pool = ConnectionPool::open(path, 1, openError);
    ASSERT_TRUE(pool) << openError;
    auto db = pool->acquire();
    auto query = db->query("SELECT nickname, rank_data FROM players ORDER BY id");
    int players = 0;
    while (query.next()) {
        ++players;
        const std::optional<RankData> rankData = decodeRankDataText(query.text(1));
        ASSERT_TRUE(rankData) << query.text(0);
        EXPECT_TRUE(practiceIntros.count(rankData->comment)) << query.text(0) << ": " << rankData->comment;
    }
    // Without this count, a query that returned no rows would skip the loop and pass.
    EXPECT_EQ(players, 20);
}

// A make cut short (kill -9, a crash, a power cut) leaves the unfinished
// file under its other name and nothing at the path: the next start makes
// the whole file, and nothing of the unfinished one stays.
TEST_F(RankingServerTest, APracticeFileCutShortIsMadeWholeAtTheNextStart)
{
    std::string error;
    const std::string whole = (folder_ / "whole.db").string();
    // A finished file is made first so that the cases below can cut up or copy real database
    // bytes.
    ASSERT_TRUE(makePracticeArena(whole, 20, error)) << error;
    const std::string wholeBytes = readFileBytes(whole);
    ASSERT_FALSE(wholeBytes.empty());

    const std::string path = (folder_ / "practice.db").string();
    const std::string making = path + kMakingSuffix;
    struct Case
    {
        const char* name;
        // Pairs of path and content, written to disk before the make runs.
        std::vector<std::pair<std::string, std::string>> leftovers;
    } cases[] = {
        {"an empty file and its log", {{making, ""}, {making + "-wal", std::string(4096, 'w')}}},
        {"half a file", {{making, wholeBytes.substr(0, wholeBytes.size() / 2)}}},
        {"a file whole but not yet renamed, and a stray journal",
         {{making, wholeBytes}, {making + "-journal", "junk"}, {making + "-shm", std::string(100, '\0')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left a finished file here, and an existing file is left as it is.
        // Without the removal, later cases would never reach the making step.
        std::filesystem::remove(path);
        for (const auto& [file, bytes] : c.leftovers) writeFileBytes(file, bytes);

        ASSERT_TRUE(makePracticeArena(path, 20, error)) << error;
        // The empty suffix checks the unfinished file itself, the others the side files SQLite
        // keeps beside a database.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(making + suffix)) << suffix;

        // Pool, connection and query belong to one round and are destroyed in reverse order at its
        // end, so the database is closed before the next round removes it.
        std::string openError;
        auto pool = ConnectionPool::open(path, 1, openError);
        ASSERT_TRUE(pool) << openError;
        auto db = pool->acquire();
        auto query = db->query("SELECT nickname FROM players ORDER BY id");
        std::vector<std::string> names;
        while (query.next()) names.push_back(query.text(0));
        EXPECT_EQ(names.size(), 20u);
        for (const auto& name : names) EXPECT_EQ(name.rfind("CPU ", 0), 0u) << name;
        // The stored count shows that the setting was written along with the 20 players.
        EXPECT_EQ(Settings(*db).value(kPracticeOpponentsSetting), std::optional<std::int64_t>(20));
    }
}

TEST_F(RankingServerTest, TheExecutableServesOnTheAddressItPrints)
{
    ServerProcess server(RANKING_SERVER_EXECUTABLE, (folder_ / "own.db").string(), {{"--quiet"}, {}, {}});
    ASSERT_GT(server.port(), 0);
    const std::string own = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(server.baseAddress(), own);

    httplib::Client client("127.0.0.1", server.port());
    const auto reply = client.Post("/server_info_get", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    rapidjson::Document json;
    ASSERT_TRUE(parseJsonObject(reply->body, json));
    // The address the server gives its clients must be the one it is really reached at, port
    // included.
    EXPECT_EQ(parseServerInfo(json)->baseAddress, own);

    // A process killed by the signal itself would make WIFEXITED false, so this requires the
    // server to handle SIGTERM and exit with 0.
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace ranking::server::test
