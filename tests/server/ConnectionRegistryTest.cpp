// Which connections a full server gives up for a newcomer, and how the
// shares of addresses and networks are counted. No sockets: the registry
// alone, so the order is exact.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/http/ConnectionRegistry.h"

namespace ranking::server::test {
namespace {

using Phase = ConnectionRegistry::Phase;
using Ending = ConnectionRegistry::Ending;

boost::asio::ip::address at(const std::string& text)
{
    return boost::asio::ip::make_address(text);
}

class ConnectionRegistryTest : public ::testing::Test
{
protected:
    ConnectionRegistry& withLimits(std::size_t total, std::size_t perAddress = 64,
                                   std::size_t perNetwork = 256)
    {
        ConnectionLimits limits;
        limits.total = total;
        limits.perAddress = perAddress;
        limits.perNetwork = perNetwork;
        registry_ = std::make_unique<ConnectionRegistry>(limits);
        return *registry_;
    }

    // Admits a connection named `name`; its slot, or null when refused.
    ConnectionRegistry::Slot* admit(const std::string& name, const std::string& address)
    {
        auto slot = registry_->admit(at(address), [this, name](Ending how) {
            if (how == Ending::Evict) evicted_.push_back(name);
        });
        if (!slot) return nullptr;
        slots_[name] = std::move(slot);
        return slots_[name].get();
    }

    // A connection asked to go closes.
    void close(const std::string& name) { slots_.erase(name); }

    std::unique_ptr<ConnectionRegistry> registry_;
    std::map<std::string, std::unique_ptr<ConnectionRegistry::Slot>> slots_;
    std::vector<std::string> evicted_;
};

// A connection of a case: its name, its address and what it has done since
// it was admitted ("fresh": nothing yet, not even its first byte).
struct Held
{
    const char* name;
    const char* address;
    std::vector<Phase> phases;
};

const std::vector<Phase> kFresh;
const std::vector<Phase> kUnfinishedHeader {Phase::Receiving};
const std::vector<Phase> kSlowReader {Phase::Receiving, Phase::Serving, Phase::Sending};
// Answered, and waiting on a kept-alive connection for the next request.
const std::vector<Phase> kKeptAlive {Phase::Receiving, Phase::Serving, Phase::Sending, Phase::Idle};
const std::vector<Phase> kRefused {Phase::Receiving, Phase::Sending, Phase::Closing};

TEST_F(ConnectionRegistryTest, AFullServerMakesRoomFromWhoeverHoldsTheMostOfItsShare)
{
    // Shares of 4 an address and 8 a network: three of one address hold
    // three quarters of theirs, five addresses of one network five eighths.
    const struct
    {
        const char* what;
        // Admitted in this order, filling the server; then each does what
        // it does, in the same order.
        std::vector<Held> held;
        const char* arrival;
        const char* evicted;
    } cases[] = {
        {"a newcomer beside an address holding three unfinished headers, which reconnects",
         {{"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.1", kUnfinishedHeader},
          {"flood-3", "10.0.0.1", kUnfinishedHeader},
          {"newcomer", "10.9.0.1", kFresh}},
         "10.0.0.1", "flood-1"},
        {"the same, another newcomer arriving",
         {{"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.1", kUnfinishedHeader},
          {"flood-3", "10.0.0.1", kUnfinishedHeader},
          {"newcomer", "10.9.0.1", kFresh}},
         "10.9.1.1", "flood-1"},
        {"a player's kept-alive connection between two requests",
         {{"player", "10.9.0.1", kKeptAlive},
          {"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.1", kUnfinishedHeader},
          {"flood-3", "10.0.0.1", kUnfinishedHeader}},
         "10.0.0.1", "flood-1"},
        {"a network of many addresses, one connection each",
         {{"player", "10.9.0.1", kKeptAlive},
          {"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.2", kUnfinishedHeader},
          {"flood-3", "10.0.0.3", kUnfinishedHeader},
          {"newcomer", "10.9.1.1", kFresh}},
         "10.0.0.4", "flood-1"},
        {"many addresses of one IPv6 /64",
         {{"player", "2001:db8:0:9::1", kKeptAlive},
          {"flood-1", "2001:db8::1", kUnfinishedHeader},
          {"flood-2", "2001:db8::2", kUnfinishedHeader},
          {"flood-3", "2001:db8::3", kUnfinishedHeader},
          {"newcomer", "2001:db8:0:1::1", kFresh}},
         "2001:db8::4", "flood-1"},
        {"a network holding more of its share than an address of another",
         {{"pair-1", "10.0.1.1", kUnfinishedHeader},
          {"pair-2", "10.0.1.1", kUnfinishedHeader},
          {"many-1", "10.0.0.1", kUnfinishedHeader},
          {"many-2", "10.0.0.2", kUnfinishedHeader},
          {"many-3", "10.0.0.3", kUnfinishedHeader},
          {"many-4", "10.0.0.4", kUnfinishedHeader},
          {"many-5", "10.0.0.5", kUnfinishedHeader}},
         "10.9.0.1", "many-1"},
        {"an address holding more of its share than a network of many",
         {{"many-1", "10.0.0.1", kUnfinishedHeader},
          {"many-2", "10.0.0.2", kUnfinishedHeader},
          {"many-3", "10.0.0.3", kUnfinishedHeader},
          {"many-4", "10.0.0.4", kUnfinishedHeader},
          {"many-5", "10.0.0.5", kUnfinishedHeader},
          {"three-1", "10.0.1.1", kUnfinishedHeader},
          {"three-2", "10.0.1.1", kUnfinishedHeader},
          {"three-3", "10.0.1.1", kUnfinishedHeader}},
         "10.9.0.1", "three-1"},
        {"within the address holding the most, the longest without an answer",
         {{"answered", "10.0.0.1", kKeptAlive},
          {"fresh", "10.0.0.1", kFresh},
          {"header", "10.0.1.1", kUnfinishedHeader}},
         "10.0.2.1", "fresh"},
        {"all holding one each: the longest without an answer, whatever it does",
         {{"slow-reader", "10.0.0.1", kSlowReader},
          {"never-spoke", "10.0.1.1", kFresh},
          {"header", "10.0.2.1", kUnfinishedHeader},
          {"kept-alive", "10.0.3.1", kKeptAlive}},
         "10.0.4.1", "slow-reader"},
        {"one closing after a refusal goes before any other",
         {{"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.1", kUnfinishedHeader},
          {"refused", "10.9.0.1", kRefused}},
         "10.9.1.1", "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slots_.clear();
        evicted_.clear();
        withLimits(c.held.size(), 4, 8);
        for (const auto& held : c.held) ASSERT_NE(admit(held.name, held.address), nullptr) << held.name;
        for (const auto& held : c.held) {
            for (Phase phase : held.phases) slots_[held.name]->enter(phase);
        }
        ASSERT_NE(admit("arrival", c.arrival), nullptr);
        EXPECT_EQ(evicted_, (std::vector<std::string> {c.evicted}));
    }
}

TEST_F(ConnectionRegistryTest, AFloodReconnectingMakesRoomFromItselfNeverFromANewcomer)
{
    // Every place but one held by unfinished headers of one address; each
    // one closed reconnects at once, from the same address, while a
    // newcomer has not sent its first byte yet.
    withLimits(4);
    admit("flood-0", "10.0.0.1")->enter(Phase::Receiving);
    admit("flood-1", "10.0.0.1")->enter(Phase::Receiving);
    admit("flood-2", "10.0.0.1")->enter(Phase::Receiving);
    admit("newcomer", "10.9.0.1");
    for (int i = 3; i < 12; ++i) {
        const std::string name = "flood-" + std::to_string(i);
        ASSERT_NE(admit(name, "10.0.0.1"), nullptr) << name;
        slots_[name]->enter(Phase::Receiving);
        ASSERT_EQ(evicted_.size(), static_cast<std::size_t>(i - 2));
        EXPECT_NE(evicted_.back(), "newcomer");
        close(evicted_.back());
    }
    EXPECT_EQ(evicted_.front(), "flood-0");
    EXPECT_EQ(evicted_.back(), "flood-8") << "the oldest of the flood each time";
}

TEST_F(ConnectionRegistryTest, AmongEqualNetworksTheAddressHoldingTheMostGivesUpFirst)
{
    withLimits(6);
    // A player's kept-alive connection, waiting longest; then a flood from
    // one address, and a second client with two, each in a network of its
    // own.
    admit("player", "10.0.1.1");
    admit("flood-1", "10.0.2.1");
    admit("flood-2", "10.0.2.1");
    admit("flood-3", "10.0.2.1");
    admit("pair-1", "10.0.3.1");
    admit("pair-2", "10.0.3.1");

    for (int i = 0; i < 5; ++i) {
        const std::string name = "new-" + std::to_string(i);
        ASSERT_NE(admit(name, "10.1.0." + std::to_string(i)), nullptr) << name;
        slots_[name]->enter(Phase::Serving);
        close(evicted_.back());
    }
    // The flood down to as many as the pair, then the longest waiting of
    // those holding two, then the longest waiting of those holding one.
    EXPECT_EQ(evicted_, (std::vector<std::string> {"flood-1", "flood-2", "pair-1", "player", "flood-3"}));
}

TEST_F(ConnectionRegistryTest, ARunningCommandIsNeverGivenUp)
{
    withLimits(2);
    admit("a", "10.0.0.1")->enter(Phase::Serving);
    admit("b", "10.0.0.2")->enter(Phase::Serving);
    EXPECT_EQ(admit("newcomer", "10.0.0.3"), nullptr);
    EXPECT_TRUE(evicted_.empty());
    // Once one is sending its reply, it can go.
    slots_["a"]->enter(Phase::Sending);
    EXPECT_NE(admit("newcomer", "10.0.0.3"), nullptr);
    EXPECT_EQ(evicted_, (std::vector<std::string> {"a"}));
}

TEST_F(ConnectionRegistryTest, AConnectionAskedToGoIsNotAskedAgainAndCountsUntilItCloses)
{
    withLimits(2);
    admit("a", "10.0.0.1");
    admit("b", "10.0.0.2");
    ASSERT_NE(admit("c", "10.0.0.3"), nullptr);
    // "a" has not closed yet: the next newcomer takes "b"'s place, not "a"'s
    // again, and whatever "a" starts now it is still going.
    slots_["a"]->enter(Phase::Receiving);
    ASSERT_NE(admit("d", "10.0.0.4"), nullptr);
    EXPECT_EQ(evicted_, (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(registry_->open(), 4u);
    close("a");
    close("b");
    EXPECT_EQ(registry_->open(), 2u);
}

TEST_F(ConnectionRegistryTest, TooManyLeavingAtOnceMakesTheServerCrowded)
{
    ConnectionLimits limits;
    limits.total = 3;
    limits.leaving = 2;
    registry_ = std::make_unique<ConnectionRegistry>(limits);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(admit("held-" + std::to_string(i), "10.0." + std::to_string(i) + ".1"), nullptr);
    EXPECT_FALSE(registry_->crowded());
    ASSERT_NE(admit("new-0", "10.1.0.1"), nullptr);
    ASSERT_NE(admit("new-1", "10.1.1.1"), nullptr);
    // Neither of those asked to go has closed yet.
    EXPECT_TRUE(registry_->crowded());
    EXPECT_EQ(admit("new-2", "10.1.2.1"), nullptr);
    close(evicted_.front());
    EXPECT_FALSE(registry_->crowded());
    EXPECT_NE(admit("new-2", "10.1.2.1"), nullptr);
}

TEST_F(ConnectionRegistryTest, SharesCountPerAddressAndPerNetwork)
{
    withLimits(100, 2, 3);
    const struct
    {
        const char* address;
        bool admitted;
    } cases[] = {
        {"10.0.0.1", true},         {"10.0.0.1", true},
        {"10.0.0.1", false}, // the address's share
        {"10.0.0.2", true},         {"10.0.0.3", false}, // the /24's share
        {"::ffff:10.0.0.4", false}, // the same IPv4 network, mapped
        {"10.0.1.1", true},         {"2001:db8:0:7::1", true},
        {"2001:db8:0:7::2", true},  {"2001:db8:0:7:ffff::3", true},
        {"2001:db8:0:7::4", false}, // the /64's share
        {"2001:db8:0:8::1", true},
    };
    int index = 0;
    for (const auto& c : cases) {
        const bool admitted = admit("c" + std::to_string(index++), c.address) != nullptr;
        EXPECT_EQ(admitted, c.admitted) << c.address;
    }
    EXPECT_TRUE(evicted_.empty());
    // A share comes back when its connection closes.
    close("c0");
    EXPECT_NE(admit("again", "10.0.0.3"), nullptr);
}

TEST(ClientOriginTest, NetworksAreThePrefixesOfTheAddress)
{
    EXPECT_EQ(originOf(at("192.168.7.42")).network, "192.168.7.0/24");
    EXPECT_EQ(originOf(at("::ffff:192.168.7.42")).address, "192.168.7.42");
    EXPECT_EQ(originOf(at("::ffff:192.168.7.42")).network, "192.168.7.0/24");
    EXPECT_EQ(originOf(at("2001:db8:1:2:3:4:5:6")).network, "2001:db8:1:2::/64");
    EXPECT_EQ(originOf(at("::1")).network, "::/64");
}

TEST(ClientOriginTest, ASubscriberIsAnIPv4AddressOrAnIPv6Network)
{
    EXPECT_EQ(originOf(at("192.168.7.42")).subscriber, "192.168.7.42");
    EXPECT_EQ(originOf(at("::ffff:192.168.7.42")).subscriber, "192.168.7.42");
    // Every address of one /64 registers as one subscriber.
    EXPECT_EQ(originOf(at("2001:db8:1:2:3:4:5:6")).subscriber, "2001:db8:1:2::/64");
    EXPECT_EQ(originOf(at("2001:db8:1:2:ffff::9")).subscriber, "2001:db8:1:2::/64");
}

TEST(ConnectionLimitsTest, TheTotalFollowsTheDescriptorLimit)
{
    const auto fitted = [](std::size_t fileLimit) {
        ConnectionLimits limits;
        fitToFiles(limits, fileLimit, 10);
        return std::pair {limits.total, limits.leaving};
    };
    // 32 for the server, 4 per database connection; what the total leaves
    // of the rest, and at least a sixteenth of it, for connections leaving.
    EXPECT_EQ(fitted(20000), (std::pair<std::size_t, std::size_t> {10000, 20000 - 72 - 10000}));
    EXPECT_EQ(fitted(10000), (std::pair<std::size_t, std::size_t> {9928 - 620, 620}));
    EXPECT_EQ(fitted(1024), (std::pair<std::size_t, std::size_t> {952 - 59, 59}));
    EXPECT_EQ(fitted(80), (std::pair<std::size_t, std::size_t> {7, 1}));
    EXPECT_EQ(fitted(10), (std::pair<std::size_t, std::size_t> {1, 1}));
}

} // namespace
} // namespace ranking::server::test
