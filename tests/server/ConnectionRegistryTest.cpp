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

TEST_F(ConnectionRegistryTest, AFullServerGivesUpIdleConnectionsFirstThenTheSlowest)
{
    withLimits(7);
    admit("running", "10.0.1.1")->enter(Phase::Serving);
    admit("slow-reader", "10.0.2.1")->enter(Phase::Sending);
    admit("idle-old", "10.0.3.1");
    admit("slow-header", "10.0.4.1")->enter(Phase::Receiving);
    admit("idle-new", "10.0.5.1");
    admit("closing", "10.0.6.1")->enter(Phase::Closing);
    // Back to waiting after a request: idle from now on.
    admit("idle-again", "10.0.7.1")->enter(Phase::Receiving);
    slots_["idle-again"]->enter(Phase::Idle);

    // Each newcomer takes the place of the best one to spare, which then
    // closes; the newcomers' own commands run at once.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "new-" + std::to_string(i);
        ASSERT_NE(admit(name, "10.1.0." + std::to_string(i)), nullptr) << name;
        slots_[name]->enter(Phase::Serving);
        close(evicted_.back());
    }
    EXPECT_EQ(evicted_,
              (std::vector<std::string> {"idle-old", "idle-new", "idle-again", "closing", "slow-reader",
                                         "slow-header"}));
    EXPECT_EQ(admit("new-6", "10.1.0.6"), nullptr) << "every command is running";
    EXPECT_EQ(registry_->open(), 7u);
}

TEST_F(ConnectionRegistryTest, AmongIdleConnectionsTheAddressHoldingTheMostGivesUpFirst)
{
    withLimits(6);
    // A player's kept-alive connection, idle longest; then a flood from one
    // address, and a second client with two.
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
    // The flood down to as many as the pair, then the longest idle of
    // those holding two, then the longest idle of those holding one.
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
