/*
 * Turns the point gap into a clamped gain, then derives the loss from that gain.
 */
#include "server/service/Points.h"

#include <algorithm>

namespace ranking::server {

MatchScore scoreMatch(std::int64_t winnerPoint, std::int64_t loserPoint)
{
    MatchScore score;
    score.winnerGain = std::clamp<std::int64_t>(20 + (loserPoint - winnerPoint) / 25, 5, 40);
    // Without the max, a negative loserPoint would invert clamp's bounds, which is undefined
    // behaviour.
    score.loserLoss
        = std::clamp<std::int64_t>(score.winnerGain / 2, 0, std::max<std::int64_t>(loserPoint, 0));
    return score;
}

} // namespace ranking::server
