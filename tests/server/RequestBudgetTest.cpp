// The request budgets alone, on a driven clock: each circle (a connection,
// an address, its network, an IPv6 site) spends its burst and then its
// rate, a refused request takes nothing, and what is forgotten is only
// what has filled up again.
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include "server/http/RequestBudget.h"

namespace ranking::server::test {
namespace {

ClientOrigin from(const std::string& address)
{
    return originOf(boost::asio::ip::make_address(address));
}

TEST(TokenBucketTest, ABurstAtOnceThenTheRate)
{
    const BudgetRate rate {3, 2};
    TokenBucket bucket(rate, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bucket.take(rate, 0)) << i;
    EXPECT_FALSE(bucket.take(rate, 0));
    EXPECT_EQ(bucket.untilNext(rate, 0), 501);
    EXPECT_FALSE(bucket.take(rate, 499));
    EXPECT_TRUE(bucket.take(rate, 500));
    // Never more than the burst, however long it rests.
    EXPECT_DOUBLE_EQ(bucket.level(rate, 1'000'000), 3);
}

class RequestBudgetTest : public ::testing::Test
{
protected:
    // Bursts of 2 a connection, 3 an address, 6 a network, 12 a site; each
    // refills one a second.
    RequestBudget budget_ {RequestBudgets {{2, 1}, {3, 1}, {6, 1}, {12, 1}, {4, 1}}, [this] { return now_; }};
    std::int64_t now_ = 0;

    // Requests allowed of `count` sent on a new connection from `address`.
    int allowedOf(int count, const std::string& address)
    {
        TokenBucket connection = budget_.connectionBudget();
        int allowed = 0;
        for (int i = 0; i < count; ++i) allowed += budget_.charge(connection, from(address)).allowed ? 1 : 0;
        return allowed;
    }
};

TEST_F(RequestBudgetTest, EachCircleSpendsItsOwn)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<int, const char*>> sent; // requests, from, each on a new connection
        std::vector<int> allowed;
    } cases[] = {
        {"one connection: its own burst", {{5, "10.0.0.1"}}, {2}},
        {"a new connection of the same address: the address's burst", {{2, "10.0.0.1"}, {2, "10.0.0.1"}}, {2, 1}},
        // An address that has asked for more than half its own budget draws
        // only on the upper half of its network's: the lower half is kept
        // for the network's other addresses, each of which still gets its
        // first requests from it, until the network's burst is spent.
        {"other addresses of one /24: the network's upper half to those that spent half their own",
         {{2, "10.0.0.1"}, {2, "10.0.0.2"}, {2, "10.0.0.3"}, {2, "10.0.0.4"}, {2, "10.0.0.5"}, {2, "10.0.0.6"}},
         {2, 1, 1, 1, 1, 0}},
        {"another /24 is another network", {{3, "10.0.0.1"}, {3, "10.0.0.2"}, {2, "10.0.1.1"}}, {2, 1, 2}},
        {"addresses of one IPv6 /64: the same",
         {{2, "2001:db8:0:1::1"}, {2, "2001:db8:0:1::2"}, {2, "2001:db8:0:1::3"}, {2, "2001:db8:0:1::4"},
          {2, "2001:db8:0:1::5"}, {2, "2001:db8:0:1::6"}},
         {2, 1, 1, 1, 1, 0}},
        {"/64s of one IPv6 /48: the site's burst",
         {{2, "2001:db8:0:1::1"}, {2, "2001:db8:0:2::1"}, {2, "2001:db8:0:3::1"}, {2, "2001:db8:0:4::1"},
          {2, "2001:db8:0:5::1"}, {2, "2001:db8:0:6::1"}, {2, "2001:db8:0:7::1"}},
         {2, 2, 2, 2, 2, 2, 0}},
        {"an IPv4 address mapped into IPv6 is that IPv4 address", {{2, "10.0.0.1"}, {2, "::ffff:10.0.0.1"}}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        now_ += 1'000'000; // every budget full again
        std::vector<int> allowed;
        for (const auto& [count, address] : c.sent) allowed.push_back(allowedOf(count, address));
        EXPECT_EQ(allowed, c.allowed);
    }
}

TEST_F(RequestBudgetTest, ARefusalTakesNothingAndSaysWhenToComeBack)
{
    TokenBucket connection = budget_.connectionBudget();
    EXPECT_TRUE(budget_.charge(connection, from("10.0.0.1")).allowed);
    EXPECT_TRUE(budget_.charge(connection, from("10.0.0.1")).allowed);
    const auto refused = budget_.charge(connection, from("10.0.0.1"));
    EXPECT_FALSE(refused.allowed);
    EXPECT_FALSE(refused.light);
    EXPECT_EQ(refused.retryAfter, 1001);
    // The address still holds one of its three: the refusal took none.
    EXPECT_EQ(allowedOf(3, "10.0.0.1"), 1);
    now_ += 1000;
    EXPECT_TRUE(budget_.charge(connection, from("10.0.0.1")).allowed);
}

TEST_F(RequestBudgetTest, AClientIsLightWhileEveryBudgetOfItsIsAtLeastHalfFull)
{
    RequestBudget roomy {RequestBudgets {{10, 1}, {10, 1}, {40, 1}, {80, 1}, {}}, [this] { return now_; }};
    TokenBucket connection = roomy.connectionBudget();
    std::vector<bool> light;
    for (int i = 0; i < 7; ++i) light.push_back(roomy.charge(connection, from("10.0.0.1")).light);
    EXPECT_EQ(light, (std::vector<bool> {true, true, true, true, true, false, false}));
    now_ += 5000;
    EXPECT_TRUE(roomy.charge(connection, from("10.0.0.1")).light);
}

TEST(RequestBudgetsTest, ForgettingBudgetsKeepsThoseStillSpent)
{
    // Twenty thousand addresses asking once each, one a millisecond, each
    // in a /24 of its own: their budgets fill up again (a token in ten
    // seconds) and are forgotten as the table grows. One address that spent
    // its burst before them is still short of it after the twenty seconds.
    std::int64_t now = 0;
    const BudgetRate slow {3, 0.1};
    RequestBudget budget {RequestBudgets {slow, slow, {}, {}, {}}, [&] { return now; }};
    const auto allowedOf = [&](int count, const std::string& address) {
        TokenBucket connection = budget.connectionBudget();
        int allowed = 0;
        for (int i = 0; i < count; ++i) allowed += budget.charge(connection, from(address)).allowed ? 1 : 0;
        return allowed;
    };
    ASSERT_EQ(allowedOf(3, "10.9.9.9"), 3);
    for (int i = 0; i < 20000; ++i, ++now) {
        const std::string address = "11." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".1";
        ASSERT_EQ(allowedOf(1, address), 1) << address;
    }
    EXPECT_EQ(allowedOf(3, "10.9.9.9"), 2);
}

TEST_F(RequestBudgetTest, WritesAskedForAreMeasuredRefusedOrNot)
{
    // Four at once, one more a second.
    std::vector<double> after;
    for (int i = 0; i < 5; ++i) after.push_back(budget_.countWrite(from("10.0.0.1")));
    EXPECT_EQ(after, (std::vector<double> {0.75, 0.5, 0.25, 0, 0}));
    // Another address of the same /24 is measured on its own.
    EXPECT_DOUBLE_EQ(budget_.countWrite(from("10.0.0.2")), 0.75);
    // One every two seconds leaves it three quarters full after each.
    now_ += 4000;
    for (int i = 0; i < 10; ++i, now_ += 2000) EXPECT_DOUBLE_EQ(budget_.countWrite(from("10.0.0.1")), 0.75) << i;
}

TEST(RequestBudgetsTest, AddressesFloodingTheirNetworkLeaveItsOtherAddressesTheirShare)
{
    // The shipped budgets. Four addresses of one /24 send as fast as they
    // are let (each request on a connection of its own, so that only the
    // address's and the network's budgets hold them), while eight players
    // on other addresses of that /24 each ask every 200 ms: ten seconds a
    // millisecond at a time.
    std::int64_t now = 0;
    RequestBudget budget {budgetsFor(32), [&] { return now; }};
    long floodAllowed = 0;
    long playersRefused = 0;
    for (; now < 10'000; ++now) {
        for (int address = 1; address <= 4; ++address) {
            TokenBucket connection = budget.connectionBudget();
            floodAllowed += budget.charge(connection, from("10.0.0." + std::to_string(address))).allowed ? 1 : 0;
        }
        if (now % 200 != 0) continue;
        for (int player = 10; player < 18; ++player) {
            TokenBucket connection = budget.connectionBudget();
            playersRefused += budget.charge(connection, from("10.0.0." + std::to_string(player))).allowed ? 0 : 1;
        }
    }
    EXPECT_EQ(playersRefused, 0);
    // The flood spent its own budgets and the network's upper half: no
    // more than the network refilled, less what the players took.
    EXPECT_GT(floodAllowed, 4 * 32 * 10 / 2);
    EXPECT_LE(floodAllowed, 4 * 128 + 128 * 10);
}

TEST(RequestBudgetsTest, NoRateIsNoBudget)
{
    std::int64_t now = 0;
    RequestBudget none {RequestBudgets {}, [&] { return now; }};
    TokenBucket connection = none.connectionBudget();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(none.charge(connection, from("10.0.0.1")).allowed);
    EXPECT_TRUE(none.charge(connection, from("10.0.0.1")).light);
}

TEST(RequestBudgetsTest, TheShippedProportions)
{
    const RequestBudgets budgets = budgetsFor(32);
    EXPECT_DOUBLE_EQ(budgets.connection.perSecond, 8);
    EXPECT_DOUBLE_EQ(budgets.connection.burst, 32);
    EXPECT_DOUBLE_EQ(budgets.address.perSecond, 32);
    EXPECT_DOUBLE_EQ(budgets.network.perSecond, 128);
    EXPECT_DOUBLE_EQ(budgets.site.perSecond, 256);
    EXPECT_DOUBLE_EQ(budgets.writes.perSecond, 0.5);
    EXPECT_DOUBLE_EQ(budgets.writes.burst, 8);
    EXPECT_DOUBLE_EQ(budgetsFor(0).address.perSecond, 0);
}

} // namespace
} // namespace ranking::server::test
