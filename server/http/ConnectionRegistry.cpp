#include "server/http/ConnectionRegistry.h"

#include <vector>

namespace ranking::server {

ConnectionRegistry::Slot::~Slot()
{
    if (registry_ != nullptr) registry_->release(*this);
}

std::unique_ptr<ConnectionRegistry::Slot> ConnectionRegistry::admit(const std::string& address,
                                                                    std::function<void()> stop)
{
    std::lock_guard lock(mutex_);
    auto& held = perAddress_[address];
    if (held >= limits_.perAddress || stops_.size() >= limits_.total) {
        if (held == 0) perAddress_.erase(address);
        return nullptr;
    }
    ++held;
    const std::size_t id = nextId_++;
    stops_.emplace(id, std::move(stop));
    return std::make_unique<Slot>(*this, address, id);
}

void ConnectionRegistry::release(const Slot& slot)
{
    std::lock_guard lock(mutex_);
    stops_.erase(slot.id_);
    const auto held = perAddress_.find(slot.address_);
    if (held != perAddress_.end() && --held->second == 0) perAddress_.erase(held);
}

void ConnectionRegistry::stopAll()
{
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, stop] : stops_) stops.push_back(stop);
    }
    for (const auto& stop : stops) stop();
}

std::size_t ConnectionRegistry::open() const
{
    std::lock_guard lock(mutex_);
    return stops_.size();
}

} // namespace ranking::server
