// The game service's achievement and leaderboard views. A desktop has no
// views of the service's own, so the game's pop-up layer shows one small
// pop-up of its own, listing the achievements with their per cent and the
// best deep-wave scores, through this host. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The places a leaderboard lists (and the local service keeps).
inline constexpr std::size_t kLeaderboardPlaces = 5;

// What the pop-up lists.
struct GameServiceSummary
{
    struct Achievement
    {
        // The name without the application prefix ("firstClassChange").
        std::string name;
        // 0 to 100.
        float percent = 0;
    };
    // Every achievement of the game, in kAchievementNames' order.
    std::vector<Achievement> achievements;
    // The deep-wave leaderboard's best scores, best first; empty before the
    // first report.
    std::vector<std::int64_t> topScores;
};

// Which view was asked for (the title screen has a button for each).
enum class GameServiceView
{
    kAchievements,
    kLeaderboard
};

class GameServiceViewHost
{
public:
    virtual ~GameServiceViewHost() = default;
    // Shows the pop-up over the running screen; closing it reports nothing.
    virtual void showGameServiceView(GameServiceView view, const GameServiceSummary& summary) = 0;
};

// Installs the host the caller keeps alive; null (the default) shows
// nothing.
void setGameServiceViewHost(GameServiceViewHost* host);
GameServiceViewHost* gameServiceViewHost();
