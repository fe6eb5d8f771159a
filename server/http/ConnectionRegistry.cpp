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
        const auto network = perNetwork_.find(origin.network);
        if ((holder != holders_.end() && holder->second.open >= limits_.perAddress)
            || (network != perNetwork_.end() && network->second >= limits_.perNetwork)) {
            return nullptr;
        }
        if (entries_.size() - leaving_ >= limits_.total) {
            if (leaving_ >= limits_.leaving) return nullptr;
            leaver = chooseLeaver();
            if (!leaver) return nullptr;
        }
        const std::uint64_t id = clock_++;
        ++perNetwork_[origin.network];
        changeHolder(origin.address, [id](Holder& holder) {
            ++holder.open;
            holder.spare[rankOf(Phase::Idle)].emplace(id, id);
        });
        entries_.emplace(id, Entry {std::move(origin), Phase::Idle, id, false, std::move(end)});
        slot = std::make_unique<Slot>(*this, id);
        peak_ = std::max(peak_, entries_.size());
    }
    // Outside the lock: the connection may answer at once, on this thread.
    if (leaver) leaver(Ending::Evict);
    return slot;
}

std::size_t ConnectionRegistry::rankOf(Phase phase)
{
    return phase == Phase::Idle ? 0 : phase == Phase::Closing ? 1 : 2;
}

ConnectionRegistry::HolderKey ConnectionRegistry::holderKey(const std::string& address, const Holder& holder,
                                                            std::size_t rank)
{
    // The longest in its phase has the smallest count: its complement
    // sorts it last among addresses holding as many.
    return {holder.open, ~holder.spare[rank].begin()->first, address};
}

template <typename Change>
void ConnectionRegistry::changeHolder(const std::string& address, Change change)
{
    Holder& holder = holders_[address];
    for (std::size_t rank = 0; rank < kRanks; ++rank) {
        if (!holder.spare[rank].empty()) heaviest_[rank].erase(holderKey(address, holder, rank));
    }
    change(holder);
    for (std::size_t rank = 0; rank < kRanks; ++rank) {
        if (!holder.spare[rank].empty()) heaviest_[rank].insert(holderKey(address, holder, rank));
    }
    if (holder.open == 0) holders_.erase(address);
}

ConnectionRegistry::End ConnectionRegistry::chooseLeaver()
{
    for (std::size_t rank = 0; rank < kRanks; ++rank) {
        if (heaviest_[rank].empty()) continue;
        const std::string address = std::get<2>(*heaviest_[rank].rbegin());
        std::uint64_t id = 0;
        changeHolder(address, [&](Holder& holder) {
            const auto first = holder.spare[rank].begin();
            id = first->second;
            holder.spare[rank].erase(first);
        });
        Entry& entry = entries_.at(id);
        entry.leaving = true;
        ++leaving_;
        return entry.end;
    }
    return {};
}

void ConnectionRegistry::enter(std::uint64_t id, Phase phase)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.leaving) return;
    Entry& entry = found->second;
    changeHolder(entry.origin.address, [&](Holder& holder) {
        if (entry.phase != Phase::Serving) holder.spare[rankOf(entry.phase)].erase({entry.since, id});
        entry.phase = phase;
        entry.since = clock_++;
        if (phase != Phase::Serving) holder.spare[rankOf(phase)].emplace(entry.since, id);
    });
}

void ConnectionRegistry::release(std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    if (entry.leaving) --leaving_;
    changeHolder(entry.origin.address, [&](Holder& holder) {
        if (!entry.leaving && entry.phase != Phase::Serving)
            holder.spare[rankOf(entry.phase)].erase({entry.since, id});
        --holder.open;
    });
    const auto network = perNetwork_.find(entry.origin.network);
    if (network != perNetwork_.end() && --network->second == 0) perNetwork_.erase(network);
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
