// The open connections: how many each address and each network holds (a
// new one past either share is not admitted), what each is doing, and, when
// the server is full, which one gives its place to a newcomer. Also a way to
// reach them all when the server stops.
#pragma once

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

    // What a connection is doing. Entering `Idle` from any other phase means
    // its last request was answered whole.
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
    // Who goes: first a connection closing after a refusal (its exchange
    // is over); else one of the address that holds the most of its share,
    // or of the network that does (a /24 of many players may hold four
    // times what one address may), and of those the one that has held its
    // place longest without an answered request (since it was admitted or
    // since its last reply). One whose command is running never goes. So a
    // flood makes room from its own connections, whatever phase they are
    // in, and a connection just admitted, which has had no time yet to send
    // a byte, is the last of its address to go.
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
    // (since, id): the lowest goes first. "Since" counts the registry's own
    // events, so the order does not depend on a clock.
    using Waiting = std::pair<std::uint64_t, std::uint64_t>;

    struct Entry
    {
        ClientOrigin origin;
        Phase phase = Phase::Idle;
        // Admitted or last answered; when it began closing.
        std::uint64_t waitingSince = 0;
        std::uint64_t closingSince = 0;
        bool leaving = false;
        End end;
    };
    // What an address or a network holds: open counts against its share;
    // held leaves out those asked to go and weighs it when one must go.
    struct Share
    {
        std::size_t open = 0;
        std::size_t held = 0;
    };
    // An address's connections that could be asked to go (neither running
    // a command, closing nor leaving).
    struct Holder : Share
    {
        std::set<Waiting> spare;
    };
    // An address in the order to give one up, the last first: the most
    // held, then the longest waiting.
    using AddressKey = std::tuple<std::size_t, std::uint64_t, std::string>;
    struct Network : Share
    {
        std::set<AddressKey> spare;
    };
    // A network in that order: the most of its share that it or its first
    // address holds, then that address.
    using NetworkKey = std::tuple<std::size_t, AddressKey, std::string>;

    static AddressKey addressKey(const std::string& address, const Holder& holder);
    NetworkKey networkKey(const std::string& name, const Network& network) const;

    void enter(std::uint64_t id, Phase phase);
    void release(std::uint64_t id);
    // Changes what an origin's address and network hold, keeping the order
    // of those to give up current; one that holds nothing is forgotten
    // (locked).
    template <typename Change>
    void change(const ClientOrigin& origin, Change change);
    // Takes a connection out of the order to give up (locked).
    void unlist(std::uint64_t id, const Entry& entry, Holder& holder);
    // Picks the connection to give up and marks it leaving (locked).
    End chooseLeaver();

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::string, Holder> holders_;
    std::unordered_map<std::string, Network> networks_;
    // Networks with a connection to give up; the last goes first.
    std::set<NetworkKey> heaviest_;
    // Connections closing after a refusal, the first first.
    std::set<Waiting> closing_;
    std::size_t leaving_ = 0;
    std::size_t peak_ = 0;
    std::uint64_t clock_ = 0;
};

} // namespace ranking::server
