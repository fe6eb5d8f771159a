// The arena client against the real ranking server, run in-process on
// 127.0.0.1 with a fresh database: registration, a returning player's
// visit, the party's upload and read-back, paging through the ranking,
// a ranking match from start to end, and the server's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ArenaTestSupport.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaSender.h"
#include "game/model/ArenaRecords.h"
#include "server/admin/Admin.h"
#include "server/admin/SeededPlayers.h"
#include "server/http/RankingServer.h"
#include "server/log/ServerLog.h"
#include "server/protocol/Commands.h"
#include "server/protocol/RequestBodies.h"

namespace {

using namespace arenatest;
using Calls = std::vector<std::string>;

class ArenaServerTest : public ArenaTest
{
protected:
    void SetUp() override
    {
        ArenaTest::SetUp();
        ASSERT_TRUE(local.start(dir.file("server")));
        database = local.database;
        server = local.server.get();
    }

    void TearDown() override
    {
        ArenaTest::TearDown();
        local.stop();
    }

    // Enters the arena; returns once the screen was called `count` times and
    // every reply of the visit was handled.
    void visit(std::size_t count)
    {
        screen.calls.clear();
        beginArenaVisit();
        waitForCalls(count);
        settle();
    }

    // A registered player with the four starting units placed.
    void registerPlayer(const std::string& nickname)
    {
        user->completeTutorial();
        visit(2);
        screen.calls.clear();
        ASSERT_TRUE(requestArenaAccount(nickname));
        waitForCalls(1);
        ASSERT_EQ(screen.calls, Calls{"onAccountCreated"});
        // The upload that follows a registration.
        settle();
    }

    void adminCommand(bool done, const std::string& error) { ASSERT_TRUE(done) << error; }

    LocalRankingServer local;
    std::string database;
    ranking::server::RankingServer* server = nullptr;
};

TEST_F(ArenaServerTest, RegistrationAsksAgainForATakenNickname)
{
    visit(2);
    EXPECT_EQ(screen.calls, (Calls{"startRegistration", "drawArenaEnterCount"}));
    EXPECT_EQ(gameData->arenaServerAddress, server->baseAddress());

    // Someone else holds the nickname.
    httplib::Client other("127.0.0.1", server->port());
    const auto taken = ranking::request::accountCreate("Taken");
    ASSERT_TRUE(other.Post("/" + std::string(taken.command), taken.body, "application/x-www-form-urlencoded"));

    screen.calls.clear();
    ASSERT_TRUE(requestArenaAccount("Taken"));
    waitForCalls(1);
    EXPECT_EQ(screen.calls, Calls{"onNicknameTaken"});
    EXPECT_EQ(user->arenaAccountId, kNoArenaAccount);

    ASSERT_TRUE(requestArenaAccount("Newcomer"));
    waitForCalls(2);
    EXPECT_EQ(screen.calls.back(), "onAccountCreated");
    ASSERT_TRUE(arenaAccount());
    EXPECT_EQ(user->nickname, "Newcomer");

    // Saved at once.
    const std::string account = user->arenaAccountId;
    user = reload();
    EXPECT_EQ(user->arenaAccountId, account);
    EXPECT_EQ(user->nickname, "Newcomer");
}

TEST_F(ArenaServerTest, ReturningPlayerSeesStandingAndBestList)
{
    registerPlayer("Veteran");
    visit(4);
    EXPECT_EQ(screen.calls, (Calls{"showIdentity", "drawArenaEnterCount", "showStanding", "showBestList"}));
    EXPECT_EQ(screen.standing.nickname, "Veteran");
    EXPECT_EQ(screen.standing.rankText, "1");
    EXPECT_EQ(screen.standing.rankPercent, 100);
    EXPECT_EQ(screen.standing.awayBattleCount, 0);

    ASSERT_EQ(gameData->arenaBestList.size(), 1u);
    const ArenaRankEntry& row = gameData->arenaBestList[0];
    EXPECT_EQ(row.ranking, 1);
    EXPECT_EQ(row.nickname, "Veteran");
    EXPECT_EQ(row.comment, user->arenaComment);
    // A new game's "nation_empty" is no country code: the server keeps none.
    EXPECT_EQ(row.nation, kNoNation);
    EXPECT_EQ(row.formation.size(), 4u);
}

TEST_F(ArenaServerTest, UploadedPartyComesBackWhole)
{
    registerPlayer("Builder");
    UnitRecord& aldo = user->roster[0];
    aldo.growth[0] = 1.25f;
    aldo.name = "D\xc3\xb5ra";
    user->nation = "KR";
    changeArenaComment("Come at me");

    screen.calls.clear();
    ASSERT_TRUE(requestArenaPlayerInfo("Builder"));
    waitForCalls(1);
    ASSERT_EQ(screen.calls, Calls{"showPlayerInfo"});
    const ArenaPlayerInfo& player = *gameData->arenaOpponent;
    EXPECT_EQ(player.nickname, "Builder");
    EXPECT_EQ(player.comment, "Come at me");
    EXPECT_EQ(player.nation, "kr");

    const auto& formation = user->currentFormationEntries();
    ASSERT_EQ(player.formation.size(), formation.size());
    ASSERT_EQ(player.units.size(), formation.size());
    for (std::size_t i = 0; i < formation.size(); ++i) {
        EXPECT_EQ(player.formation[i], (ArenaFormationSlot{formation[i].tileX, formation[i].tileY,
                                                           formation[i].classId}));
        UnitRecord expected = user->getUnitRecord(formation[i].unitId);
        expected.memoryOnly[0] = formation[i].tileX;
        expected.memoryOnly[1] = formation[i].tileY;
        // Growth travels in tenths.
        for (float& growth : expected.growth) growth = ranking::growthFromWire(ranking::growthToWire(growth));
        EXPECT_EQ(player.units[i], expected) << "unit " << i;
    }
    EXPECT_FLOAT_EQ(player.units[0].growth[0], 1.2f);
}

TEST_F(ArenaServerTest, FullRankingPagesUntilItEnds)
{
    std::string error;
    adminCommand(ranking::server::seedOpponents(database, 499, 3, error), error);
    visit(3);
    EXPECT_EQ(screen.calls, (Calls{"startRegistration", "drawArenaEnterCount", "showBestList"}));
    EXPECT_EQ(gameData->arenaBestList.size(), 20u);
    screen.calls.clear();

    // 19 pages of 25 and one of 24; the page after them is empty.
    int pages = 0;
    while (requestMoreArenaRanks()) {
        ASSERT_TRUE(waitForCalls(++pages)) << "page " << pages;
    }
    ASSERT_EQ(pages, 21);
    EXPECT_EQ(std::count(screen.calls.begin(), screen.calls.end(), "appendRankRows"), 20);
    EXPECT_EQ(screen.calls.back(), "hideLoadingLabel");
    ASSERT_EQ(gameData->arenaRankList.size(), 499u);
    for (std::size_t i = 0; i < gameData->arenaRankList.size(); ++i) {
        ASSERT_EQ(gameData->arenaRankList[i].ranking, static_cast<std::int32_t>(i) + 1);
    }
    // The end of the list stops paging for the visit.
    EXPECT_FALSE(requestMoreArenaRanks());

    // At 500 rows no page is asked for; at 499 one is.
    gameData->arenaRankPagePending = false;
    gameData->arenaRankList.push_back(gameData->arenaRankList.back());
    EXPECT_FALSE(requestMoreArenaRanks());
    gameData->arenaRankList.pop_back();
    EXPECT_TRUE(requestMoreArenaRanks());
    settle();

    // A new visit starts the list over.
    visit(3);
    EXPECT_TRUE(gameData->arenaRankList.empty());
    EXPECT_TRUE(requestMoreArenaRanks());
}

TEST_F(ArenaServerTest, RankingMatchStartsAndEndsOnce)
{
    std::string error;
    adminCommand(ranking::server::seedOpponents(database, 5, 3, error), error);
    registerPlayer("Challenger");

    screen.calls.clear();
    ASSERT_EQ(requestRankingMatch(), RankingMatchEntry::Requested);
    waitForCalls(1);
    ASSERT_EQ(screen.calls, Calls{"onOpponentReady"});
    EXPECT_EQ(gameData->arenaMatchMode, kArenaRankingMatch);
    ASSERT_TRUE(gameData->arenaOpponent);
    // One of the five seeded players.
    const ranking::server::SeededPlayers seeded(3);
    std::set<std::string> seededNames;
    for (std::uint64_t number = 0; number < 5; ++number) seededNames.insert(seeded.nickname(number));
    EXPECT_EQ(seededNames.count(gameData->arenaOpponent->nickname), 1u) << gameData->arenaOpponent->nickname;
    EXPECT_FALSE(gameData->arenaOpponent->units.empty());
    // Asking does not use up an entry.
    EXPECT_EQ(user->arenaEnterCount, kMaxArenaEntries);

    // The battle screen takes the result, once the battle has had its time.
    gameData->setBattleScene(&screen);
    local.passMatchTime();
    ASSERT_TRUE(reportArenaBattleEnd(true));
    waitForCalls(2);
    EXPECT_EQ(screen.calls.back(), "showBattleArenaPoint");
    const ArenaStanding standing = user->arenaStanding;
    EXPECT_EQ(standing.wins, 1);
    EXPECT_EQ(standing.defeats, 0);
    EXPECT_EQ(standing.pointsBeforeLastBattle, 0);
    EXPECT_GT(standing.gainedPoints, 0);
    EXPECT_EQ(standing.points, standing.gainedPoints);

    // The match counts once: a second report is refused and changes nothing;
    // the battle screen is told, so it stops waiting for points.
    const std::string before = arenaState();
    ASSERT_TRUE(reportArenaBattleEnd(true));
    settle();
    EXPECT_EQ(arenaState(), before + " onBattleEndUnanswered");
}

TEST_F(ArenaServerTest, ClosedArenaBannedAndUnknownPlayersLeave)
{
    std::string error;
    adminCommand(ranking::server::setClosed(database, true, error), error);
    visit(1);
    EXPECT_EQ(screen.calls, Calls{"showServerClosed"});
    EXPECT_EQ(gameData->arenaServerAddress, "");

    adminCommand(ranking::server::setClosed(database, false, error), error);
    registerPlayer("Outlaw");
    adminCommand(ranking::server::setBanned(database, "Outlaw", true, error), error);
    visit(3);
    EXPECT_EQ(screen.calls, (Calls{"showIdentity", "drawArenaEnterCount", "showErrorAndLeave 21372"}));

    // An account the server does not know is forgotten.
    user->arenaAccountId = std::string(32, '0');
    visit(3);
    EXPECT_EQ(screen.calls.back(), "showErrorAndLeave 21371");
    EXPECT_EQ(user->arenaAccountId, kNoArenaAccount);
}

} // namespace
