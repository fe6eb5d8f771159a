// Which connections a full server gives up for a newcomer, and how the
// shares of addresses and networks are counted. No sockets and a driven
// clock: the registry alone, so the order is exact.
#include <algorithm>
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

// What a connection does: enters a phase, having had a command of its own
// run just before when `ran` (its request sent before the last was
// answered when `pipelined`), having found its client's budget less than
// half full when `heavy`.
struct Step
{
    Phase phase;
    bool ran = false;
    bool heavy = false;
    bool pipelined = false;
};

boost::asio::ip::address at(const std::string& text)
{
    return boost::asio::ip::make_address(text);
}

class ConnectionRegistryTest : public ::testing::Test
{
protected:
    // Flood floors of 2 waiting connections an address and 4 a network
    // unless given, so that a case shows a flood in a few connections. The
    // clock moves a millisecond with each admission unless `tick` says
    // otherwise, and a connection stalls after `stallAfter` milliseconds,
    // half the places by default: it has stalled once half the server's
    // places have been given out since its last progress.
    ConnectionRegistry& withLimits(std::size_t total, std::size_t floodPerAddress = 2,
                                   std::size_t floodPerNetwork = 4, std::int64_t stallAfter = 0,
                                   std::int64_t tick = 1)
    {
        ConnectionLimits limits;
        limits.total = total;
        limits.floodPerAddress = floodPerAddress;
        limits.floodPerNetwork = floodPerNetwork;
        limits.stallAfter
            = std::chrono::milliseconds(stallAfter > 0 ? stallAfter : static_cast<std::int64_t>(total / 2));
        tick_ = tick;
        registry_ = std::make_unique<ConnectionRegistry>(limits, [this] { return now_; });
        return *registry_;
    }

    // Admits a connection named `name`; its slot, or null when refused.
    // Its client has sent bytes still unread in its socket while
    // `unread_[name]` says so.
    ConnectionRegistry::Slot* admit(const std::string& name, const std::string& address)
    {
        auto slot = registry_->admit(
            at(address),
            [this, name](Ending how) {
                if (how == Ending::Evict) evicted_.push_back(name);
            },
            [this, name] { return unread_[name]; });
        now_ += tick_;
        if (!slot) return nullptr;
        slots_[name] = std::move(slot);
        return slots_[name].get();
    }

    // A connection asked to go closes.
    void close(const std::string& name) { slots_.erase(name); }

    // `name` goes through `steps`.
    void act(const std::string& name, const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            if (step.heavy) slots_.at(name)->weigh(true);
            if (step.ran) slots_.at(name)->ran(step.pipelined);
            slots_.at(name)->enter(step.phase);
        }
    }

    // A player on a kept-alive connection, asking every `every` ms.
    struct Player
    {
        std::string name;
        std::int64_t every;
        // When it asks next.
        std::int64_t next = 0;
        std::string address = {};
    };

    // Each player whose time has come asks again through `ask`; it must
    // still hold its place.
    void playersAskWhenDue(std::vector<Player>& players, const std::vector<Step>& ask)
    {
        for (Player& player : players) {
            if (now_ < player.next) continue;
            ASSERT_TRUE(slots_.count(player.name)) << player.name << " went at " << now_;
            act(player.name, ask);
            player.next += player.every;
        }
    }

    // A flood's connection from a network of its own closes when asked to
    // go and comes back at once from another: `count` times, each new one
    // going through `steps`.
    void reconnectSpreadFlood(int count, int& next, const std::vector<Step>& steps)
    {
        for (int i = 0; i < count; ++i, ++next) {
            const std::string name = "flood-" + std::to_string(next);
            ASSERT_NE(admit(name, spreadAddress(next)), nullptr) << name;
            act(name, steps);
            ASSERT_FALSE(evicted_.empty());
            close(evicted_.back());
        }
    }

    // Flood connection `index`'s address, each in a /24 of its own.
    static std::string spreadAddress(int index)
    {
        return "10." + std::to_string(index / 250) + "." + std::to_string(index % 250) + ".1";
    }

    std::int64_t now_ = 1000;
    std::int64_t tick_ = 1;
    std::unique_ptr<ConnectionRegistry> registry_;
    std::map<std::string, std::unique_ptr<ConnectionRegistry::Slot>> slots_;
    std::vector<std::string> evicted_;
    std::map<std::string, bool> unread_;
};

// A connection of a case: its name, its address and what it has done since
// it was admitted ("fresh": nothing yet, not even its first byte).
struct Held
{
    const char* name;
    const char* address;
    std::vector<Step> steps;
};

const std::vector<Step> kFresh;
const std::vector<Step> kUnfinishedHeader {{Phase::Receiving}};
// A request whose header arrived whole; its body is on its way.
const std::vector<Step> kUploading {{Phase::Receiving}, {Phase::ReceivingBody}};
// Its first request served, its reply still on its way (a reader that does
// not read, or a command that waited long for the writing thread).
const std::vector<Step> kSlowReader {{Phase::Receiving}, {Phase::Serving}, {Phase::Sending, true}};
// Answered, and waiting on a kept-alive connection for the next request.
const std::vector<Step> kKeptAlive {
    {Phase::Receiving}, {Phase::Serving}, {Phase::Sending, true}, {Phase::Idle}};
const std::vector<Step> kRefused {{Phase::Receiving}, {Phase::Sending}, {Phase::Closing}};
// Sixteen requests to no command (an unknown path), each answered, then
// waiting: what a flood that buys answers cheaply does.
const std::vector<Step> kSixteenNotFound = [] {
    std::vector<Step> steps;
    for (int i = 0; i < 16; ++i)
        steps.insert(steps.end(), {{Phase::Receiving}, {Phase::Sending}, {Phase::Idle}});
    return steps;
}();
// Answered, from a client asking far faster than players do.
const std::vector<Step> kBusy {
    {Phase::Receiving, false, true}, {Phase::Serving}, {Phase::Sending, true}, {Phase::Idle}};
// A write waiting for the writing thread.
const std::vector<Step> kQueuedWrite {{Phase::Receiving}, {Phase::ReceivingBody}, {Phase::Queued}};

TEST_F(ConnectionRegistryTest, AFullServerMakesRoomFromWhatHasDoneLeast)
{
    // Flood floors of 2 waiting connections an address and 4 a network;
    // half the places given out since a connection came stall it, so here
    // the first half of those listed have stalled when the arrival comes.
    const struct
    {
        const char* what;
        // Admitted in this order, filling the server; then each does what
        // it does, in the same order.
        std::vector<Held> held;
        const char* arrival;
        const char* evicted;
    } cases[] = {
        {"a flood from one address makes room from itself, not from a newcomer",
         {{"newcomer", "10.9.0.1", kFresh},
          {"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.1", kUnfinishedHeader},
          {"flood-3", "10.0.0.1", kUnfinishedHeader}},
         "10.0.0.1",
         "flood-1"},
        {"the same, another newcomer arriving",
         {{"newcomer", "10.9.0.1", kFresh},
          {"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.1", kUnfinishedHeader},
          {"flood-3", "10.0.0.1", kUnfinishedHeader}},
         "10.9.1.1",
         "flood-1"},
        {"a network of many addresses, one connection each, past its floor",
         {{"newcomer", "10.9.1.1", kFresh},
          {"player", "10.9.0.1", kKeptAlive},
          {"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.2", kUnfinishedHeader},
          {"flood-3", "10.0.0.3", kUnfinishedHeader},
          {"flood-4", "10.0.0.4", kUnfinishedHeader},
          {"flood-5", "10.0.0.5", kUnfinishedHeader}},
         "10.0.0.6",
         "flood-1"},
        {"many addresses of one IPv6 /64",
         {{"newcomer", "2001:db8:0:1::1", kFresh},
          {"player", "2001:db8:0:9::1", kKeptAlive},
          {"flood-1", "2001:db8::1", kUnfinishedHeader},
          {"flood-2", "2001:db8::2", kUnfinishedHeader},
          {"flood-3", "2001:db8::3", kUnfinishedHeader},
          {"flood-4", "2001:db8::4", kUnfinishedHeader},
          {"flood-5", "2001:db8::5", kUnfinishedHeader}},
         "2001:db8::6",
         "flood-1"},
        {"the address most past its floor first",
         {{"pair-1", "10.0.1.1", kUnfinishedHeader},
          {"pair-2", "10.0.1.1", kUnfinishedHeader},
          {"pair-3", "10.0.1.1", kUnfinishedHeader},
          {"four-1", "10.0.2.1", kUnfinishedHeader},
          {"four-2", "10.0.2.1", kUnfinishedHeader},
          {"four-3", "10.0.2.1", kUnfinishedHeader},
          {"four-4", "10.0.2.1", kUnfinishedHeader}},
         "10.9.0.1",
         "four-1"},
        {"two players behind one address, answered, beside a flood spread one per /24",
         {{"flood-1", "10.0.1.1", kUnfinishedHeader},
          {"flood-2", "10.0.2.1", kUnfinishedHeader},
          {"flood-3", "10.0.3.1", kUnfinishedHeader},
          {"pair-1", "10.9.0.1", kKeptAlive},
          {"pair-2", "10.9.0.1", kKeptAlive},
          {"newcomer", "10.8.0.1", kFresh}},
         "10.0.4.1",
         "flood-1"},
        {"five players of one /24, answered, beside the same",
         {{"flood-1", "10.0.1.1", kUnfinishedHeader},
          {"flood-2", "10.0.2.1", kUnfinishedHeader},
          {"flood-3", "10.0.3.1", kUnfinishedHeader},
          {"flood-4", "10.0.4.1", kUnfinishedHeader},
          {"flood-5", "10.0.5.1", kUnfinishedHeader},
          {"player-1", "10.9.0.1", kKeptAlive},
          {"player-2", "10.9.0.2", kKeptAlive},
          {"player-3", "10.9.0.3", kKeptAlive},
          {"player-4", "10.9.0.4", kKeptAlive},
          {"player-5", "10.9.0.5", kKeptAlive}},
         "10.0.6.1",
         "flood-1"},
        {"a header arriving whole is no progress: an upload that no command came before is as old as its "
         "admission",
         {{"uploading", "10.0.1.1", kUploading},
          {"header-1", "10.0.2.1", kUnfinishedHeader},
          {"header-2", "10.0.3.1", kUnfinishedHeader},
          {"header-3", "10.0.4.1", kUnfinishedHeader}},
         "10.0.5.1",
         "uploading"},
        {"answers to no command are no progress either",
         {{"not-found", "10.0.1.1", kSixteenNotFound},
          {"header-1", "10.0.2.1", kUnfinishedHeader},
          {"header-2", "10.0.3.1", kUnfinishedHeader},
          {"player", "10.0.4.1", kKeptAlive}},
         "10.0.5.1",
         "not-found"},
        {"one of a client that spent more than half a budget goes before players, however recent its command",
         {{"player-1", "10.0.1.1", kKeptAlive},
          {"player-2", "10.0.2.1", kKeptAlive},
          {"busy", "10.0.3.1", kBusy},
          {"player-3", "10.0.4.1", kKeptAlive}},
         "10.0.5.1",
         "busy"},
        {"a write waiting for the writing thread waits for the server, not its client: one that stalled goes "
         "first",
         {{"queued", "10.0.1.1", kQueuedWrite},
          {"player-1", "10.0.2.1", kKeptAlive},
          {"player-2", "10.0.3.1", kKeptAlive},
          {"player-3", "10.0.4.1", kKeptAlive}},
         "10.0.5.1",
         "player-1"},
        {"a command that ran long starts its client's clock again",
         {{"served-late", "10.0.1.1", kSlowReader},
          {"header-1", "10.0.2.1", kUnfinishedHeader},
          {"header-2", "10.0.3.1", kUnfinishedHeader},
          {"header-3", "10.0.4.1", kUnfinishedHeader}},
         "10.0.5.1",
         "header-1"},
        {"one each, doing different things: the one longest without progress",
         {{"slow-reader", "10.0.0.1", kSlowReader},
          {"never-spoke", "10.0.1.1", kFresh},
          {"header", "10.0.2.1", kUnfinishedHeader},
          {"kept-alive", "10.0.3.1", kKeptAlive}},
         "10.0.4.1",
         "never-spoke"},
        {"one closing after a refusal goes before any other",
         {{"flood-1", "10.0.0.1", kUnfinishedHeader},
          {"flood-2", "10.0.0.1", kUnfinishedHeader},
          {"flood-3", "10.0.0.1", kUnfinishedHeader},
          {"refused", "10.9.0.1", kRefused}},
         "10.9.1.1",
         "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slots_.clear();
        evicted_.clear();
        withLimits(c.held.size());
        for (const auto& held : c.held) ASSERT_NE(admit(held.name, held.address), nullptr) << held.name;
        for (const auto& held : c.held) act(held.name, held.steps);
        ASSERT_NE(admit("arrival", c.arrival), nullptr);
        EXPECT_EQ(evicted_, (std::vector<std::string> {c.evicted}));
    }
}

TEST_F(ConnectionRegistryTest, PlayersWhoShareAnAddressOrANetworkOutlastAFloodSpreadOnePerNetwork)
{
    // The shape of a botnet: every hostile connection from a /24 of its
    // own, each closed coming back at once from another, either never
    // completing a request or completing one and then waiting. Players
    // answered before the flood came and again since; then a newcomer. The
    // server's own floors (4 and 32).
    const struct
    {
        const char* what;
        std::vector<const char*> players;
    } layouts[] = {
        {"one alone", {"10.200.0.1"}},
        {"two behind one address", {"10.200.0.1", "10.200.0.1"}},
        {"five in one /24", {"10.200.0.1", "10.200.0.2", "10.200.0.3", "10.200.0.4", "10.200.0.5"}},
        {"eight in one /24",
         {"10.200.0.1", "10.200.0.2", "10.200.0.3", "10.200.0.4", "10.200.0.5", "10.200.0.6", "10.200.0.7",
          "10.200.0.8"}},
    };
    const struct
    {
        const char* what;
        const std::vector<Step>& steps;
    } floods[] = {{"unfinished headers", kUnfinishedHeader},
                  {"answered once, then waiting", kKeptAlive},
                  {"sixteen answers to no command, then waiting", kSixteenNotFound}};
    constexpr int kPlaces = 100;
    for (const auto& flood : floods) {
        for (const auto& layout : layouts) {
            SCOPED_TRACE(std::string(flood.what) + ", " + layout.what);
            slots_.clear();
            evicted_.clear();
            withLimits(kPlaces, 4, 32);
            std::vector<std::string> players;
            for (const char* address : layout.players) {
                players.push_back("player-" + std::to_string(players.size()));
                ASSERT_NE(admit(players.back(), address), nullptr);
                act(players.back(), kKeptAlive);
            }
            int next = 0;
            while (slots_.size() + 1 < kPlaces) {
                const std::string name = "flood-" + std::to_string(next);
                ASSERT_NE(admit(name, spreadAddress(next++)), nullptr);
                act(name, flood.steps);
            }
            for (const auto& player : players) act(player, kKeptAlive);
            ASSERT_NE(admit("newcomer", "10.201.0.1"), nullptr);
            ASSERT_TRUE(evicted_.empty());

            // Until half the server's places have gone to others: the
            // newcomer has not sent its first byte yet.
            reconnectSpreadFlood(kPlaces / 2 - 1, next, flood.steps);
            for (const auto& gone : evicted_) EXPECT_EQ(gone.rfind("flood-", 0), 0u) << gone;
            ASSERT_TRUE(slots_.count("newcomer"));
            // Three more turns, the players asking four times a turn (a
            // flood that has a command run on every connection it opens
            // asks as often as it turns the places over): only the flood
            // goes (and the newcomer that never spoke).
            for (int quarter = 0; quarter < 12; ++quarter) {
                reconnectSpreadFlood(kPlaces / 4, next, flood.steps);
                for (const auto& player : players) {
                    ASSERT_TRUE(slots_.count(player)) << player;
                    act(player, kKeptAlive);
                }
            }
        }
    }
}

TEST_F(ConnectionRegistryTest, ANewcomerOutlastsConnectionsAnsweredBeforeItCame)
{
    // A flood that asks once, reads its answer and then waits, one
    // connection per /24, each closed coming back at once.
    constexpr int kPlaces = 100;
    withLimits(kPlaces, 4, 32);
    int next = 0;
    while (slots_.size() + 1 < kPlaces) {
        const std::string name = "flood-" + std::to_string(next);
        ASSERT_NE(admit(name, spreadAddress(next++)), nullptr);
        act(name, kKeptAlive);
    }
    ASSERT_NE(admit("newcomer", "10.201.0.1"), nullptr);
    for (int i = 0; i + 1 < kPlaces / 2; ++i, ++next) {
        const std::string name = "flood-" + std::to_string(next);
        ASSERT_NE(admit(name, spreadAddress(next)), nullptr);
        act(name, kKeptAlive);
        EXPECT_EQ(evicted_.back(), "flood-" + std::to_string(i)) << "the oldest answer each time";
        close(evicted_.back());
    }
    // A newcomer that has still not sent a byte after half the server's
    // places went to others has stalled, and goes before the answered.
    ASSERT_NE(admit("late", spreadAddress(next)), nullptr);
    EXPECT_EQ(evicted_.back(), "newcomer");
}

TEST_F(ConnectionRegistryTest, AFloodReconnectingMakesRoomFromItselfNeverFromANewcomer)
{
    // Every place but one held by unfinished headers of one address, more
    // than its floor; each one closed reconnects at once, from the same
    // address, while a newcomer has not sent its first byte yet.
    withLimits(7, 4, 32);
    admit("newcomer", "10.9.0.1");
    for (int i = 0; i < 6; ++i) {
        const std::string name = "flood-" + std::to_string(i);
        admit(name, "10.0.0.1")->enter(Phase::Receiving);
    }
    for (int i = 6; i < 30; ++i) {
        const std::string name = "flood-" + std::to_string(i);
        ASSERT_NE(admit(name, "10.0.0.1"), nullptr) << name;
        slots_[name]->enter(Phase::Receiving);
        ASSERT_EQ(evicted_.size(), static_cast<std::size_t>(i - 5));
        EXPECT_EQ(evicted_.back(), "flood-" + std::to_string(i - 6)) << "the oldest of the flood each time";
        close(evicted_.back());
    }
}

TEST_F(ConnectionRegistryTest, AmongFloodsTheOneMostPastItsFloorGivesUpFirst)
{
    withLimits(9);
    // Floors of 2 an address and 4 a network: an address holding 4 is
    // twice past its floor, a network of 5 addresses holding one each a
    // quarter past its own, an address holding 3 half past.
    admit("four-1", "10.0.1.1");
    admit("four-2", "10.0.1.1");
    admit("four-3", "10.0.1.1");
    admit("four-4", "10.0.1.1");
    for (int i = 1; i <= 5; ++i) admit("many-" + std::to_string(i), "10.0.2." + std::to_string(i));

    for (int i = 0; i < 4; ++i) {
        const std::string name = "new-" + std::to_string(i);
        ASSERT_NE(admit(name, "10.1." + std::to_string(i) + ".1"), nullptr) << name;
        slots_[name]->enter(Phase::Serving);
        close(evicted_.back());
    }
    // The address down to the network's weight (4 of 2 against 5 of 4:
    // 16 against 10, then 12, then 8), then the network, then the
    // longest there.
    EXPECT_EQ(evicted_, (std::vector<std::string> {"four-1", "four-2", "many-1", "four-3"}));
}

TEST_F(ConnectionRegistryTest, ARunningCommandIsNeverGivenUpAWaitingWriteIs)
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

    // Places held by writes waiting for the writing thread never turn a
    // newcomer away.
    slots_.clear();
    evicted_.clear();
    withLimits(3);
    for (const char* name : {"w1", "w2", "w3"}) {
        admit(name, std::string("10.1.0.") + name[1]);
        act(name, kQueuedWrite);
    }
    for (int i = 0; i < 3; ++i) {
        const std::string name = "newcomer-" + std::to_string(i);
        ASSERT_NE(admit(name, "10.2." + std::to_string(i) + ".1"), nullptr) << name;
        act(name, kQueuedWrite);
        close(evicted_.back());
    }
    EXPECT_EQ(evicted_, (std::vector<std::string> {"w1", "w2", "w3"}));
}

TEST_F(ConnectionRegistryTest, ARequestWaitingForTheServerIsNeverTakenForAStall)
{
    // A busy server: a flood from a /24 each, every connection an unfinished
    // header, reconnecting as fast as it is closed, turns the 20 places
    // over ten times. A newcomer whose whole request waits unread in its
    // socket, and a write waiting for the writing thread, wait for the
    // server however long it takes: neither is taken for a stall. A
    // connection admitted with them that sends nothing is.
    withLimits(20);
    unread_["newcomer"] = true;
    admit("newcomer", "10.200.0.1");
    admit("writer", "10.200.1.1");
    act("writer", kQueuedWrite);
    admit("silent", "10.200.2.1");
    int next = 0;
    for (; next < 17; ++next) {
        const std::string name = "flood-" + std::to_string(next);
        ASSERT_NE(admit(name, spreadAddress(next)), nullptr) << name;
        act(name, kUnfinishedHeader);
    }
    reconnectSpreadFlood(200, next, kUnfinishedHeader);
    EXPECT_EQ(std::count(evicted_.begin(), evicted_.end(), "newcomer"), 0);
    EXPECT_EQ(std::count(evicted_.begin(), evicted_.end(), "writer"), 0);
    EXPECT_EQ(std::count(evicted_.begin(), evicted_.end(), "silent"), 1);

    // Its request read, the newcomer sends nothing more: now it stalls like
    // any other, and goes within a turn of the places.
    unread_["newcomer"] = false;
    evicted_.clear();
    reconnectSpreadFlood(20, next, kUnfinishedHeader);
    EXPECT_EQ(std::count(evicted_.begin(), evicted_.end(), "newcomer"), 1);
}

TEST_F(ConnectionRegistryTest, PausedPlayersOutlastAFloodOfFreeAnswersHoweverFastItReconnects)
{
    // The flood: each connection from a /24 of its own sends sixteen
    // requests to no command, reads the answers and waits; each one closed
    // comes back at once. Players each ran one command before it came and
    // ask again every so often. 100 places, stalled after a second; the
    // flood turns the places over in four seconds, or in two.
    constexpr int kPlaces = 100;
    const struct
    {
        std::int64_t reconnectEvery; // ms
        std::int64_t playersAskEvery; // ms
    } cases[] = {{40, 2000}, {40, 200}, {20, 2000}, {20, 200}, {20, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE("a reconnect every " + std::to_string(c.reconnectEvery) + " ms, players every "
                     + std::to_string(c.playersAskEvery) + " ms");
        slots_.clear();
        evicted_.clear();
        withLimits(kPlaces, 4, 32, 1000, 0);
        const std::vector<std::string> players {"alone", "pair-1", "pair-2", "eight-1", "eight-2"};
        const std::vector<std::string> addresses {"10.200.0.1", "10.200.1.1", "10.200.1.1", "10.200.2.1",
                                                  "10.200.2.2"};
        for (std::size_t i = 0; i < players.size(); ++i) {
            ASSERT_NE(admit(players[i], addresses[i]), nullptr);
            act(players[i], kKeptAlive);
        }
        // Thirty seconds of the flood coming, filling the server and
        // reconnecting, and the players asking.
        int next = 0;
        std::int64_t nextAsk = now_ + c.playersAskEvery;
        for (const std::int64_t end = now_ + 30000; now_ < end;) {
            now_ += c.reconnectEvery;
            const std::string name = "flood-" + std::to_string(next);
            ASSERT_NE(admit(name, spreadAddress(next++)), nullptr);
            act(name, kSixteenNotFound);
            if (!evicted_.empty()) close(evicted_.back());
            if (now_ < nextAsk) continue;
            nextAsk += c.playersAskEvery;
            for (const auto& player : players) {
                ASSERT_TRUE(slots_.count(player)) << player << " went at " << now_;
                act(player, {{Phase::Receiving}, {Phase::Serving}, {Phase::Sending, true}, {Phase::Idle}});
            }
        }
        EXPECT_GT(evicted_.size(), static_cast<std::size_t>(kPlaces));
        for (const auto& gone : evicted_) EXPECT_EQ(gone.rfind("flood-", 0), 0u) << gone;
    }
}

TEST_F(ConnectionRegistryTest, CommandsRunBuyNoPlaceAheadOfClientsAskingAsOften)
{
    // Every place held by a flood spread one connection per /24, each
    // connection running sixteen cheap commands when it comes and then one
    // every four seconds; each one asked to go comes back at once. A
    // newcomer every 50 ms asks once and leaves. Players on kept-alive
    // connections ask every 200 ms, every two seconds, and every 3.5
    // seconds, each having run fewer commands than any of the flood's
    // connections. A minute, 10 ms at a time. (One asking exactly as often
    // as the flood is one of them: it goes when it is the one longest
    // without a command, as any of theirs does.)
    constexpr int kPlaces = 200;
    withLimits(kPlaces, 4, 32, 1000, 0);
    // When each asks first: how long after its first request (its period
    // when 0).
    std::vector<Player> players {{"every-200ms", 200, 0, "10.200.0.1"},
                                 {"every-2s", 2000, 0, "10.200.1.1"},
                                 {"every-3.5s", 3500, 1300, "10.200.2.1"},
                                 {"also-every-3.5s", 3500, 2900, "10.200.3.1"}};
    const std::vector<Step> ask {{Phase::Receiving}, {Phase::Serving}, {Phase::Sending, true}, {Phase::Idle}};
    std::vector<Step> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.insert(sixteen.end(), ask.begin(), ask.end());
    for (auto& player : players) ASSERT_NE(admit(player.name, player.address), nullptr);
    std::map<std::string, std::int64_t> floodAsks;
    int next = 0;
    const auto floodComes = [&] {
        const std::string name = "flood-" + std::to_string(next);
        ASSERT_NE(admit(name, spreadAddress(next++)), nullptr);
        act(name, sixteen);
        floodAsks[name] = now_ + 4000;
    };
    while (slots_.size() < kPlaces) floodComes();
    // The players ask once the flood is there.
    now_ += 10;
    for (auto& player : players) {
        act(player.name, ask);
        player.next = now_ + (player.next > 0 ? player.next : player.every);
    }
    int newcomers = 0;
    for (const std::int64_t end = now_ + 60'000; now_ < end; now_ += 10) {
        ASSERT_NO_FATAL_FAILURE(playersAskWhenDue(players, ask));
        for (auto& [name, asks] : floodAsks) {
            if (now_ < asks || !slots_.count(name)) continue;
            act(name, ask);
            asks += 4000;
        }
        if (now_ % 50 == 0) {
            const std::string name = "newcomer-" + std::to_string(newcomers++);
            ASSERT_NE(admit(name, "10.201." + std::to_string(newcomers % 250) + ".1"), nullptr);
            act(name, ask);
            close(name);
        }
        // Whoever was asked to go closes; the flood's come back.
        while (!evicted_.empty()) {
            const std::string gone = evicted_.back();
            evicted_.pop_back();
            close(gone);
            floodAsks.erase(gone);
            ASSERT_EQ(gone.rfind("flood-", 0), 0u) << gone << " went at " << now_;
            floodComes();
        }
    }
    EXPECT_GT(next, 2 * kPlaces) << "the flood was turned over";
}

TEST_F(ConnectionRegistryTest, AConnectionJustOpenedGoesBeforeAPlayerThatAskedAgainHoweverRecentItsCommands)
{
    // Every place but the players' wanted all the time: a flood from a /24
    // each opens a connection every 10 ms, one for each closed, and runs
    // sixteen cheap commands on it at once, so each of its connections has
    // asked more lately than a paused player. Players on kept-alive
    // connections, each having asked again a second after it came, ask
    // every two and every four seconds. 50 places, stalled after a second;
    // a minute, 10 ms at a time. When the flood sends its sixteen at once
    // (pipelined), a player's connection that has asked only once (a
    // player that has just had to open a new one) outlasts it too.
    const std::vector<Step> ask {{Phase::Receiving}, {Phase::Serving}, {Phase::Sending, true}, {Phase::Idle}};
    for (const bool pipelined : {false, true}) {
        SCOPED_TRACE(pipelined ? "pipelined" : "one after another");
        slots_.clear();
        evicted_.clear();
        withLimits(50, 4, 32, 1000, 0);
        std::vector<Player> players {{"every-2s", 2000}, {"every-4s", 4000}};
        std::vector<Step> sixteen = ask;
        for (int i = 1; i < 16; ++i) {
            sixteen.insert(sixteen.end(), ask.begin(), ask.end());
            sixteen.rbegin()[1].pipelined = pipelined;
        }
        for (std::size_t i = 0; i < players.size(); ++i) {
            ASSERT_NE(admit(players[i].name, "10.200." + std::to_string(i) + ".1"), nullptr);
            act(players[i].name, ask);
        }
        now_ += 1000;
        for (auto& player : players) {
            act(player.name, ask);
            player.next = now_ + player.every;
        }
        if (pipelined) {
            players.push_back({"every-2s-anew", 2000, now_ + 2000});
            ASSERT_NE(admit(players.back().name, "10.200.9.1"), nullptr);
            act(players.back().name, ask);
        }
        int next = 0;
        for (const std::int64_t end = now_ + 60'000; now_ < end; now_ += 10) {
            ASSERT_NO_FATAL_FAILURE(playersAskWhenDue(players, ask));
            const std::string name = "flood-" + std::to_string(next);
            ASSERT_NE(admit(name, spreadAddress(next++)), nullptr);
            act(name, sixteen);
            while (!evicted_.empty()) {
                ASSERT_EQ(evicted_.back().rfind("flood-", 0), 0u) << evicted_.back() << " went at " << now_;
                close(evicted_.back());
                evicted_.pop_back();
            }
        }
        EXPECT_GT(next, 50 * 10) << "the flood was turned over";
    }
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
    ConnectionLimits limits;
    limits.total = 100;
    limits.perAddress = 2;
    limits.perNetwork = 3;
    registry_ = std::make_unique<ConnectionRegistry>(limits);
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

TEST(ClientOriginTest, RegistrationsCountASubscriberASiteAndANetwork)
{
    const struct
    {
        const char* address;
        Requester expected;
    } cases[] = {
        {"192.168.7.42", {"192.168.7.42", "192.168.7.42", "192.168.7.0/24"}},
        {"::ffff:192.168.7.42", {"192.168.7.42", "192.168.7.42", "192.168.7.0/24"}},
        // Every address of one /64 registers as one subscriber, every /64
        // of one /48 as one site and one network.
        {"2001:db8:1:2:3:4:5:6", {"2001:db8:1:2::/64", "2001:db8:1::/48", "2001:db8:1::/48"}},
        {"2001:db8:1:2:ffff::9", {"2001:db8:1:2::/64", "2001:db8:1::/48", "2001:db8:1::/48"}},
        {"2001:db8:1:7::9", {"2001:db8:1:7::/64", "2001:db8:1::/48", "2001:db8:1::/48"}},
    };
    for (const auto& c : cases) {
        const Requester requester = requesterOf(at(c.address));
        EXPECT_EQ(requester.subscriber, c.expected.subscriber) << c.address;
        EXPECT_EQ(requester.site, c.expected.site) << c.address;
        EXPECT_EQ(requester.network, c.expected.network) << c.address;
    }
}

TEST(ConnectionLimitsTest, WritesWaitingAreAtMostASixteenthOfThePlaces)
{
    const auto fitted = [](std::size_t total, std::size_t queuedWrites) {
        ConnectionLimits limits;
        limits.total = total;
        limits.queuedWrites = queuedWrites;
        fitQueuedWrites(limits);
        return limits.queuedWrites;
    };
    EXPECT_EQ(fitted(10000, 256), 256u);
    EXPECT_EQ(fitted(300, 256), 18u);
    EXPECT_EQ(fitted(10, 256), 1u);
    EXPECT_EQ(fitted(10000, 4), 4u);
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
