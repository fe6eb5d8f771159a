// The items in the packs a battle's units picked up: which groups of items a
// stage rewards, and the draws of an item and of its level. A weak result
// draws only from the first items of a group; the campaign's waves up to the
// stage raise the chance of better levels.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A battle shows and grants at most this many packs.
inline constexpr std::int32_t kMaxRewardPacks = 30;

// One uniform draw in [low, high], both included.
using RewardDraw = std::function<int(int low, int high)>;

// Draws from the game's shared random source.
RewardDraw sharedRewardDraw();

// The stage's three groups followed by groups 1 and 2. The endless stage
// (index 85) takes its three from `deepWaveGroups`; any other index outside
// the campaign has only groups 1 and 2.
std::vector<std::int32_t> getRewardGroups(int stageIndex, std::span<const std::int32_t> deepWaveGroups);

// An item id (10000 x type + item number) from one of the groups; the
// accessories of group 13 are kept only on a further one-in-five draw.
// Returns 0 (with a log line) when no group is known.
std::int32_t rollRewardItemId(std::span<const std::int32_t> groups, float ratio, const RewardDraw& draw);

// An item level from 1 to 10 for a battle whose campaign wave total
// (getTotalWaveCount) is `totalWaves`: below 30 always 1.
std::int32_t rollRewardLevel(std::int32_t totalWaves, const RewardDraw& draw);
