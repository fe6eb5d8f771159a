// The game service on a desktop, which has none: the local player's record
// in "gameService/localPlayer.json" under the per-user data folder, with
// each achievement's per cent complete (never lowered) and each
// leaderboard's best score and best few scores, the places a leaderboard
// lists for its one player. Logging in always succeeds. A report that cannot
// be written fails as one to an unreachable service would. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/platform/GameServiceViews.h"

struct GameServiceRecord
{
    // Identifier -> per cent complete, 0 to 100.
    std::map<std::string, float> achievements;
    // Identifier -> best score.
    std::map<std::string, std::int64_t> bestScores;
    // Identifier -> the best scores reported, best first, at most
    // kLeaderboardPlaces (a record written before these were kept lists its
    // best score alone).
    std::map<std::string, std::vector<std::int64_t>> topScores;
};

// One report as it reaches the service.
struct GameServiceReport
{
    std::string identifier;
    bool isScore = false;
    float percent = 0;
    std::int64_t score = 0;
};

namespace LocalGameService {

// The record's file ("" without a per-user data folder).
std::string filePath();
// The record as its file holds it; a damaged file is set aside and the
// record starts empty.
GameServiceRecord load();
// Raises the achievement to the per cent (kept within 0 to 100); a lower or
// equal one changes nothing. False when the report cannot be stored.
bool reportAchievement(const std::string& identifier, float percent);
// Keeps the score when it beats the best one, and among the best
// kLeaderboardPlaces. False when it cannot be stored.
bool reportScore(const std::string& identifier, std::int64_t score);

// Sees every report before it is stored; returning false fails it, as an
// unreachable service would. Tests only; an empty hook removes it.
void setReportHook(std::function<bool(const GameServiceReport&)> hook);

} // namespace LocalGameService
