// The player's own arena standing as the arena screen's rank box shows it.
#pragma once

#include <cstdint>
#include <string>

struct ArenaStanding;

struct ArenaStandingView
{
    std::string nickname;
    // "Unranked", or the place.
    std::string rankText;
    // The place, 0 when unranked.
    std::int32_t ranking = 0;
    // 0 when unranked, else the place as a share of all ranked players,
    // in whole percent (the screen writes "(N%)").
    std::int32_t rankPercent = 0;
    std::int32_t win = 0;
    std::int32_t defeat = 0;
    std::int32_t point = 0;
    // The matches other players fought against the uploaded party since the
    // last visit; the screen shows a notice when the count is at least 1.
    std::int32_t awayBattleCount = 0;
    std::int32_t awayWin = 0;
    std::int32_t awayDefeat = 0;
    std::int32_t awayGainPoint = 0;
};

// "Unranked" for no place (0, or a place below 1), else the place.
std::string arenaRankText(std::int32_t ranking);

// The place as a whole percentage of the ranked players, at least 1 (place
// 3 of 1000 is 1, 250 of 1000 is 25); 0 when unranked. A total below 1
// counts as 1.
std::int32_t arenaRankPercent(std::int32_t ranking, std::int32_t rankTotal);

ArenaStandingView makeArenaStandingView(const std::string& nickname, const ArenaStanding& standing);
