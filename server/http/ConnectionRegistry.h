// The open connections: how many each address and each network holds (a
// new one past either share is not admitted), what each is doing, and, when
// the server is full, which one gives its place to a newcomer. Also a way to
// reach them all when the server stops.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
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
// An IPv6 client's site, the /48 one customer is handed, is where the
// request budgets draw their widest circle; IPv4 has none (empty).
struct ClientOrigin
{
    std::string address;
    std::string network;
    std::string site;
};
ClientOrigin originOf(const boost::asio::ip::address& address);

// Whom the registration limits count for a client at `address`: the
// subscriber (the address for IPv4, the /64 for IPv6, where one subscriber
// is handed a whole /64), the site (the address; the /48 for IPv6) and the
// network (the /24; the /48 for IPv6).
Requester requesterOf(const boost::asio::ip::address& address);

// Milliseconds on the steady clock: the connections' own time.
std::int64_t steadyMilliseconds();

class ConnectionRegistry
{
    struct Entry;

public:
    // Milliseconds on a clock that never steps back.
    using Clock = std::function<std::int64_t()>;

    // `milliseconds` tells when a connection last made progress (the
    // steady clock when empty; tests drive it).
    explicit ConnectionRegistry(const ConnectionLimits& limits, Clock milliseconds = {});
    ~ConnectionRegistry();

    // What a connection is doing. A command that waits for the writing
    // thread is `Queued`: the connection may be asked to go meanwhile (its
    // reply is then never sent); one that runs is `Serving`.
    enum class Phase
    {
        Idle,
        Closing,
        Receiving,
        ReceivingBody,
        Queued,
        Sending,
        Serving,
    };

    // How the server asks a connection to go: `Stop` (the server stops) lets
    // a request under way be answered first; `Evict` (its place is wanted)
    // closes it at once.
    enum class Ending
    {
        Stop,
        Evict,
    };
    using End = std::function<void(Ending)>;
    // Whether the client has sent bytes the server has not read yet: they
    // wait in the connection's socket for its turn on a busy event thread.
    // Asked from whichever thread makes room, so it must be safe to call
    // from any.
    using Unread = std::function<bool()>;

    // Held by an admitted connection for its life; giving it back frees its
    // place and its address's and network's shares. What a connection does
    // request by request is kept in its own entry without the registry's
    // lock, so connections served on different threads never wait for each
    // other; the lock is taken only when a connection comes, goes, begins
    // closing, runs its first command or changes its weight, and when room
    // is made.
    class Slot
    {
    public:
        Slot(ConnectionRegistry& registry, std::uint64_t id, Entry& entry)
            : registry_(registry), id_(id), entry_(entry)
        {}
        ~Slot() { registry_.release(id_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        void enter(Phase phase) { registry_.enter(id_, entry_, phase); }
        // A command of its own has run: the only progress a client makes
        // after its admission (an unknown path, a refusal or a header
        // arriving is none). A command whose request was sent before the
        // last was answered (pipelined) counts as one run, but is no
        // progress: a run of requests sent at once is one asking, so a
        // client buys no time with it.
        void ran(bool pipelined = false) { registry_.ran(id_, entry_, pipelined); }
        // Whether its last request found a budget of its client's (its
        // own, its address's or a network's) less than half full.
        void weigh(bool heavy) { registry_.weigh(id_, entry_, heavy); }

    private:
        ConnectionRegistry& registry_;
        std::uint64_t id_;
        Entry& entry_;
    };

    // A slot for a new connection from `address`, waiting for its request;
    // none when its address or network has its share. When the server is
    // full, the connection it can best spare is asked to go with `Evict`,
    // and the newcomer takes its place; none when nothing can be spared.
    // `end` is how the connection is asked to go.
    //
    // Who goes is weighed by what a connection has done, not by whom it
    // shares an address or a network with. Its last progress is its
    // admission, the last command of its own that ran, or, once it has had
    // one, the last time it was found waiting for the server (see below);
    // it has stalled
    // once the limits' `stallAfter` has passed since, or half the server's
    // places have been given out since, whichever comes first (so a flood
    // turning the places over faster than that still stalls before the
    // players who keep asking). In this order:
    // 1. one closing after a refusal (its exchange is over);
    // 2. one that has not had a command run, of an address or a network
    //    holding more such connections than a flood's floor (the most past
    //    its floor first, then the longest there): a flood from few
    //    addresses pays for its own reconnects;
    // 3. one whose last request found a budget of its client's less than
    //    half full (a client asking far faster than a player does, however
    //    cheap its commands), the longest without progress first;
    // 4. one that has stalled, those that ran no command first, then those
    //    that sent a request for a command before the last was answered
    //    (pipelined: the arena waits for each answer), then those that
    //    asked only in their first moments (once, or again within a
    //    stall's time of their first asking), then those that have asked
    //    again since, each the longest stalled first: how many commands a
    //    connection ran buys nothing, and a connection just opened that
    //    ran commands at once has not yet shown that it asks again, so a
    //    client that asks as often as another, or more often (a player
    //    asking every two seconds beside a flood that runs sixteen cheap
    //    commands on each connection it opens, opens another as soon as
    //    one is closed, and asks every four), keeps its place at least as
    //    long;
    // 5. the one whose last progress is oldest;
    // 6. only when every other place is taken by a request the server has
    //    yet to answer: the oldest of those too (a write waiting for the
    //    writing thread, a request still in its socket), rather than turn
    //    the newcomer away.
    // Stalling is the client's: it has not sent what it began or it asks
    // nothing. A connection waiting for the server is never taken as
    // stalled or as idle (rules 4 and 5), however long it waits: one whose
    // request is whole and waits for the writing thread, and one whose
    // client has sent bytes still unread in its socket (a request waiting
    // for its turn on a busy event thread looks, to the connection, as if
    // nothing had come). One whose command is running never goes. So a
    // player, which asks again and again, outlasts every stalled
    // connection that has done less (a flood that never has a command
    // run, however many requests it sends, or has one run and waits),
    // wherever it comes from, and players sharing an address or a network
    // weigh no more than one alone; a connection just admitted, which has
    // had no time to send a byte, is the last to go until it has stalled,
    // and once its request has come it does not stall, however long the
    // server takes to read it. `unread` tells whether the client has sent
    // bytes not yet read (never, when empty).
    std::unique_ptr<Slot> admit(const boost::asio::ip::address& address, End end, Unread unread = {});

    // Asks every open connection to stop.
    void stopAll();

    // Admitted and not yet closed (those asked to go included).
    std::size_t open() const;
    // The most open at once since the last call (or since the start).
    std::size_t takePeak();
    // Connections asked to go to make room since the start.
    std::uint64_t evicted() const;

    // Whether a newcomer would find the server full with as many
    // connections leaving as the limits allow: it is not admitted until
    // some have closed.
    bool crowded() const;

private:
    // (a time or a count of the registry's own, id): the lowest goes
    // first; connections that progressed in the same millisecond go oldest
    // first.
    using Order = std::pair<std::int64_t, std::uint64_t>;

    struct Entry
    {
        Entry(ClientOrigin origin, std::int64_t now, std::uint64_t admitted, End end, Unread unread)
            : origin(std::move(origin)), progress(now), admittedBefore(admitted), listedProgress(now),
              end(std::move(end)), unread(std::move(unread))
        {}

        const ClientOrigin origin;
        // Kept by the connection's own thread, read when room is made.
        std::atomic<Phase> phase {Phase::Idle};
        // When it last made progress (milliseconds), and the connections
        // admitted by then.
        std::atomic<std::int64_t> progress;
        std::atomic<std::uint64_t> admittedBefore;
        // Its commands run, and when it first asked (-1 before).
        std::atomic<std::uint64_t> commands {0};
        std::atomic<std::int64_t> firstAsked {-1};
        std::atomic<bool> pipelined {false};
        std::atomic<bool> heavy {false};
        // The rest under the lock. The orders list a connection by the
        // progress it had when last put in them: progress only grows, so a
        // listing that has fallen behind is found, and put right, when it
        // comes first (see firstThatCanGo).
        std::int64_t listedProgress;
        std::int64_t closingSince = -1;
        std::size_t listedStanding = 0;
        bool listedHeavy = false;
        bool leaving = false;
        End end;
        const Unread unread;
    };
    // What an address holds: open counts against its share; `waiting` are
    // its connections that have not had a command run and could go.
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

    void enter(std::uint64_t id, Entry& entry, Phase phase);
    void ran(std::uint64_t id, Entry& entry, bool pipelined);
    void weigh(std::uint64_t id, Entry& entry, bool heavy);
    void release(std::uint64_t id);
    // Changes what an origin's address and network hold, keeping the order
    // of those to give up current; one that holds nothing is forgotten
    // (locked).
    template <typename Change>
    void change(const ClientOrigin& origin, Change change);
    // Where a connection stands: it has had no command run; it has sent a
    // request for a command before the last was answered (pipelined), as
    // the arena never does; it has asked only in its first moments (once,
    // or again within a stall's time of its first asking); or it has asked
    // again since.
    std::size_t standingOf(const Entry& entry) const;
    // Puts a connection in, or takes it out of, the orders to give up
    // (locked).
    void list(std::uint64_t id, Entry& entry, Network& network, Holder& holder);
    void unlist(std::uint64_t id, const Entry& entry, Network& network, Holder& holder);
    // Which connections of an order could go: any but one running a
    // command; only those whose client spent more than half a budget; or
    // only those not waiting for the server either.
    enum class Candidates
    {
        Any,
        Heavy,
        Spare,
    };
    // Whether a connection waits for the server, not for its client: its
    // request whole and waiting for the writing thread, or bytes its
    // client sent still unread in its socket.
    static bool awaitsServer(const Entry& entry);
    // Counts `now` as a connection's last progress, unless it has a later
    // one.
    void advance(Entry& entry, std::int64_t now);
    // The first connection of `order` that could go, its listing put right
    // on the way and those found waiting for the server again listed as
    // having progressed `now`; null when none (locked).
    const Order* firstThatCanGo(std::set<Order>& order, Candidates candidates, std::int64_t now);
    // Whether the connection at `order` has stalled (locked).
    bool stalled(const Order& order, std::int64_t now) const;
    // The connection that has stalled having run no command, else one that
    // has stalled having run some, else the one whose last progress is
    // oldest, each among those not waiting for the server; else the oldest
    // of those waiting for it; null when none could go (locked).
    const Order* stalledOrOldest(std::int64_t now);
    // The one of `candidates` whose last progress is oldest, among each
    // order's first; null when none (locked).
    const Order* oldestOf(Candidates candidates, std::int64_t now);
    // Picks the connection to give up and marks it leaving (locked).
    End chooseLeaver(std::int64_t now);

    const ConnectionLimits limits_;
    const Clock now_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries_;
    std::unordered_map<std::string, Holder> holders_;
    std::unordered_map<std::string, Network> networks_;
    // Networks holding connections that have not had a command run; the
    // last goes first.
    std::set<NetworkKey> heaviest_;
    // Connections closing after a refusal, the first first.
    std::set<Order> closing_;
    // Connections of clients that spent more than half a budget, by their
    // last progress.
    std::set<Order> heavy_;
    // The connections that could go, by their last progress, one order
    // for each standing.
    static constexpr std::size_t kStandings = 4;
    std::array<std::set<Order>, kStandings> byStanding_;
    std::size_t leaving_ = 0;
    std::size_t peak_ = 0;
    // Connections admitted so far (each one's id is its number), closings
    // and evictions so far.
    std::atomic<std::uint64_t> admitted_ {0};
    std::int64_t closings_ = 0;
    std::uint64_t evicted_ = 0;
};

} // namespace ranking::server
