// What the game allows holds on the server, whatever a client claims: no
// end sooner than a battle can last, and no dodging a loss by leaving a
// match open. The arena's entries are the device's to count: a player who
// bought a refill there starts as many matches as the game lets them.
#include "ServerTestSupport.h"
#include "server/protocol/Replies.h"

namespace ranking::server::test {
namespace {

const ServiceOptions kRules;

class MatchRulesTest : public RankingServerTest
{
protected:
    void SetUp() override
    {
        RankingServerTest::SetUp();
        alice_ = std::make_unique<Account>(registerWithParty("Alice"));
        registerWithParty("Bob");
    }

    std::string start() { return post(request::battleStart(*alice_)).error; }
    std::string end(BattleResult result)
    {
        return post(request::battleEndModify(*alice_, result, "Bob", 0, 0, 0)).error;
    }
    // A match fought to its end, as the arena fights it.
    void fight()
    {
        ASSERT_EQ(start(), "0");
        now_ += kRules.shortestMatch;
        ASSERT_EQ(end(BattleResult::Won), "0");
    }
    MyInfo standing(const Account& account) { return *parseMyInfo(post(request::myInfoGet(account)).json); }

    std::unique_ptr<Account> alice_;
};

TEST_F(MatchRulesTest, MatchesStartBeyondEightEntriesWithNoTimeBetween)
{
    // Eight entries, a refill bought with gold on the device, and eight
    // more: every match starts, however close together, and each counts.
    constexpr int kTwoFullStocks = 16;
    for (int i = 0; i < kTwoFullStocks; ++i) fight();
    EXPECT_EQ(start(), "0");
    EXPECT_EQ(standing(*alice_).win, kTwoFullStocks);
}

TEST_F(MatchRulesTest, NoEndSoonerThanABattleCanLast)
{
    ASSERT_EQ(start(), "0");
    EXPECT_EQ(end(BattleResult::Won), "102");
    now_ += kRules.shortestMatch - 1;
    EXPECT_EQ(end(BattleResult::Won), "102");
    EXPECT_EQ(standing(*alice_).win, 0);
    // The match is still open and ends once its time has come.
    now_ += 1;
    EXPECT_EQ(end(BattleResult::Won), "0");
    EXPECT_EQ(standing(*alice_).win, 1);
}

TEST_F(MatchRulesTest, AMatchLeftOpenIsLost)
{
    // Won once, so a loss has points to take.
    fight();
    const MyInfo before = standing(*alice_);

    // Quitting mid-match and starting again: the first counts as lost, for
    // Bob too, who defended it.
    ASSERT_EQ(start(), "0");
    ASSERT_EQ(start(), "0");
    const MyInfo after = standing(*alice_);
    EXPECT_EQ(after.defeat, before.defeat + 1);
    EXPECT_LT(after.point, before.point);
    const auto bobInfo = parsePlayerInfo(post(request::playerInfoGet("Bob")).json);
    ASSERT_TRUE(bobInfo);
    EXPECT_EQ(bobInfo->win, 1);
    const auto history = parseHistoryList(post(request::battleHistoryList(*alice_)).json);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->rows.size(), 2u);
    EXPECT_EQ(history->rows[0].result, 0) << "the newest row is the loss";

    // A report after the match's time is refused, and the match is lost.
    now_ += kRules.matchTimeLimit + 1;
    EXPECT_EQ(end(BattleResult::Won), "102");
    EXPECT_EQ(standing(*alice_).defeat, before.defeat + 2);
    EXPECT_EQ(end(BattleResult::Won), "102");
    EXPECT_EQ(standing(*alice_).defeat, before.defeat + 2);
}

} // namespace
} // namespace ranking::server::test
