// The open connections: how many each address and each network holds (a
// new one past either share is not admitted), what each is doing, and, when
// the server is full, which one gives its place to a newcomer. Also a way to
// reach them all when the server stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <unordered_map>

#include <boost/asio/ip/address.hpp>

#include "server/http/ConnectionLimits.h"
#include "server/service/Requester.h"

namespace ranking::server {

// Where a client connects from, as the connection limits count it: its own
// address and its network (an IPv4 /24, an IPv6 /64; an IPv4 address mapped
// into IPv6 counts as IPv4). One machine or one home rarely holds more than
// one network, while a few hundred addresses of one are cheap to come by.
struct ClientOrigin
{
    std::string address;
    std::string network;
};
ClientOrigin originOf(const boost::asio::ip::address& address);

// Whom the registration limits count for a client at `address`: the
// subscriber (the address for IPv4, the /64 for IPv6, where one subscriber
// is handed a whole /64), the site (the address; the /48 for IPv6) and the
// network (the /24; the /48 for IPv6).
Requester requesterOf(const boost::asio::ip::address& address);

class ConnectionRegistry
{
public:
    explicit ConnectionRegistry(const ConnectionLimits& limits) : limits_(limits) {}

    // What a connection is doing. Entering `Idle` from any other phase means
    // its last request was answered whole; entering `ReceivingBody`, that
    // its request's header arrived whole; leaving `Serving`, that its
    // command has run.
    enum class Phase
    {
        Idle,
        Closing,
        Receiving,
        ReceivingBody,
        Sending,
        Serving,
    };

    // How the server asks a connection to go: `Stop` (the server stops) lets
    // a request under way be answered first; `Evict` (its place is wanted)
    // closes it at once unless its command is running.
    enum class Ending
    {
        Stop,
        Evict,
    };
    using End = std::function<void(Ending)>;

    // Held by an admitted connection for its life; giving it back frees its
    // place and its address's and network's shares.
    class Slot
    {
    public:
        Slot(ConnectionRegistry& registry, std::uint64_t id) : registry_(registry), id_(id) {}
        ~Slot() { registry_.release(id_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        void enter(Phase phase) { registry_.enter(id_, phase); }

    private:
        ConnectionRegistry& registry_;
        std::uint64_t id_;
    };

    // A slot for a new connection from `address`, waiting for its request;
    // none when its address or network has its share. When the server is
    // full, the connection it can best spare is asked to go with `Evict`,
    // and the newcomer takes its place; none when nothing can be spared.
    // `end` is how the connection is asked to go.
    //
    // Who goes is weighed by what a connection has done, not by whom it
    // shares an address or a network with. Its last progress is when it
    // was admitted, when its request's header arrived whole, when its
    // command had run (the time that took is the server's), or when a
    // request of its own was answered; it has stalled once half the
    // server's places have been given out since. In this order:
    // 1. one closing after a refusal (its exchange is over);
    // 2. one that has not completed a request, of an address or a network
    //    holding more such connections than a flood's floor (the most past
    //    its floor first, then the longest there): a flood from few
    //    addresses pays for its own reconnects;
    // 3. one that has stalled, the fewest requests answered first, then the
    //    longest stalled;
    // 4. the one whose last progress is oldest.
    // One whose command is running never goes. So a player, which asks
    // again and again, outlasts every stalled connection that has done less
    // (a flood that never completes a request, or completes one and waits),
    // wherever it comes from, and players sharing an address or a network
    // weigh no more than one alone; a connection just admitted, which has
    // had no time to send a byte, is the last to go until it has stalled.
    std::unique_ptr<Slot> admit(const boost::asio::ip::address& address, End end);

    // Asks every open connection to stop.
    void stopAll();

    // Admitted and not yet closed (those asked to go included).
    std::size_t open() const;
    // The most open at once since the last call (or since the start).
    std::size_t takePeak();

    // Whether a newcomer would find the server full with as many
    // connections leaving as the limits allow: it is not admitted until
    // some have closed.
    bool crowded() const;

private:
    // (a count of the registry's own, id): the lowest goes first. Counts
    // of admissions and closings rather than times, so the same arrivals
    // always make the same connection go.
    using Order = std::pair<std::uint64_t, std::uint64_t>;

    struct Entry
    {
        ClientOrigin origin;
        Phase phase = Phase::Idle;
        // Connections admitted by the time of its last progress.
        std::uint64_t progress = 0;
        // When it began closing (an event count).
        std::uint64_t closingSince = 0;
        // Its requests answered whole.
        std::uint64_t answered = 0;
        bool leaving = false;
        End end;
    };
    // What an address holds: open counts against its share; `waiting` are
    // its connections that have not completed a request and could go.
    struct Holder
    {
        std::size_t open = 0;
        std::set<Order> waiting;
    };
    // An address in the order to give one up, the last first: the most
    // waiting, then the longest there.
    using AddressKey = std::tuple<std::size_t, std::uint64_t, std::string>;
    struct Network
    {
        std::size_t open = 0;
        std::size_t waiting = 0;
        std::set<AddressKey> addresses; // those with any waiting
    };
    // A network in that order: the most of its flood floor that it or its
    // first address holds, then that address.
    using NetworkKey = std::tuple<std::size_t, AddressKey, std::string>;

    static AddressKey addressKey(const std::string& address, const Holder& holder);
    NetworkKey networkKey(const std::string& name, const Network& network) const;
    // Whether a network's key is past its flood floor.
    bool flooding(const NetworkKey& key) const;

    void enter(std::uint64_t id, Phase phase);
    void release(std::uint64_t id);
    // Changes what an origin's address and network hold, keeping the order
    // of those to give up current; one that holds nothing is forgotten
    // (locked).
    template <typename Change>
    void change(const ClientOrigin& origin, Change change);
    // The order of those answered as often as `entry`.
    std::set<Order>& answeredAlike(const Entry& entry);
    // Puts a connection in, or takes it out of, the orders to give up, as
    // its phase says (locked).
    void list(std::uint64_t id, const Entry& entry, Network& network, Holder& holder);
    void unlist(std::uint64_t id, const Entry& entry, Network& network, Holder& holder);
    // The connection that has stalled having answered the fewest requests,
    // else the one whose last progress is oldest; null when none could go
    // (locked).
    const Order* stalledOrOldest() const;
    // Picks the connection to give up and marks it leaving (locked).
    End chooseLeaver();

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::string, Holder> holders_;
    std::unordered_map<std::string, Network> networks_;
    // Networks holding connections that have not completed a request; the
    // last goes first.
    std::set<NetworkKey> heaviest_;
    // Connections closing after a refusal, the first first.
    std::set<Order> closing_;
    // The connections that could go, by their requests answered (the last
    // holding all answered that often or more), each by its last progress.
    static constexpr std::size_t kAnsweredKept = 16;
    std::array<std::set<Order>, kAnsweredKept> byAnswered_;
    std::size_t leaving_ = 0;
    std::size_t peak_ = 0;
    // Connections admitted so far (each one's id is its number), and
    // closings so far.
    std::uint64_t admitted_ = 0;
    std::uint64_t closings_ = 0;
};

} // namespace ranking::server
