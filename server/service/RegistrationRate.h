// The server's registrations a second and how the networks asking share
// them, counted on a clock that never steps back: a system clock set back
// an hour must not make the last hour's registrations count as this
// second's. Kept in memory (a second's count is worth nothing after a
// restart).
//
// A second is shared so that no number of networks flooding it keeps a
// newcomer's network out:
// - one network takes at most a tenth of it. A network is an IPv4 /24, or
//   the IPv6 /32 around the requester's /48: the least a registry hands a
//   provider, so the many customer sites one holder can rotate through
//   count as one;
// - the networks active in the last minute (that registered an account, or
//   were turned away by this bound) take together at most four fifths of
//   it. The last fifth waits for networks that have not asked for a minute.
//   A flood's networks, asking again and again, are all active after its
//   first second; it takes the reserve only by bringing networks it has
//   not used for a minute, one account each.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ranking::server {

class RegistrationRate
{
public:
    // At most `perSecond` registrations a second in all (0: no bound),
    // shared as above. `milliseconds` reads a clock that does not step back.
    RegistrationRate(std::int64_t perSecond, std::function<std::int64_t()> milliseconds);

    // Whether `network` (the requester's: an IPv4 /24, an IPv6 /48, as
    // "prefix/bits") may register one more account now; a network turned
    // away counts as active.
    bool allows(std::string_view network);
    // Counts a registration of `network` now.
    void count(std::string_view network);

    // How many networks share a second at the least: one takes at most
    // this part of it (at least one registration).
    static constexpr std::int64_t kNetworksSharing = 10;
    // The part of a second kept for networks not active lately (at least
    // one registration when the second holds two or more).
    static constexpr std::int64_t kReservedPart = 5;
    // How long a network counts as active after it last asked.
    static constexpr std::int64_t kRecentSeconds = 60;
    // The IPv6 prefix whose addresses count as one network.
    static constexpr unsigned short kIpv6NetworkBits = 32;
    // At most this many active networks are remembered (about 9 MB); past
    // that, a network not remembered counts as not active: a flood that
    // brings that many could take the reserve with far fewer anyway.
    static constexpr std::size_t kRememberedNetworks = 1 << 16;

private:
    // Starts a new second's counts when the clock has moved on, and
    // forgets networks no longer active (locked).
    void turn();
    bool recent(const std::string& network) const;
    void noteActive(const std::string& network);

    const std::int64_t perSecond_;
    const std::int64_t perNetwork_;
    const std::int64_t reserved_;
    const std::function<std::int64_t()> milliseconds_;
    std::mutex mutex_;
    std::int64_t second_ = 0;
    std::int64_t counted_ = 0;
    // This second's registrations by networks active before them.
    std::int64_t countedRecent_ = 0;
    std::unordered_map<std::string, std::int64_t> byNetwork_;
    // The second each remembered network last asked in, and the networks
    // in the order they were last checked, to forget them by: one entry
    // each.
    std::unordered_map<std::string, std::int64_t> lastActive_;
    std::deque<std::pair<std::int64_t, std::string>> toCheck_;
};

} // namespace ranking::server
