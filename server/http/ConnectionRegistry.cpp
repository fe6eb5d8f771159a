#include "server/http/ConnectionRegistry.h"

#include <algorithm>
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

} // namespace

ClientOrigin originOf(const ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        const auto v4 = ip::make_address_v4(ip::v4_mapped, address.to_v6());
        return {v4.to_string(), networkOf(v4), v4.to_string()};
    }
    if (address.is_v4()) return {address.to_string(), networkOf(address.to_v4()), address.to_string()};
    auto bytes = address.to_v6().to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    const std::string network = ip::address_v6(bytes).to_string() + "/64";
    return {address.to_string(), network, network};
}

std::unique_ptr<ConnectionRegistry::Slot> ConnectionRegistry::admit(const ip::address& address, End end)
{
    ClientOrigin origin = originOf(address);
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
            leaver = chooseLeaver();
            if (!leaver) return nullptr;
        }
        const std::uint64_t id = clock_++;
        const Entry& entry
            = entries_.emplace(id, Entry {std::move(origin), Phase::Idle, id, 0, false, std::move(end)})
                  .first->second;
        change(entry.origin, [id](Network& network, Holder& holder) {
            ++network.open;
            ++network.held;
            ++holder.open;
            ++holder.held;
            holder.spare.emplace(id, id);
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
    // The longest waiting has the smallest count: its complement sorts it
    // last among addresses holding as many.
    return {holder.held, ~holder.spare.begin()->first, address};
}

ConnectionRegistry::NetworkKey ConnectionRegistry::networkKey(const std::string& name, const Network& network) const
{
    // Shares compared as fractions: held / perAddress against held /
    // perNetwork, both scaled by perAddress * perNetwork.
    const AddressKey& first = *network.spare.rbegin();
    const std::size_t share = std::max(std::get<0>(first) * limits_.perNetwork, network.held * limits_.perAddress);
    return {share, first, name};
}

template <typename Change>
void ConnectionRegistry::change(const ClientOrigin& origin, Change change)
{
    Network& network = networks_[origin.network];
    Holder& holder = holders_[origin.address];
    if (!network.spare.empty()) heaviest_.erase(networkKey(origin.network, network));
    if (!holder.spare.empty()) network.spare.erase(addressKey(origin.address, holder));
    change(network, holder);
    if (!holder.spare.empty()) network.spare.insert(addressKey(origin.address, holder));
    if (!network.spare.empty()) heaviest_.insert(networkKey(origin.network, network));
    if (holder.open == 0) holders_.erase(origin.address);
    if (network.open == 0) networks_.erase(origin.network);
}

void ConnectionRegistry::unlist(std::uint64_t id, const Entry& entry, Holder& holder)
{
    if (entry.phase == Phase::Closing) {
        closing_.erase({entry.closingSince, id});
    } else if (entry.phase != Phase::Serving) {
        holder.spare.erase({entry.waitingSince, id});
    }
}

ConnectionRegistry::End ConnectionRegistry::chooseLeaver()
{
    std::uint64_t id = 0;
    if (!closing_.empty()) {
        id = closing_.begin()->second;
    } else if (!heaviest_.empty()) {
        const std::string& address = std::get<2>(std::get<1>(*heaviest_.rbegin()));
        id = holders_.at(address).spare.begin()->second;
    } else {
        return {};
    }
    Entry& entry = entries_.at(id);
    change(entry.origin, [&](Network& network, Holder& holder) {
        unlist(id, entry, holder);
        --network.held;
        --holder.held;
    });
    entry.leaving = true;
    ++leaving_;
    return entry.end;
}

void ConnectionRegistry::enter(std::uint64_t id, Phase phase)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.leaving) return;
    Entry& entry = found->second;
    change(entry.origin, [&](Network&, Holder& holder) {
        unlist(id, entry, holder);
        if (phase == Phase::Idle && entry.phase != Phase::Idle) entry.waitingSince = clock_++;
        entry.phase = phase;
        if (phase == Phase::Closing) {
            entry.closingSince = clock_++;
            closing_.emplace(entry.closingSince, id);
        } else if (phase != Phase::Serving) {
            holder.spare.emplace(entry.waitingSince, id);
        }
    });
}

void ConnectionRegistry::release(std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    const Entry& entry = found->second;
    if (entry.leaving) --leaving_;
    change(entry.origin, [&](Network& network, Holder& holder) {
        if (!entry.leaving) {
            unlist(id, entry, holder);
            --network.held;
            --holder.held;
        }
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
