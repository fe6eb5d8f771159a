// Ranking matches: the draw, the one recorded end, and what both players see.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "ServerTestSupport.h"
#include "server/admin/Admin.h"
#include "server/protocol/Replies.h"

namespace ranking::server::test {
namespace {

// The soonest after its start that a match may end.
const std::int64_t kShortestMatch = ServiceOptions {}.shortestMatch;

// One win and one loss are followed through the replies, the totals and the histories of both
// players. Bob is the one other player with a party, so both starts draw him.
TEST_F(RankingServerTest, AMatchEndsOnceAndBothPlayersSeeIt)
{
    const Account alice = registerWithParty("Alice");
    const Account bob = registerWithParty("Bob");

    const HttpReply start = post(request::battleStart(alice));
    ASSERT_EQ(start.error, "0");
    const auto opponent = parsePlayerInfo(start.json);
    ASSERT_TRUE(opponent);
    EXPECT_EQ(opponent->nickname, "Bob");
    EXPECT_EQ(opponent->units, sampleUnits());

    // The old totals the arena sends are not believed.
    now_ += kShortestMatch;
    // The arena claims 50 wins and 9999 points from before. The reply counts from the server's own
    // totals instead: 0 + 1 wins and 0 + 20 points.
    const HttpReply end = post(request::battleEndModify(alice, BattleResult::Won, "Bob", 50, 0, 9999));
    ASSERT_EQ(end.error, "0");
    const auto totals = parseBattleEnd(end.json);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->win, 1);
    EXPECT_EQ(totals->defeat, 0);
    EXPECT_EQ(totals->gainPoint, 20);
    EXPECT_EQ(totals->point, 20);
    // The totals sent here are the right ones, and the report is still refused: the first end
    // closed the match, so none is open.
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 1, 0, 20)).error, "102");

    const auto bobInfo = parseMyInfo(post(request::myInfoGet(bob)).json);
    ASSERT_TRUE(bobInfo);
    EXPECT_EQ(bobInfo->defeat, 1);
    // Bob had no points to lose, so his total stays at 0 and the away gain reads 0, not a negative
    // number.
    EXPECT_EQ(bobInfo->point, 0);
    EXPECT_EQ(bobInfo->awayBattleCount, 1);
    EXPECT_EQ(bobInfo->awayDefeat, 1);
    EXPECT_EQ(bobInfo->awayGainPoint, 0);
    EXPECT_EQ(bobInfo->ranking, 2);
    // Acknowledging the away results sets their count back, here from 1 to 0.
    EXPECT_EQ(post(request::myAwayInfoModify(bob)).error, "0");
    EXPECT_EQ(parseMyInfo(post(request::myInfoGet(bob)).json)->awayBattleCount, 0);

    const auto aliceHistory = parseHistoryList(post(request::battleHistoryList(alice)).json);
    const auto bobHistory = parseHistoryList(post(request::battleHistoryList(bob)).json);
    ASSERT_TRUE(aliceHistory && bobHistory);
    ASSERT_EQ(aliceHistory->rows.size(), 1u);
    ASSERT_EQ(bobHistory->rows.size(), 1u);
    // A history row is told from its owner's side: the nickname and place are the other player's,
    // while the result is the owner's own, 1 for won and 0 for lost. One match therefore reads 1
    // for Alice and 0 for Bob.
    EXPECT_EQ(aliceHistory->rows[0].nickname, "Bob");
    EXPECT_EQ(aliceHistory->rows[0].result, 1);
    EXPECT_EQ(aliceHistory->rows[0].ranking, 2);
    EXPECT_EQ(bobHistory->rows[0].nickname, "Alice");
    EXPECT_EQ(bobHistory->rows[0].result, 0);
    EXPECT_EQ(bobHistory->rows[0].ranking, 1);
    EXPECT_EQ(bobHistory->rows[0].comment, sampleRankData().comment);

    // A loss costs half of what the winner gains.
    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    now_ += kShortestMatch;
    const auto loss
        = parseBattleEnd(post(request::battleEndModify(alice, BattleResult::Lost, "Bob", 1, 0, 20)).json);
    ASSERT_TRUE(loss);
    EXPECT_EQ(loss->defeat, 1);
    // The gain is signed: 20 points less 10 leaves 10.
    EXPECT_EQ(loss->gainPoint, -10);
    EXPECT_EQ(loss->point, 10);
    EXPECT_EQ(parseHistoryList(post(request::battleHistoryList(alice)).json)->rows.size(), 2u);
}

// Every refusal gives the same 102, so the defeat count has to tell what became of the match.
TEST_F(RankingServerTest, OnlyTheOpenMatchWithinItsTimeCanEnd)
{
    const Account alice = registerWithParty("Alice");
    registerWithParty("Bob");
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "102");

    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    // Bob was drawn, so an end naming someone else is refused although a match is open.
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Carol", 0, 0, 0)).error, "102");
    // Too soon for any battle to have ended: refused, and still open.
    now_ += kShortestMatch - 1;
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "102");
    // Too late: refused, and counted as lost.
    now_ += 2 * 60 * 60;
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "102");
    // The late report claimed a win, yet the match goes down as a defeat.
    EXPECT_EQ(parseMyInfo(post(request::myInfoGet(alice)).json)->defeat, 1);

    // A new start counts the match left open as lost.
    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    now_ += kShortestMatch;
    // The accepted end belongs to the second of the two starts. The clock did not move between
    // them, so the shortest time has passed for it as well.
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "0");
    EXPECT_EQ(post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error, "102");
    const auto totals = parseMyInfo(post(request::myInfoGet(alice)).json);
    EXPECT_EQ(totals->win, 1);
    // Two defeats: the match that ran out of time and the one the second start closed.
    EXPECT_EQ(totals->defeat, 2);
}

// Eight reports race for one open match. The clock moves before the threads start, so none is
// refused for being early and only the race decides.
TEST_F(RankingServerTest, EndsSentTogetherCountOnce)
{
    const Account alice = registerWithParty("Alice");
    registerWithParty("Bob");
    ASSERT_EQ(post(request::battleStart(alice)).error, "0");
    now_ += kShortestMatch;

    std::atomic<int> accepted {0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 8; ++i) {
        // The threads hold references to locals of this test, which must outlive them; the joins
        // below see to that.
        senders.emplace_back([&] {
            if (post(request::battleEndModify(alice, BattleResult::Won, "Bob", 0, 0, 0)).error == "0")
                ++accepted;
        });
    }
    for (auto& sender : senders) sender.join();
    EXPECT_EQ(accepted, 1);
    // The stored total is checked as well as the replies: an end that was refused but counted
    // anyway would show here.
    EXPECT_EQ(parseMyInfo(post(request::myInfoGet(alice)).json)->win, 1);
}

// The other player has uploaded no party and so cannot be drawn. The start fails with 101, not the
// 102 of a refused end.
TEST_F(RankingServerTest, NoOpponentMeansNoMatch)
{
    const Account alice = registerWithParty("Alice");
    registerPlayer("NoParty");
    EXPECT_EQ(post(request::battleStart(alice)).error, "101");
}

TEST_F(RankingServerTest, TheOpponentIsNearInPoints)
{
    std::string error;
    ASSERT_TRUE(seedOpponents(databasePath_, 40, 11, error)) << error;
    const Account alice = registerWithParty("Alice");
    for (int i = 0; i < 10; ++i) {
        // Each match moves points: the nearest five are those of now.
        const auto ranking = parseRankList(postRaw("/rank_list", R"({"first_rank":"1","count":"100"})").json);
        ASSERT_TRUE(ranking);
        // Alice has to be on the page read above; if she were missing, her points would silently
        // be taken as 0.
        std::int64_t alicePoint = 0;
        for (const auto& row : ranking->rows) {
            if (row.nickname == "Alice") alicePoint = row.point;
        }
        std::vector<std::int64_t> distances;
        for (const auto& row : ranking->rows) {
            if (row.nickname != "Alice") distances.push_back(std::abs(row.point - alicePoint));
        }
        // Once sorted, index 4 holds the fifth smallest distance, so the seeding must bring at
        // least five other players.
        std::sort(distances.begin(), distances.end());

        const auto opponent = parsePlayerInfo(post(request::battleStart(alice)).json);
        ASSERT_TRUE(opponent);
        // The bound is a distance, not a list of five names, because ties may reach past the
        // fifth. With distances 0, 3, 3, 8, 12, 12, either player at 12 is a fair draw.
        EXPECT_LE(std::abs(opponent->point - alicePoint), distances[4]) << opponent->nickname;
        // The match ends before the next starts.
        now_ += kShortestMatch;
        // The end must name the opponent just drawn, or it would be refused.
        ASSERT_EQ(post(request::battleEndModify(alice, BattleResult::Lost, opponent->nickname, 0, 0, 0)).error,
                  "0");
    }
}

} // namespace
} // namespace ranking::server::test
