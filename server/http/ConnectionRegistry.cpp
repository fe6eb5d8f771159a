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
        return {v4.to_string(), networkOf(v4)};
    }
    if (address.is_v4()) return {address.to_string(), networkOf(address.to_v4())};
    auto bytes = address.to_v6().to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return {address.to_string(), ip::address_v6(bytes).to_string() + "/64"};
}

std::unique_ptr<ConnectionRegistry::Slot> ConnectionRegistry::admit(const ip::address& address, End end)
{
    ClientOrigin origin = originOf(address);
    End leaver;
    std::unique_ptr<Slot> slot;
    {
        std::lock_guard lock(mutex_);
        const auto byAddress = perAddress_.find(origin.address);
        const auto byNetwork = perNetwork_.find(origin.network);
        if ((byAddress != perAddress_.end() && byAddress->second >= limits_.perAddress)
            || (byNetwork != perNetwork_.end() && byNetwork->second >= limits_.perNetwork)) {
            return nullptr;
        }
        if (entries_.size() - leaving_ >= limits_.total) {
            if (leaving_ >= kMostLeaving) return nullptr;
            leaver = chooseLeaver();
            if (!leaver) return nullptr;
        }
        ++perAddress_[origin.address];
        ++perNetwork_[origin.network];
        const std::uint64_t id = clock_++;
        const auto entry = entries_.emplace(id, Entry {std::move(origin), Phase::Idle, id, false, std::move(end)});
        spare_.insert(spareKey(entry.first->second, id));
        slot = std::make_unique<Slot>(*this, id);
        peak_ = std::max(peak_, entries_.size());
    }
    // Outside the lock: the connection may answer at once, on this thread.
    if (leaver) leaver(Ending::Evict);
    return slot;
}

ConnectionRegistry::SpareKey ConnectionRegistry::spareKey(const Entry& entry, std::uint64_t id)
{
    const int rank = entry.phase == Phase::Closing ? 0 : entry.phase == Phase::Idle ? 1 : 2;
    return {rank, entry.since, id};
}

ConnectionRegistry::End ConnectionRegistry::chooseLeaver()
{
    if (spare_.empty()) return {};
    const std::uint64_t id = std::get<2>(*spare_.begin());
    spare_.erase(spare_.begin());
    Entry& entry = entries_.at(id);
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
    if (entry.phase != Phase::Serving) spare_.erase(spareKey(entry, id));
    entry.phase = phase;
    entry.since = clock_++;
    if (phase != Phase::Serving) spare_.insert(spareKey(entry, id));
}

void ConnectionRegistry::release(std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    if (entry.leaving) {
        --leaving_;
    } else if (entry.phase != Phase::Serving) {
        spare_.erase(spareKey(entry, id));
    }
    const auto shrink = [](auto& counts, const std::string& key) {
        const auto held = counts.find(key);
        if (held != counts.end() && --held->second == 0) counts.erase(held);
    };
    shrink(perAddress_, entry.origin.address);
    shrink(perNetwork_, entry.origin.network);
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

std::size_t ConnectionRegistry::takePeak()
{
    std::lock_guard lock(mutex_);
    return std::exchange(peak_, entries_.size());
}

} // namespace ranking::server
