#include "server/service/RegistrationRate.h"

#include <algorithm>
#include <utility>

namespace ranking::server {

RegistrationRate::RegistrationRate(std::int64_t perSecond, std::function<std::int64_t()> milliseconds)
    : perSecond_(perSecond), perNetwork_(std::max<std::int64_t>(perSecond / kNetworksSharing, 1)),
      milliseconds_(std::move(milliseconds))
{}

void RegistrationRate::turn()
{
    // Seconds of the clock, floored (a clock may start below zero).
    const std::int64_t now = milliseconds_();
    const std::int64_t second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second == second_) return;
    second_ = second;
    counted_ = 0;
    byNetwork_.clear();
}

bool RegistrationRate::allows(std::string_view network)
{
    if (perSecond_ <= 0) return true;
    std::lock_guard lock(mutex_);
    turn();
    if (counted_ >= perSecond_) return false;
    const auto found = byNetwork_.find(std::string(network));
    return found == byNetwork_.end() || found->second < perNetwork_;
}

void RegistrationRate::count(std::string_view network)
{
    if (perSecond_ <= 0) return;
    std::lock_guard lock(mutex_);
    turn();
    ++counted_;
    ++byNetwork_[std::string(network)];
}

} // namespace ranking::server
