#include "server/service/RegistrationRate.h"

#include <algorithm>

#include <boost/asio/ip/network_v6.hpp>

namespace ranking::server {

namespace {

// The network a requester's share is counted by: an IPv4 /24 as it comes,
// an IPv6 network widened to its /32. Anything else (a requester made
// without an address) counts as itself.
std::string sharingNetwork(std::string_view network)
{
    if (network.find(':') == std::string_view::npos) return std::string(network);
    boost::system::error_code error;
    const auto v6 = boost::asio::ip::make_network_v6(network, error);
    if (error || v6.prefix_length() <= RegistrationRate::kIpv6NetworkBits) return std::string(network);
    return boost::asio::ip::network_v6(v6.network(), RegistrationRate::kIpv6NetworkBits)
        .canonical()
        .to_string();
}

} // namespace

RegistrationRate::RegistrationRate(std::int64_t perSecond, std::function<std::int64_t()> milliseconds)
    : perSecond_(perSecond), perNetwork_(std::max<std::int64_t>(perSecond / kNetworksSharing, 1)),
      reserved_(perSecond >= 2 ? std::max<std::int64_t>(perSecond / kReservedPart, 1) : 0),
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
    countedRecent_ = 0;
    byNetwork_.clear();
    // A network checked a minute ago goes unless it has asked since; then
    // it is checked again a minute from now.
    while (!toCheck_.empty() && toCheck_.front().first <= second_ - kRecentSeconds) {
        std::string network = std::move(toCheck_.front().second);
        toCheck_.pop_front();
        const auto last = lastActive_.find(network);
        if (last == lastActive_.end()) continue;
        if (last->second <= second_ - kRecentSeconds) {
            lastActive_.erase(last);
        } else {
            toCheck_.emplace_back(second_, std::move(network));
        }
    }
}

bool RegistrationRate::recent(const std::string& network) const
{
    const auto last = lastActive_.find(network);
    return last != lastActive_.end() && last->second > second_ - kRecentSeconds;
}

void RegistrationRate::noteActive(const std::string& network)
{
    const auto last = lastActive_.find(network);
    if (last != lastActive_.end()) {
        last->second = second_;
    } else if (lastActive_.size() < kRememberedNetworks) {
        lastActive_.emplace(network, second_);
        toCheck_.emplace_back(second_, network);
    }
}

bool RegistrationRate::allows(std::string_view network)
{
    if (perSecond_ <= 0) return true;
    std::lock_guard lock(mutex_);
    turn();
    const std::string sharing = sharingNetwork(network);
    const auto taken = byNetwork_.find(sharing);
    const bool allowed = counted_ < perSecond_ && (taken == byNetwork_.end() || taken->second < perNetwork_)
        && (!recent(sharing) || countedRecent_ < perSecond_ - reserved_);
    // Turned away, it stays active however long it goes on asking: a
    // flood's networks never count as new while they flood.
    if (!allowed) noteActive(sharing);
    return allowed;
}

void RegistrationRate::count(std::string_view network)
{
    if (perSecond_ <= 0) return;
    std::lock_guard lock(mutex_);
    turn();
    const std::string sharing = sharingNetwork(network);
    if (recent(sharing)) ++countedRecent_;
    ++counted_;
    ++byNetwork_[sharing];
    noteActive(sharing);
}

} // namespace ranking::server
