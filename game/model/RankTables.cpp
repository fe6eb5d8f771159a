/*
 * Derives everything about a player's rank from constant tables. Points become a level through a
 * sorted threshold search, and the level then selects the next threshold, the formation capacity
 * and the badge frame. Out-of-range input is clamped or given a fallback, so no lookup leaves its
 * table.
 */
#include "game/model/RankTables.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ember/2d/SpriteFrameCache.h"
#include "game/model/SpriteLoading.h"

namespace {

// The rank points from which each level 0 to 18 counts.
constexpr std::array<std::int32_t, kMaxRankLevel + 1> kRankThresholds = {
    0,    100,   265,   372,   548,   830,    1400,   2000,   3300,           5400,
    9000, 14900, 24500, 40500, 66900, 110000, 182000, 320000, kMaxRankPoints,
};
// getRankLevel's binary search relies on ascending order; an edit that breaks it stops the build
// here.
static_assert(std::is_sorted(kRankThresholds.begin(), kRankThresholds.end()));

// Formation capacity of levels 0 to 17.
constexpr std::int32_t kFormationCapacities[]
    = {8, 10, 14, 18, 24, 30, 36, 42, 48, 54, 60, 68, 76, 84, 92, 100, 108, 116};
constexpr std::int32_t kTopFormationCapacity = 120;

constexpr const char* kRankGradeSheet = "ui/rankGrade.plist";

} // namespace

std::int32_t getRankLevel(std::int32_t rankPoints)
{
    // Starting at the second threshold keeps negative points at level 0. For 372 points the first
    // greater threshold is 548 at index 4, so the level is 3; at 496000 and above the search
    // reaches the end, index 19, and gives 18.
    const auto above = std::upper_bound(kRankThresholds.begin() + 1, kRankThresholds.end(), rankPoints);
    return static_cast<std::int32_t>(above - kRankThresholds.begin()) - 1;
}

std::int32_t getNextRankThreshold(std::int32_t rankLevel)
{
    // The clamp stops at 17 so that adding one stays inside the table; level 18 thus reads the
    // last threshold again.
    return kRankThresholds[std::clamp(rankLevel, 0, kMaxRankLevel - 1) + 1];
}

std::int32_t capRankPoints(std::int32_t rankPoints)
{
    return std::min(rankPoints, kMaxRankPoints);
}

std::string getRankPointsText(std::int32_t rankPoints)
{
    const std::int32_t points = capRankPoints(rankPoints);
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", points, getNextRankThreshold(getRankLevel(points)));
    return text;
}

std::int32_t getFormationCapacity(std::int32_t rankLevel)
{
    // One unsigned test sends negative levels to the top capacity too.
    const auto index = static_cast<std::uint32_t>(rankLevel);
    return index < std::size(kFormationCapacities) ? kFormationCapacities[index] : kTopFormationCapacity;
}

std::string getRankGradeFrameName(std::int32_t rankLevel)
{
    if (rankLevel < 1 || rankLevel > kMaxRankLevel) return "grade_vagabond.png";
    static constexpr const char* kMetals[] = {"bronze", "silver", "golden"};
    char name[32];
    // Six badges per metal: level 8 gives 7 / 6 = 1, silver, and 7 % 6 + 1 = 2, so
    // "grade_silver02.png".
    std::snprintf(name, sizeof name, "grade_%s%02d.png", kMetals[(rankLevel - 1) / 6],
                  (rankLevel - 1) % 6 + 1);
    return name;
}

ember::Sprite* getRankGradeSprite(std::int32_t rankLevel)
{
    // Does nothing once the sheet is loaded.
    ember::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kRankGradeSheet);
    return spriteFromFrame(getRankGradeFrameName(rankLevel));
}
