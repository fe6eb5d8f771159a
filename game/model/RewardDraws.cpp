/*
 * Draws a reward in separate steps. getRewardGroups lists the item groups a stage offers,
 * rollRewardItemId picks a group and then a number within it, and rollRewardLevel picks a level
 * from the wave total. The item id carries no level, so the caller has to combine the two results.
 * All randomness comes through the RewardDraw passed in; sharedRewardDraw supplies the one backed
 * by the game's shared source.
 */
#include "game/model/RewardDraws.h"

#include <algorithm>
#include <array>

#include "ember/base/Log.h"
#include "game/model/GameRandom.h"
#include "game/model/Item.h"
#include "game/model/SaveRecords.h"
#include "game/model/StatMath.h"

namespace {

using GroupTriple = std::array<std::int32_t, 3>;

// The three groups of each campaign stage, by stage index, as each region's
// designer ordered them.
// clang-format off
constexpr std::array<GroupTriple, 85> kStageGroups = {{
    {3, 4, 5}, {3, 4, 6}, {3, 7, 8}, {3, 5, 6}, {3, 6, 13},                              // region 1
    {4, 8, 11}, {3, 5, 6}, {4, 8, 10}, {3, 9, 11}, {9, 11, 12}, {5, 6, 13},              // 2
    {4, 9, 10}, {3, 5, 9}, {7, 8, 12}, {3, 11, 12}, {4, 6, 10}, {5, 6, 13},              // 3
    {3, 4, 7}, {7, 8, 12}, {3, 4, 7}, {4, 9, 12}, {3, 10, 11}, {3, 6, 13},               // 4
    {3, 4, 8}, {5, 7, 11}, {3, 8, 9}, {5, 7, 8}, {7, 10, 13},                            // 5
    {9, 10, 11}, {6, 8, 9}, {4, 8, 11}, {3, 4, 9}, {3, 5, 9}, {5, 11, 13},               // 6
    {4, 7, 9}, {5, 8, 9}, {4, 11, 12}, {4, 7, 9}, {7, 8, 9}, {3, 6, 9}, {3, 4, 13},      // 7
    {4, 6, 8}, {5, 8, 9}, {6, 7, 10}, {6, 9, 11}, {3, 6, 10}, {3, 12, 13},               // 8
    {7, 10, 12}, {3, 5, 6}, {3, 7, 9}, {4, 9, 10}, {3, 5, 7}, {9, 11, 13},               // 9
    {4, 6, 8}, {3, 4, 10}, {7, 10, 12}, {6, 7, 12}, {5, 10, 12}, {6, 11, 13},            // 10
    {3, 5, 11}, {5, 8, 12}, {6, 9, 11}, {6, 8, 11}, {3, 8, 12}, {4, 7, 13},              // 11
    {7, 6, 8}, {5, 11, 12}, {3, 5, 6}, {3, 4, 6}, {5, 6, 7}, {8, 9, 13},                 // 12
    {5, 8, 9}, {3, 7, 11}, {3, 5, 9}, {3, 6, 7}, {7, 10, 11}, {3, 7, 13},                // 13
    {4, 7, 11}, {4, 6, 9}, {3, 4, 6}, {12, 8, 10}, {12, 6, 10}, {3, 4, 5}, {3, 4, 6},
    {3, 11, 13},                                                                         // 14
}};
// clang-format on

constexpr int kEndlessStageIndex = 85;
constexpr std::int32_t kAccessoryGroup = 13;

// What a group draws from: an item type and a run of its item numbers that
// starts after `offset` and never passes `highest`.
struct ItemGroup
{
    std::int32_t type;
    std::int32_t offset;
    std::int32_t highest;
};

// Group g is row g - 1, so the order of the rows is fixed by the group numbers in the stage table.
// The weapon rows share one numbering and differ in where they start: group 12 covers weapons 107
// to 111.
constexpr std::array<ItemGroup, 13> kItemGroups = {{
    {kItemHead, 0, 17},
    {kItemBody, 0, 20},
    {kItemWeapon, 0, 111},
    {kItemWeapon, 31, 111},
    {kItemWeapon, 57, 111},
    {kItemWeapon, 63, 111},
    {kItemWeapon, 69, 111},
    {kItemWeapon, 75, 111},
    {kItemWeapon, 81, 111},
    {kItemWeapon, 87, 111},
    {kItemWeapon, 93, 111},
    {kItemWeapon, 106, 111},
    {kItemAccessory, 0, 47},
}};

bool isItemGroup(std::int32_t group)
{
    return group >= 1 && group <= static_cast<std::int32_t>(kItemGroups.size());
}

// Level tiers, best first: a battle starts at the best tier its wave total
// reaches and wins a tier's level on a one-in-`chances` draw.
struct LevelTier
{
    std::int32_t minWaves;
    int chances;
    std::int32_t level;
};

// Must stay sorted from the highest wave total down, since rollRewardLevel returns the first tier
// that wins.
constexpr std::array<LevelTier, 9> kLevelTiers = {{
    {3000, 51, 10},
    {2500, 26, 9},
    {1998, 26, 8},
    {1350, 21, 7},
    {500, 21, 6},
    {300, 16, 5},
    {120, 16, 4},
    {70, 11, 3},
    {30, 6, 2},
}};

} // namespace

RewardDraw sharedRewardDraw()
{
    // The shared source is fetched at each draw, not captured when the function is made.
    return [](int low, int high) { return GameRandom::shared().intInRange(low, high); };
}

std::vector<std::int32_t> getRewardGroups(int stageIndex, std::span<const std::int32_t> deepWaveGroups)
{
    std::vector<std::int32_t> groups;
    if (stageIndex >= 0 && stageIndex < static_cast<int>(kStageGroups.size())) {
        const GroupTriple& own = kStageGroups[static_cast<std::size_t>(stageIndex)];
        groups.assign(own.begin(), own.end());
    } else if (stageIndex == kEndlessStageIndex) {
        // The list is taken as it comes, whatever its length; an empty one leaves only groups 1
        // and 2.
        groups.assign(deepWaveGroups.begin(), deepWaveGroups.end());
    }
    // Groups 1 and 2 join every list, so a result of this function always passes
    // rollRewardItemId's check for a drawable group.
    groups.push_back(1);
    groups.push_back(2);
    return groups;
}

std::int32_t rollRewardItemId(std::span<const std::int32_t> groups, float ratio, const RewardDraw& draw)
{
    // Only known groups are drawn, and at least one that is not the
    // accessories, so the draw always ends.
    if (std::none_of(groups.begin(), groups.end(),
                     [](std::int32_t group) { return isItemGroup(group) && group != kAccessoryGroup; })) {
        ember::log("reward draw: no item group to draw from");
        return 0;
    }
    // The bounds are inclusive, and the drawn value indexes the list unchecked, so a RewardDraw
    // must stay within them.
    const int last = static_cast<int>(groups.size()) - 1;
    std::int32_t group = 0;
    do {
        group = groups[static_cast<std::size_t>(draw(0, last))];
    } while (!isItemGroup(group) || (group == kAccessoryGroup && draw(0, 4) != 0));

    const ItemGroup& run = kItemGroups[static_cast<std::size_t>(group - 1)];
    const std::int32_t size = getItemGroupSize(group);
    // The ratio shortens the run from its far end: a group of 20 at ratio 0.5 draws only from its
    // first 10 items. A ratio above 1 is held to the full group.
    const std::int32_t reach = std::min(truncateCapped(static_cast<float>(size) * ratio), size);
    // A reach of 0 or 1, or a negative one, gives the first item without using up a draw.
    const std::int32_t drawn = reach < 2 ? 1 : draw(1, reach);
    // The cap keeps the number inside the row's range even if the group size reported by
    // getItemGroupSize runs past it.
    const std::int32_t itemId = 10000 * run.type + std::min(run.offset + drawn, run.highest);
    return itemId;
}

std::int32_t rollRewardLevel(std::int32_t totalWaves, const RewardDraw& draw)
{
    for (const LevelTier& tier : kLevelTiers) {
        // Tiers the total doesn't reach use no draw, and a lost draw moves on to the next lower
        // tier. With 80 waves, level 3 comes up one time in 11, then level 2 one time in 6 of the
        // rest, about 15 percent overall; otherwise the level is 1.
        if (totalWaves >= tier.minWaves && draw(0, tier.chances - 1) == 0) return tier.level;
    }
    return 1;
}
