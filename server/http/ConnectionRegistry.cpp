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

std::unique_ptr<ConnectionRegistry::Slot> ConnectionRegistry::admit(const ip::address& address, End end)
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
        const std::uint64_t id = admitted_++;
        Entry& entry
            = entries_.emplace(id, Entry {std::move(origin), Phase::Idle, now, id, 0, 0, false, false, std::move(end)})
                  .first->second;
        change(entry.origin, [&](Network& network, Holder& holder) {
            ++network.open;
            ++holder.open;
            list(id, entry, network, holder);
        });
        slot = std::make_unique<Slot>(*this, id);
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

template <typename Change>
bool ConnectionRegistry::changeEntry(std::uint64_t id, Change change)
{
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.leaving) return false;
    Entry& entry = found->second;
    this->change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, network, holder);
        change(entry);
        list(id, entry, network, holder);
    });
    return true;
}

std::set<ConnectionRegistry::Order>& ConnectionRegistry::alike(const Entry& entry)
{
    return byCommands_[std::min<std::uint64_t>(entry.commands, kCommandsKept - 1)];
}

void ConnectionRegistry::list(std::uint64_t id, const Entry& entry, Network& network, Holder& holder)
{
    if (entry.leaving || entry.phase == Phase::Serving) return;
    if (entry.phase == Phase::Closing) {
        closing_.emplace(entry.closingSince, id);
        return;
    }
    (entry.heavy ? heavy_ : alike(entry)).emplace(entry.progress, id);
    if (entry.commands > 0) return;
    holder.waiting.emplace(id, id);
    ++network.waiting;
}

void ConnectionRegistry::unlist(std::uint64_t id, const Entry& entry, Network& network, Holder& holder)
{
    if (entry.leaving || entry.phase == Phase::Serving) return;
    if (entry.phase == Phase::Closing) {
        closing_.erase({entry.closingSince, id});
        return;
    }
    (entry.heavy ? heavy_ : alike(entry)).erase({entry.progress, id});
    if (entry.commands > 0) return;
    holder.waiting.erase({id, id});
    --network.waiting;
}

bool ConnectionRegistry::stalled(const Order& order, std::int64_t now) const
{
    const std::uint64_t turn = std::max<std::uint64_t>(limits_.total / 2, 1);
    return order.first <= now - limits_.stallAfter.count() || entries_.at(order.second).admittedBefore + turn <= admitted_;
}

const ConnectionRegistry::Order* ConnectionRegistry::stalledOrOldest(std::int64_t now) const
{
    const Order* oldest = nullptr;
    for (const auto& alike : byCommands_) {
        if (alike.empty()) continue;
        if (stalled(*alike.begin(), now)) return &*alike.begin();
        if (oldest == nullptr || *alike.begin() < *oldest) oldest = &*alike.begin();
    }
    return oldest;
}

ConnectionRegistry::End ConnectionRegistry::chooseLeaver(std::int64_t now)
{
    std::uint64_t id = 0;
    if (!closing_.empty()) {
        id = closing_.begin()->second;
    } else if (!heaviest_.empty() && flooding(*heaviest_.rbegin())) {
        const std::string& address = std::get<2>(std::get<1>(*heaviest_.rbegin()));
        id = holders_.at(address).waiting.begin()->second;
    } else if (!heavy_.empty()) {
        id = heavy_.begin()->second;
    } else if (const Order* spare = stalledOrOldest(now)) {
        id = spare->second;
    } else {
        return {};
    }
    Entry& entry = entries_.at(id);
    change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, network, holder);
        entry.leaving = true;
    });
    ++leaving_;
    ++evicted_;
    return entry.end;
}

void ConnectionRegistry::enter(std::uint64_t id, Phase phase)
{
    std::lock_guard lock(mutex_);
    changeEntry(id, [&](Entry& entry) {
        if (phase == Phase::Closing && entry.phase != Phase::Closing) entry.closingSince = closings_++;
        entry.phase = phase;
    });
}

void ConnectionRegistry::ran(std::uint64_t id)
{
    const std::int64_t now = now_();
    std::lock_guard lock(mutex_);
    changeEntry(id, [&](Entry& entry) {
        ++entry.commands;
        entry.progress = std::max(entry.progress, now);
        entry.admittedBefore = admitted_;
    });
}

void ConnectionRegistry::weigh(std::uint64_t id, bool heavy)
{
    std::lock_guard lock(mutex_);
    changeEntry(id, [&](Entry& entry) { entry.heavy = heavy; });
}

void ConnectionRegistry::release(std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    const Entry& entry = found->second;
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
        for (const auto& [id, entry] : entries_) ends.push_back(entry.end);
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
