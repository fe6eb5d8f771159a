/*
 * Turns the arena standing into ready-to-show values, with a place of 0 or below treated as
 * unranked in the text, the number and the percentage alike.
 */
#include "game/arena/ArenaStandingView.h"

#include <algorithm>

#include "game/save/UserData.h"

std::string arenaRankText(std::int32_t ranking)
{
    return ranking > 0 ? std::to_string(ranking) : "Unranked";
}

std::int32_t arenaRankPercent(std::int32_t ranking, std::int32_t rankTotal)
{
    if (ranking <= 0) return 0;
    // In whole numbers: a floating-point quotient can land just under the
    // percentage it stands for (29 of 100 gives 28.999...).
    const std::int64_t total = std::max(rankTotal, 1);
    // The product is taken in 64 bits, as places above 21474836 would overflow 32. The division
    // rounds down: 7 of 2000 gives 700 / 2000 = 0, which is raised to 1.
    const std::int64_t percent = std::max<std::int64_t>(std::int64_t{ranking} * 100 / total, 1);
    // A place beyond the total stays at 100: 5 of 0 counts as 5 of 1, giving 500 first.
    return static_cast<std::int32_t>(std::min<std::int64_t>(percent, 100));
}

ArenaStandingView makeArenaStandingView(const std::string& nickname, const ArenaStanding& standing)
{
    return ArenaStandingView{.nickname = nickname,
                             .rankText = arenaRankText(standing.ranking),
                             .ranking = std::max(standing.ranking, 0),
                             .rankPercent = arenaRankPercent(standing.ranking, standing.rankTotal),
                             .win = standing.wins,
                             .defeat = standing.defeats,
                             .point = standing.points,
                             .awayBattleCount = standing.awayBattleCount,
                             .awayWin = standing.awayWins,
                             .awayDefeat = standing.awayDefeats,
                             .awayGainPoint = standing.awayGainedPoints};
}
