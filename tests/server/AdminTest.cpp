// The operator's commands through the executable, on the running server's
// database, and the executable's own start.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <httplib.h>

#include "ServerTestSupport.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace ranking::server::test {
namespace {

TEST_F(RankingServerTest, ABannedPlayerIsToldAndLeavesTheRanking)
{
    const Account alice = registerWithParty("Alice");
    const Account bob = registerWithParty("Bob");
    ASSERT_EQ(runServerProgram({"ban", databasePath_, "Bob"}), 0);

    const auto bobInfo = parseMyInfo(post(request::myInfoGet(bob)).json);
    ASSERT_TRUE(bobInfo);
    EXPECT_TRUE(bobInfo->banned);
    EXPECT_EQ(bobInfo->ranking, 0);
    EXPECT_EQ(parseRankList(post(request::rankListOfBest()).json)->rows.size(), 1u);
    EXPECT_EQ(post(request::playerInfoGet("Bob")).error, "1");
    EXPECT_EQ(post(request::battleStart(bob)).error, "101");
    // The only other player is banned: no opponent for Alice either.
    EXPECT_EQ(post(request::battleStart(alice)).error, "101");
    EXPECT_EQ(post(request::myInfoModify(bob, encodeRankData({}), encodeSaveData({}))).error, "3");

    ASSERT_EQ(runServerProgram({"unban", databasePath_, "Bob"}), 0);
    EXPECT_FALSE(parseMyInfo(post(request::myInfoGet(bob)).json)->banned);
    EXPECT_EQ(post(request::battleStart(alice)).error, "0");

    EXPECT_EQ(runServerProgram({"ban", databasePath_, "Nobody"}), 1);
    EXPECT_EQ(runServerProgram({"ban", databasePath_}), 2);
}

TEST_F(RankingServerTest, AClosedArenaTurnsVisitorsAwayButFinishesMatches)
{
    const Account alice = registerWithParty("Alice");
    registerWithParty("Bob");
    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    ASSERT_EQ(runServerProgram({"close", databasePath_}), 0);

    const HttpReply closed = postTo(server_->firstAddress(), request::serverInfoGet());
    ASSERT_EQ(closed.error, "0");
    EXPECT_TRUE(parseServerInfo(closed.json)->closed);
    EXPECT_FALSE(closed.json.HasMember("server_addr"));
    now_ += ServiceOptions {}.shortestMatch;
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "0");
    EXPECT_EQ(post(request::battleStart(alice)).error, "101");

    ASSERT_EQ(runServerProgram({"open", databasePath_}), 0);
    EXPECT_FALSE(parseServerInfo(postTo(server_->firstAddress(), request::serverInfoGet()).json)->closed);
}

TEST_F(RankingServerTest, TheExecutableServesOnTheAddressItPrints)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child
        = spawnServerProgram({"serve", (folder_ / "own.db").string(), "--port", "0", "--quiet"}, output[1]);
    close(output[1]);
    ASSERT_GT(child, 0);

    FILE* lines = fdopen(output[0], "r");
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "ostrevan-server: serving http://127.0.0.1:%d/", &port), 1) << line;

    httplib::Client client("127.0.0.1", port);
    const auto reply = client.Post("/server_info_get", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    rapidjson::Document json;
    ASSERT_TRUE(parseJsonObject(reply->body, json));
    EXPECT_EQ(parseServerInfo(json)->baseAddress, "http://127.0.0.1:" + std::to_string(port) + "/");

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::fclose(lines);
}

} // namespace
} // namespace ranking::server::test
