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
};
ClientOrigin originOf(const boost::asio::ip::address& address);

class ConnectionRegistry
{
public:
    explicit ConnectionRegistry(const ConnectionLimits& limits) : limits_(limits) {}

    // What a connection is doing. A full server gives up one closing anyway
    // first, then one waiting for a request, then one receiving a request or
    // sending a reply. One whose command is running is never given up: its
    // work is under way.
    enum class Phase
    {
        Closing,
        Idle,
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
    // full, the connection it can best spare (by phase, then the longest in
    // it) is asked to go with `Evict`, and the newcomer takes its place;
    // none when nothing can be spared. `end` is how the connection is asked
    // to go.
    std::unique_ptr<Slot> admit(const boost::asio::ip::address& address, End end);

    // Asks every open connection to stop.
    void stopAll();

    // Admitted and not yet closed (those asked to go included).
    std::size_t open() const;
    // The most open at once since the last call (or since the start).
    std::size_t takePeak();

    // Connections asked to go that have not closed yet, at most: past this
    // the server admits no one until some have. They still hold their
    // descriptors, so the server keeps this many spare.
    static constexpr std::size_t kMostLeaving = 64;

private:
    struct Entry
    {
        ClientOrigin origin;
        Phase phase = Phase::Idle;
        std::uint64_t since = 0;
        bool leaving = false;
        End end;
    };
    // Best to give up first: closing, then idle, then receiving or sending
    // alike; within each, the longest in its phase (by the registry's own
    // count of changes, so that the order does not depend on a clock).
    using SpareKey = std::tuple<int, std::uint64_t, std::uint64_t>;
    static SpareKey spareKey(const Entry& entry, std::uint64_t id);

    void enter(std::uint64_t id, Phase phase);
    void release(std::uint64_t id);
    // Picks the connection to give up and marks it leaving (locked).
    End chooseLeaver();

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::set<SpareKey> spare_;
    std::unordered_map<std::string, std::size_t> perAddress_;
    std::unordered_map<std::string, std::size_t> perNetwork_;
    std::size_t leaving_ = 0;
    std::size_t peak_ = 0;
    std::uint64_t clock_ = 0;
};

} // namespace ranking::server
