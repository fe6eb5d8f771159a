#include "server/http/ConnectionRegistry.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace ranking::server {

namespace {

namespace ip = boost::asio::ip;

std::string networkOf(ip::address_v4 address)
{
    auto bytes = address.to_bytes();
    bytes[3] = 0;
    return ip::address_v4(bytes).to_string() + "/24";
}

// The first `bits` (a multiple of 8) of an IPv6 address, as "prefix/bits".
std::string prefixOf(const ip::address_v6& address, std::size_t bits)
{
    auto bytes = address.to_bytes();
    for (std::size_t i = bits / 8; i < bytes.size(); ++i) bytes[i] = 0;
    return ip::address_v6(bytes).to_string() + "/" + std::to_string(bits);
}

// An IPv4 address mapped into IPv6 is taken as the IPv4 address it maps.
ip::address unmapped(const ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

} // namespace

std::int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ClientOrigin originOf(const ip::address& address)
{
    const ip::address plain = unmapped(address);
    if (plain.is_v4()) return {plain.to_string(), networkOf(plain.to_v4()), {}};
    return {plain.to_string(), prefixOf(plain.to_v6(), 64), prefixOf(plain.to_v6(), 48)};
}

Requester requesterOf(const ip::address& address)
{
    const ip::address plain = unmapped(address);
    if (plain.is_v4()) return {plain.to_string(), plain.to_string(), networkOf(plain.to_v4())};
    const std::string site = prefixOf(plain.to_v6(), 48);
    return {prefixOf(plain.to_v6(), 64), site, site};
}

ConnectionRegistry::ConnectionRegistry(const ConnectionLimits& limits, Clock milliseconds)
    : limits_(limits), now_(milliseconds ? std::move(milliseconds) : Clock(steadyMilliseconds))
{}

ConnectionRegistry::~ConnectionRegistry() = default;

std::unique_ptr<ConnectionRegistry::Slot> ConnectionRegistry::admit(const ip::address& address, End end,
                                                                     Unread unread)
{
    ClientOrigin origin = originOf(address);
    const std::int64_t now = now_();
    End leaver;
    std::unique_ptr<Slot> slot;
    {
        std::lock_guard lock(mutex_);
        const auto holder = holders_.find(origin.address);
        const auto network = networks_.find(origin.network);
        if ((holder != holders_.end() && holder->second.open >= limits_.perAddress)
            || (network != networks_.end() && network->second.open >= limits_.perNetwork)) {
            return nullptr;
        }
        if (entries_.size() - leaving_ >= limits_.total) {
            if (leaving_ >= limits_.leaving) return nullptr;
            leaver = chooseLeaver(now);
            if (!leaver) return nullptr;
        }
        const std::uint64_t id = admitted_.fetch_add(1);
        Entry& entry = *entries_.emplace(id, std::make_unique<Entry>(std::move(origin), now, id, std::move(end),
                                                                           std::move(unread)))
                            .first->second;
        change(entry.origin, [&](Network& network, Holder& holder) {
            ++network.open;
            ++holder.open;
            list(id, entry, network, holder);
        });
        slot = std::make_unique<Slot>(*this, id, entry);
        peak_ = std::max(peak_, entries_.size());
    }
    // Outside the lock: the connection may answer at once, on this thread.
    if (leaver) leaver(Ending::Evict);
    return slot;
}

ConnectionRegistry::AddressKey ConnectionRegistry::addressKey(const std::string& address, const Holder& holder)
{
    // The longest there has the smallest number: its complement sorts it
    // last among addresses holding as many.
    return {holder.waiting.size(), ~holder.waiting.begin()->second, address};
}

ConnectionRegistry::NetworkKey ConnectionRegistry::networkKey(const std::string& name, const Network& network) const
{
    // Held against the floors as fractions: waiting / floodPerAddress
    // against waiting / floodPerNetwork, both scaled by the two floors.
    const AddressKey& first = *network.addresses.rbegin();
    const std::size_t share
        = std::max(std::get<0>(first) * limits_.floodPerNetwork, network.waiting * limits_.floodPerAddress);
    return {share, first, name};
}

bool ConnectionRegistry::flooding(const NetworkKey& key) const
{
    return std::get<0>(key) > limits_.floodPerAddress * limits_.floodPerNetwork;
}

template <typename Change>
void ConnectionRegistry::change(const ClientOrigin& origin, Change change)
{
    Network& network = networks_[origin.network];
    Holder& holder = holders_[origin.address];
    if (!network.addresses.empty()) heaviest_.erase(networkKey(origin.network, network));
    if (!holder.waiting.empty()) network.addresses.erase(addressKey(origin.address, holder));
    change(network, holder);
    if (!holder.waiting.empty()) network.addresses.insert(addressKey(origin.address, holder));
    if (!network.addresses.empty()) heaviest_.insert(networkKey(origin.network, network));
    if (holder.open == 0) holders_.erase(origin.address);
    if (network.open == 0) networks_.erase(origin.network);
}

void ConnectionRegistry::list(std::uint64_t id, Entry& entry, Network& network, Holder& holder)
{
    if (entry.leaving) return;
    if (entry.closingSince >= 0) closing_.emplace(entry.closingSince, id);
    entry.listedProgress = entry.progress.load(std::memory_order_relaxed);
    entry.listedStanding = standingOf(entry);
    entry.listedHeavy = entry.heavy.load(std::memory_order_relaxed);
    byStanding_[entry.listedStanding].emplace(entry.listedProgress, id);
    if (entry.listedHeavy) heavy_.emplace(entry.listedProgress, id);
    if (entry.listedStanding > 0) return;
    holder.waiting.emplace(id, id);
    ++network.waiting;
}

void ConnectionRegistry::unlist(std::uint64_t id, const Entry& entry, Network& network, Holder& holder)
{
    if (entry.leaving) return;
    if (entry.closingSince >= 0) closing_.erase({entry.closingSince, id});
    byStanding_[entry.listedStanding].erase({entry.listedProgress, id});
    if (entry.listedHeavy) heavy_.erase({entry.listedProgress, id});
    if (entry.listedStanding > 0) return;
    holder.waiting.erase({id, id});
    --network.waiting;
}

bool ConnectionRegistry::awaitsServer(const Entry& entry)
{
    switch (entry.phase.load(std::memory_order_relaxed)) {
    case Phase::Serving:
    case Phase::Queued: return true;
    // Waiting for bytes: those already sent wait for the server to read them.
    case Phase::Idle:
    case Phase::Receiving:
    case Phase::ReceivingBody: return entry.unread && entry.unread();
    // Its exchange is over, or its client is to read the reply.
    case Phase::Closing:
    case Phase::Sending: return false;
    }
    return false;
}

void ConnectionRegistry::advance(Entry& entry, std::int64_t now)
{
    // Kept as the latest of what it was and `now`: the connection's own
    // thread may advance it at the same moment.
    std::int64_t progress = entry.progress.load(std::memory_order_relaxed);
    while (progress < now && !entry.progress.compare_exchange_weak(progress, now, std::memory_order_relaxed)) {}
    entry.admittedBefore.store(admitted_.load(), std::memory_order_relaxed);
}

const ConnectionRegistry::Order* ConnectionRegistry::firstThatCanGo(std::set<Order>& order, Candidates candidates,
                                                                    std::int64_t now)
{
    for (auto first = order.begin(); first != order.end();) {
        const std::uint64_t id = first->second;
        Entry& entry = *entries_.at(id);
        // One that has had a command run and waits for the server again is
        // found at the front once: its client has asked again, so it counts
        // as having progressed now and goes to the back, and the looks that
        // follow need not ask its socket again. One that has had none is
        // only passed over: what it sent may be an unfinished header,
        // which stalls as soon as it has been read.
        if (candidates == Candidates::Spare && entry.commands.load(std::memory_order_relaxed) > 0
            && awaitsServer(entry)) {
            advance(entry, now);
        }
        const std::int64_t progress = entry.progress.load(std::memory_order_relaxed);
        const std::size_t standing = standingOf(entry);
        const bool heavy = entry.heavy.load(std::memory_order_relaxed);
        if (progress != entry.listedProgress || standing != entry.listedStanding || heavy != entry.listedHeavy) {
            // Listed as it was: listed again as it is, further on (its
            // progress only grew), and the order looked at on from where
            // it was.
            const auto next = std::next(first);
            change(entry.origin, [&](Network& network, Holder& holder) {
                unlist(id, entry, network, holder);
                list(id, entry, network, holder);
            });
            first = next;
            continue;
        }
        const bool passedOver = entry.phase.load(std::memory_order_relaxed) == Phase::Serving
            || (candidates == Candidates::Heavy && !heavy)
            || (candidates == Candidates::Spare && awaitsServer(entry));
        if (passedOver) {
            ++first;
            continue;
        }
        return &*first;
    }
    return nullptr;
}

bool ConnectionRegistry::stalled(const Order& order, std::int64_t now) const
{
    const std::uint64_t turn = std::max<std::uint64_t>(limits_.total / 2, 1);
    return order.first <= now - limits_.stallAfter.count()
        || entries_.at(order.second)->admittedBefore.load(std::memory_order_relaxed) + turn <= admitted_.load();
}

const ConnectionRegistry::Order* ConnectionRegistry::oldestOf(Candidates candidates, std::int64_t now)
{
    // Each order's first put right, those that ran fewest first: putting a
    // listing right moves a connection only to an order of more commands,
    // which is looked at after.
    const Order* oldest = nullptr;
    for (auto& order : byStanding_) {
        const Order* candidate = firstThatCanGo(order, candidates, now);
        if (candidate != nullptr && (oldest == nullptr || *candidate < *oldest)) oldest = candidate;
    }
    return oldest;
}

const ConnectionRegistry::Order* ConnectionRegistry::stalledOrOldest(std::int64_t now)
{
    // Each order's first put right, as in oldestOf.
    for (auto& order : byStanding_) {
        const Order* candidate = firstThatCanGo(order, Candidates::Spare, now);
        if (candidate != nullptr && stalled(*candidate, now)) return candidate;
    }
    if (const Order* oldest = oldestOf(Candidates::Spare, now)) return oldest;
    return oldestOf(Candidates::Any, now);
}

ConnectionRegistry::End ConnectionRegistry::chooseLeaver(std::int64_t now)
{
    std::uint64_t id = 0;
    bool found = false;
    if (!closing_.empty()) {
        id = closing_.begin()->second;
        found = true;
    } else if (!heaviest_.empty() && flooding(*heaviest_.rbegin())) {
        const std::string& address = std::get<2>(std::get<1>(*heaviest_.rbegin()));
        for (const Order& waiting : holders_.at(address).waiting) {
            if (entries_.at(waiting.second)->phase.load(std::memory_order_relaxed) == Phase::Serving) continue;
            id = waiting.second;
            found = true;
            break;
        }
    }
    if (!found) {
        const Order* spare = firstThatCanGo(heavy_, Candidates::Heavy, now);
        if (spare == nullptr) spare = stalledOrOldest(now);
        if (spare == nullptr) return {};
        id = spare->second;
    }
    Entry& entry = *entries_.at(id);
    change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, network, holder);
        entry.leaving = true;
    });
    ++leaving_;
    ++evicted_;
    return entry.end;
}

void ConnectionRegistry::enter(std::uint64_t id, Entry& entry, Phase phase)
{
    const Phase was = entry.phase.exchange(phase, std::memory_order_relaxed);
    // Closing begins once, after a refusal: only then is the lock taken.
    if (phase != Phase::Closing || was == Phase::Closing) return;
    std::lock_guard lock(mutex_);
    if (entry.leaving) return;
    change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, network, holder);
        entry.closingSince = closings_++;
        list(id, entry, network, holder);
    });
}

std::size_t ConnectionRegistry::standingOf(const Entry& entry) const
{
    if (entry.commands.load(std::memory_order_relaxed) == 0) return 0;
    if (entry.pipelined.load(std::memory_order_relaxed)) return 1;
    const std::int64_t firstAsked = entry.firstAsked.load(std::memory_order_relaxed);
    const bool askedAgain
        = firstAsked >= 0 && entry.progress.load(std::memory_order_relaxed) - firstAsked >= limits_.stallAfter.count();
    return askedAgain ? 3 : 2;
}

void ConnectionRegistry::ran(std::uint64_t id, Entry& entry, bool pipelined)
{
    bool firstPipelined = false;
    if (pipelined) {
        firstPipelined = !entry.pipelined.exchange(true, std::memory_order_relaxed);
    } else {
        const std::int64_t now = now_();
        std::int64_t unset = -1;
        entry.firstAsked.compare_exchange_strong(unset, now, std::memory_order_relaxed);
        advance(entry, now);
    }
    // Its first command, and its first pipelined, move it to an order that
    // goes sooner or out of the floods' count: each once a connection,
    // under the lock. Its later ones only move it later in its order, or
    // to one that goes later, and are found when it comes first in one.
    const bool firstCommand = entry.commands.fetch_add(1, std::memory_order_relaxed) == 0;
    if (!firstCommand && !firstPipelined) return;
    std::lock_guard lock(mutex_);
    if (entry.leaving) return;
    change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, network, holder);
        list(id, entry, network, holder);
    });
}

void ConnectionRegistry::weigh(std::uint64_t id, Entry& entry, bool heavy)
{
    if (entry.heavy.exchange(heavy, std::memory_order_relaxed) == heavy || !heavy) return;
    // Turning heavy puts it among the heavy at once, under the lock (once
    // a change of weight); turning light is found when it comes first.
    std::lock_guard lock(mutex_);
    if (entry.leaving) return;
    change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, network, holder);
        list(id, entry, network, holder);
    });
}

void ConnectionRegistry::release(std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    const Entry& entry = *found->second;
    if (entry.leaving) --leaving_;
    change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, network, holder);
        --network.open;
        --holder.open;
    });
    entries_.erase(found);
}

void ConnectionRegistry::stopAll()
{
    std::vector<End> ends;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : entries_) ends.push_back(entry->end);
    }
    for (const auto& end : ends) end(Ending::Stop);
}

std::size_t ConnectionRegistry::open() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::uint64_t ConnectionRegistry::evicted() const
{
    std::lock_guard lock(mutex_);
    return evicted_;
}

bool ConnectionRegistry::crowded() const
{
    std::lock_guard lock(mutex_);
    return entries_.size() - leaving_ >= limits_.total && leaving_ >= limits_.leaving;
}

std::size_t ConnectionRegistry::takePeak()
{
    std::lock_guard lock(mutex_);
    return std::exchange(peak_, entries_.size());
}

} // namespace ranking::server
