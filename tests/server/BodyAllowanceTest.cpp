// The memory of request bodies on their way in, on a driven clock: each
// address, network and IPv6 site holds its share and no more, a body that
// stops coming is given up for one that wants its room, and small bodies
// are never counted.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include "server/http/BodyAllowance.h"

namespace ranking::server::test {
namespace {

ClientOrigin from(const std::string& address)
{
    return originOf(boost::asio::ip::make_address(address));
}

constexpr std::size_t kKiB = 1024;
// 16 MiB in all, bodies of at most 160 KiB: an address holds 320 KiB (two
// of the largest), a network 1 MiB, a site 2 MiB.
constexpr std::size_t kTotal = 16 * 1024 * kKiB;
constexpr std::size_t kLargest = 160 * kKiB;

class BodyAllowanceTest : public ::testing::Test
{
protected:
    std::int64_t now_ = 1000;
    BodyAllowance bodies_ {kTotal, kLargest, [this] { return now_; }};
    std::vector<std::string> givenUp_;
    std::vector<BodyAllowance::Share> held_;
    std::map<std::string, bool> unread_;

    // Room for a body of `amount` from `address`, kept; whether granted.
    // Its client has sent bytes still unread in its socket while
    // `unread_[name]` says so.
    bool take(const std::string& address, std::size_t amount, const std::string& name = {})
    {
        auto share = bodies_.take(
            from(address), amount, [this, name] { givenUp_.push_back(name); },
            [this, name] { return unread_[name]; });
        if (!share) return false;
        held_.push_back(std::move(share));
        return true;
    }
};

TEST_F(BodyAllowanceTest, EachCircleHoldsItsShare)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, std::size_t>> taken; // from, bytes
        std::vector<bool> granted;
    } cases[] = {
        {"an address: two of the largest", {{"10.0.0.1", kLargest}, {"10.0.0.1", kLargest}, {"10.0.0.1", kLargest}},
         {true, true, false}},
        {"another address is another share",
         {{"10.0.0.1", kLargest}, {"10.0.0.1", kLargest}, {"10.0.0.2", kLargest}},
         {true, true, true}},
        {"a /24: a megabyte, whatever its addresses",
         {{"10.0.0.1", 300 * kKiB}, {"10.0.0.2", 300 * kKiB}, {"10.0.0.3", 300 * kKiB}, {"10.0.0.4", 300 * kKiB},
          {"10.0.1.1", 300 * kKiB}},
         {true, true, true, false, true}},
        {"an IPv6 site: two megabytes, whatever its /64s (each a megabyte)",
         {{"2001:db8:1:1::1", 300 * kKiB}, {"2001:db8:1:1::2", 300 * kKiB}, {"2001:db8:1:1::3", 300 * kKiB},
          {"2001:db8:1:2::1", 300 * kKiB}, {"2001:db8:1:2::2", 300 * kKiB}, {"2001:db8:1:2::3", 300 * kKiB},
          {"2001:db8:1:3::1", 300 * kKiB}, {"2001:db8:1:3::2", 300 * kKiB}, {"2001:db8:2:1::1", 300 * kKiB}},
         {true, true, true, true, true, true, false, false, true}},
        {"small bodies are held as headers are, never counted",
         {{"10.0.0.1", kLargest}, {"10.0.0.1", kLargest}, {"10.0.0.1", 8 * kKiB}, {"10.0.0.1", 8 * kKiB}},
         {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        held_.clear();
        std::vector<bool> granted;
        for (const auto& [address, amount] : c.taken) granted.push_back(take(address, amount));
        EXPECT_EQ(granted, c.granted);
        EXPECT_TRUE(givenUp_.empty()) << "nothing stalled";
    }
    held_.clear();
    EXPECT_EQ(bodies_.held(), 0u);
}

TEST_F(BodyAllowanceTest, ABodyThatStopsComingIsGivenUpForOneThatWantsItsRoom)
{
    // The whole allowance held by bodies from many networks, none of whose
    // bytes come; one of them, and one that came whole, keep coming.
    int next = 0;
    while (take("10." + std::to_string(next / 250) + "." + std::to_string(next % 250) + ".1", kLargest,
                "idle-" + std::to_string(next))) {
        ++next;
        ++now_;
    }
    ASSERT_EQ(next, static_cast<int>(kTotal / kLargest));
    now_ += 500;
    held_[1].arrived();
    held_[2].whole();
    // Not yet a second without a byte: nothing is given up, the newcomer
    // is refused.
    EXPECT_FALSE(take("10.99.0.1", kLargest, "newcomer"));
    EXPECT_TRUE(givenUp_.empty());
    // A second on: the one that has gone longest without a byte goes, and
    // the newcomer has its room; neither the one still coming nor the
    // whole one is given up, however long they wait.
    now_ += 1000;
    EXPECT_TRUE(take("10.99.0.1", kLargest, "newcomer"));
    EXPECT_EQ(givenUp_, (std::vector<std::string> {"idle-0"}));
    now_ += 60'000;
    held_[1].arrived();
    for (int i = 0; i < next - 2; ++i) EXPECT_TRUE(take("10.98." + std::to_string(i) + ".1", kLargest)) << i;
    EXPECT_FALSE(take("10.97.0.1", kLargest));
    for (const auto& gone : givenUp_) {
        EXPECT_NE(gone, "idle-1");
        EXPECT_NE(gone, "idle-2");
    }
    // A body given up holds nothing more when its connection lets it go.
    const std::size_t held = bodies_.held();
    held_[0].release();
    EXPECT_EQ(bodies_.held(), held);
}

TEST_F(BodyAllowanceTest, AFullShareGivesUpOnlyItsOwnStalledBodies)
{
    // One address holds its share with bodies that do not come, while the
    // rest of the allowance is taken by others that are just as stalled:
    // the address's next body takes the place of one of its own.
    ASSERT_TRUE(take("10.0.0.1", kLargest, "own-1"));
    now_ += 10;
    ASSERT_TRUE(take("10.0.0.1", kLargest, "own-2"));
    ASSERT_TRUE(take("10.5.0.1", kLargest, "other"));
    now_ += 2000;
    EXPECT_TRUE(take("10.0.0.1", kLargest, "own-3"));
    EXPECT_EQ(givenUp_, (std::vector<std::string> {"own-1"}));
}

TEST_F(BodyAllowanceTest, ABodyWaitingUnreadInItsSocketHasNotStalled)
{
    // Two bodies of one address, neither read from for two seconds: the
    // older one's bytes have come and wait for the server to read them (its
    // event thread busy with others), the other's client sends nothing.
    // The address's next body takes the room of the one that stalled.
    unread_["waiting"] = true;
    ASSERT_TRUE(take("10.0.0.1", kLargest, "waiting"));
    now_ += 10;
    ASSERT_TRUE(take("10.0.0.1", kLargest, "silent"));
    now_ += 2000;
    EXPECT_TRUE(take("10.0.0.1", kLargest, "next"));
    EXPECT_EQ(givenUp_, (std::vector<std::string> {"silent"}));
    // With nothing of its own left to give, the address's next is refused
    // rather than take the room of a body that has come.
    now_ += 2000;
    unread_["next"] = true;
    EXPECT_FALSE(take("10.0.0.1", kLargest, "another"));
    EXPECT_EQ(givenUp_, (std::vector<std::string> {"silent"}));
}

} // namespace
} // namespace ranking::server::test
