// Achievement reports the game service did not take, kept until the next
// login sends them again: "CachedAchievements.archive" beside the save
// files, a JSON object rewritten whole (atomically) after every change. A
// damaged cache is set aside and reads as empty. Main thread only.
#pragma once

#include <map>
#include <string>

struct CachedAchievement
{
    float percent = 0;
    bool showsBanner = false;
};

// Identifier -> the report to send again.
using AchievementCache = std::map<std::string, CachedAchievement>;

// The cache file ("" without a per-user data folder).
std::string achievementCachePath();
AchievementCache readAchievementCache();
// False (with a log line) when the file cannot be written; it then keeps
// what it held.
bool writeAchievementCache(const AchievementCache& cache);
