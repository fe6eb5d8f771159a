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

namespace ranking::server {

// Where a client connects from, as the limits count it: its own address and
// its network (an IPv4 /24, an IPv6 /64; an IPv4 address mapped into IPv6
// counts as IPv4). One machine or one home rarely holds more than one
// network, while a few hundred addresses of one are cheap to come by.
struct ClientOrigin
{
    std::string address;
    std::string network;
    // Whom the registration limit counts: the address for IPv4, the /64 for
    // IPv6, where one subscriber is handed a whole /64.
    std::string subscriber;
};
ClientOrigin originOf(const boost::asio::ip::address& address);

class ConnectionRegistry
{
public:
    explicit ConnectionRegistry(const ConnectionLimits& limits) : limits_(limits) {}

    // What a connection is doing. A full server gives up one waiting for a
    // request first, then one closing after a refusal (its client may not
    // have read the answer yet), then one receiving a request or sending a
    // reply. One whose command is running is never given up: its work is
    // under way.
    enum class Phase
    {
        Idle,
        Closing,
        Receiving,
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

        // The connection starts something else; among connections in one
        // phase, the one in it longest goes first.
        void enter(Phase phase) { registry_.enter(id_, phase); }

    private:
        ConnectionRegistry& registry_;
        std::uint64_t id_;
    };

    // A slot for a new connection from `address`, waiting for its request;
    // none when its address or network has its share. When the server is
    // full, the connection it can best spare (by phase, then from the
    // address holding the most, then the longest in its phase) is asked to
    // go with `Evict`, and the newcomer takes its place; none when nothing
    // can be spared. `end` is how the connection is asked to go.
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
    // Who goes first: idle connections, then closing ones, then those
    // receiving or sending alike; within those, the connections of the
    // address that holds the most (one client's share goes before another
    // client's only one); then the one longest in its phase (by the
    // registry's own count of changes, so that the order does not depend on
    // a clock).
    static constexpr std::size_t kRanks = 3;
    static std::size_t rankOf(Phase phase);

    struct Entry
    {
        ClientOrigin origin;
        Phase phase = Phase::Idle;
        std::uint64_t since = 0;
        bool leaving = false;
        End end;
    };
    // An address's connections, and those of them it could give up, by rank.
    struct Holder
    {
        std::size_t open = 0;
        std::array<std::set<std::pair<std::uint64_t, std::uint64_t>>, kRanks> spare; // (since, id)
    };

    // An address in the order to give up its connections of one rank:
    // those that hold the most, and of those the one whose connection has
    // been longest in its phase, last.
    using HolderKey = std::tuple<std::size_t, std::uint64_t, std::string>;
    static HolderKey holderKey(const std::string& address, const Holder& holder, std::size_t rank);

    void enter(std::uint64_t id, Phase phase);
    void release(std::uint64_t id);
    // Changes what an address holds, keeping the order of addresses to give
    // up current; an address that holds nothing is forgotten (locked).
    template <typename Change>
    void changeHolder(const std::string& address, Change change);
    // Picks the connection to give up and marks it leaving (locked).
    End chooseLeaver();

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::string, Holder> holders_;
    // For each rank, the addresses with a connection of that rank to give
    // up; the last goes first.
    std::array<std::set<HolderKey>, kRanks> heaviest_;
    std::unordered_map<std::string, std::size_t> perNetwork_;
    std::size_t leaving_ = 0;
    std::size_t peak_ = 0;
    std::uint64_t clock_ = 0;
};

} // namespace ranking::server
