// How a ranking match moves points: beating a stronger player pays more,
// losing costs half of what the winner gains, and no one drops below zero.
#pragma once

#include <cstdint>

namespace ranking::server {

struct MatchScore
{
    std::int64_t winnerGain = 0; // at least 5, at most 40
    std::int64_t loserLoss = 0; // at most the loser's points
};

MatchScore scoreMatch(std::int64_t winnerPoint, std::int64_t loserPoint);

} // namespace ranking::server
