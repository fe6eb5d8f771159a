// The server's registrations a second and each network's share of them,
// counted on a clock that never steps back: a system clock set back an
// hour must not make the last hour's registrations count as this second's.
// Kept in memory (a second's count is worth nothing after a restart).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ranking::server {

class RegistrationRate
{
public:
    // At most `perSecond` registrations a second in all (0: no bound), of
    // which one network takes at most a tenth (at least one), so that no
    // network, however many addresses it rotates through, takes all of
    // them. `milliseconds` reads a clock that does not step back.
    RegistrationRate(std::int64_t perSecond, std::function<std::int64_t()> milliseconds);

    // Whether `network` may register one more account now.
    bool allows(std::string_view network);
    // Counts a registration of `network` now.
    void count(std::string_view network);

    // How many networks share a second at the least.
    static constexpr std::int64_t kNetworksSharing = 10;

private:
    // Starts a new second's counts when the clock has moved on (locked).
    void turn();

    const std::int64_t perSecond_;
    const std::int64_t perNetwork_;
    const std::function<std::int64_t()> milliseconds_;
    std::mutex mutex_;
    std::int64_t second_ = 0;
    std::int64_t counted_ = 0;
    std::unordered_map<std::string, std::int64_t> byNetwork_;
};

} // namespace ranking::server
