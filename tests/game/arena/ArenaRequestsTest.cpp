// What the arena client puts on the wire, seen by a scripted server: the
// order of a returning player's requests, the bodies byte for byte with the
// typed texts cut, and nothing sent without a base address or an account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArenaTestSupport.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaSender.h"
#include "game/model/ArenaRecords.h"
#include "server/protocol/IntText.h"
#include "server/protocol/RequestBodies.h"

namespace {

using namespace arenatest;

class ArenaRequestsTest : public ArenaTest
{
protected:
    void SetUp() override
    {
        ArenaTest::SetUp();
        ember::UserDefault::getInstance()->setStringForKey(kSettingArenaServer, server.url("/"));
        server.script("/server_info_get",
                      {200, R"({"error":"0","server_status":"0","server_addr":")" + server.url("/arena/") + "\"}"});
    }

    // The paths and bodies the server received since the last call.
    std::vector<ScriptedServer::Request> received()
    {
        settle();
        auto all = server.requests();
        std::vector<ScriptedServer::Request> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    std::vector<std::string> receivedPaths()
    {
        std::vector<std::string> paths;
        for (const auto& request : received()) paths.push_back(request.path);
        return paths;
    }

    void registered()
    {
        user->arenaAccountId = "acct-1";
        gameData->arenaServerAddress = server.url("/arena/");
    }

    ScriptedServer server;
    std::size_t seen = 0;
};

TEST_F(ArenaRequestsTest, ReturningPlayerAsksInOrder)
{
    user->arenaAccountId = "acct-1";
    server.script("/arena/my_info_get",
                  {200, R"({"error":"0","current_server_time":"1","nickname":"Me","win":"0","defeat":"0",)"
                        R"("point":"0","ranking":"0","rank_total":"0","away_battle_count":"0","away_win":"0",)"
                        R"("away_defeat":"0","away_gain_point":"0","is_ban":"0"})"});
    beginArenaVisit();
    waitForCalls(3);
    EXPECT_EQ(receivedPaths(), (std::vector<std::string>{"/server_info_get", "/arena/my_info_get",
                                                         "/arena/my_info_modify", "/arena/rank_list",
                                                         "/arena/my_away_info_modify"}));
    EXPECT_EQ(screen.standing.rankText, "Unranked");
    EXPECT_EQ(screen.standing.rankPercent, 0);
    // The rank total of 0 counts as 1 from then on.
    EXPECT_EQ(user->arenaStanding.rankTotal, 1);
}

TEST_F(ArenaRequestsTest, BodiesAsSent)
{
    registered();
    const std::string hangul13 = "\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80"
                                 "\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80";
    const std::string hangul12 = hangul13.substr(0, 36);
    const std::string grin = "\xf0\x9f\x98\x80";
    struct Case
    {
        std::string typed;
        std::string sent;
    };
    const Case nicknames[] = {
        // A CJK first character allows 12 units; a Latin one 16, whatever follows.
        {hangul13, hangul12},
        {"a" + hangul13 + "zzz", "a" + hangul13 + "zz"},
        // A character of two units is kept whole or left out whole.
        {std::string(15, 'a') + grin, std::string(15, 'a')},
        {std::string(14, 'a') + grin, std::string(14, 'a') + grin},
        // Spaces are sent, encoded.
        {"  ", "  "},
        {"N\xc3\xa9o \"x\"", "N\xc3\xa9o \"x\""},
    };
    for (const Case& c : nicknames) {
        ASSERT_TRUE(requestArenaAccount(c.typed));
        const auto sent = received();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/arena/account_create");
        EXPECT_EQ(sent[0].body, ranking::request::accountCreate(c.sent).body) << c.typed;
    }
    EXPECT_FALSE(requestArenaAccount(""));
    EXPECT_TRUE(received().empty());

    // One body spelled out: lower-case percent codes, the members as the
    // server reads them.
    ASSERT_TRUE(requestArenaAccount("N\xc3\xa9o x"));
    EXPECT_EQ(received().at(0).body, R"({"create_type":"2", "account":"", "nickname":"N%c3%a9o%20x"})");

    // A comment of 80 characters keeps 70 and goes up at once.
    changeArenaComment(std::string(80, 'c'));
    EXPECT_EQ(user->arenaComment, std::string(70, 'c'));
    const auto upload = received();
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(upload[0].path, "/arena/my_info_modify");
    EXPECT_EQ(upload[0].body, R"({"account":"acct-1", "rank_data":")" + ranking::intsToString(user->buildRankData())
                                  + R"(", "save_data":")" + ranking::intsToString(user->buildSaveData()) + "\"}");
    // An empty text keeps the comment but still uploads.
    changeArenaComment("");
    EXPECT_EQ(user->arenaComment, std::string(70, 'c'));
    EXPECT_EQ(received().size(), 1u);

    // The end of a ranking match, with the totals from before it.
    gameData->arenaMatchMode = kArenaRankingMatch;
    gameData->arenaOpponent = std::make_shared<ArenaPlayerInfo>();
    gameData->arenaOpponent->nickname = "N\xc3\xa9o";
    user->arenaStanding.wins = 2;
    user->arenaStanding.defeats = 3;
    user->arenaStanding.points = 4;
    ASSERT_TRUE(reportArenaBattleEnd(false));
    EXPECT_EQ(received().at(0).body, R"({"account":"acct-1","battle_result":"2","opponent_nickname":"N%c3%a9o",)"
                                     R"("old_win":"2","old_defeat":"3","old_point":"4"})");
    gameData->arenaMatchMode = kArenaFriendlyMatch;
    EXPECT_FALSE(reportArenaBattleEnd(true));
    EXPECT_TRUE(received().empty());
}

TEST_F(ArenaRequestsTest, NothingAccountBearingWithoutBaseOrAccount)
{
    // A base but no account (or one the server could not have handed out).
    gameData->arenaServerAddress = server.url("/arena/");
    for (const std::string account : {kNoArenaAccount, "", "a b", "a\",\"x"}) {
        user->arenaAccountId = account;
        EXPECT_FALSE(uploadArenaParty()) << account;
        EXPECT_FALSE(requestArenaHistory()) << account;
        EXPECT_EQ(requestRankingMatch(), RankingMatchEntry::NoAccount) << account;
    }
    // An account but no base yet.
    user->arenaAccountId = "acct-1";
    gameData->arenaServerAddress.clear();
    EXPECT_FALSE(uploadArenaParty());
    EXPECT_FALSE(requestArenaHistory());
    EXPECT_FALSE(requestArenaAccount("Neo"));
    EXPECT_FALSE(requestMoreArenaRanks());
    EXPECT_FALSE(gameData->arenaRankPagePending);
    EXPECT_TRUE(received().empty());

    // A first address that is no http(s) address ending in "/".
    ember::UserDefault::getInstance()->setStringForKey(kSettingArenaServer, "ftp://127.0.0.1/");
    beginArenaVisit();
    EXPECT_TRUE(received().empty());
}

} // namespace
