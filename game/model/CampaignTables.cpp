/*
 * Looks up and sums wave counts held in one flat table, and finds the text of a region's name. A
 * region and stage become a table position through getStageIndex and getRegionStageCount, so the
 * table's order and length have to agree with those two functions. Range tests come before any
 * indexing, because neither the span nor the iterator arithmetic checks bounds.
 */
#include "game/model/CampaignTables.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>

#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/Stages.h"

namespace {

// Waves of every stage, by global stage index (region after region).
// clang-format off
constexpr std::array<std::int32_t, kStageCount> kStageWaves = {
    10, 10, 10, 12, 15,                 // region 1
    10, 10, 15, 15, 15, 20,             // 2
    10, 15, 15, 20, 20, 25,             // 3
    20, 20, 20, 25, 25, 30,             // 4
    20, 25, 30, 30, 40,                 // 5
    20, 30, 35, 35, 40, 40,             // 6
    30, 30, 40, 40, 40, 45, 50,         // 7
    30, 30, 40, 40, 50, 50,             // 8
    30, 40, 40, 50, 50, 60,             // 9
    40, 50, 50, 60, 60, 70,             // 10
    40, 50, 60, 70, 70, 80,             // 11
    50, 60, 70, 80, 80, 90,             // 12
    50, 60, 70, 80, 90, 100,            // 13
    50, 60, 70, 80, 90, 100, 100, 100,  // 14
    10,                                 // 15, the endless region
};
// clang-format on
static_assert(std::accumulate(kStageWaves.begin(), kStageWaves.end(), 0) == 3757);

// Region names: texts 21260 to 21273 for regions 1 to 14, then the endless
// region's own.
constexpr std::int32_t kFirstRegionNameText = 21259;
constexpr std::int32_t kEndlessRegionNameText = 21341;

bool isRegion(int region)
{
    return region >= 1 && region <= kRegionCount;
}

std::span<const std::int32_t> regionWaves(int region)
{
    // A bad region has to leave here, since subspan with an offset past the end is undefined.
    // Region 2 starts at index 5 and takes 6 entries.
    if (!isRegion(region)) return {};
    return std::span(kStageWaves).subspan(getStageIndex(region, 1), getRegionStageCount(region));
}

} // namespace

std::vector<std::int32_t> getStageList(int region)
{
    const std::span<const std::int32_t> waves = regionWaves(region);
    return {waves.begin(), waves.end()};
}

std::int32_t getStageWaveCount(int region, int stage)
{
    // Stages count from 1 and the span from 0: region 1, stage 4 reads entry 3, which is 12.
    return isValidStage(region, stage) ? regionWaves(region)[stage - 1] : 0;
}

bool isValidStage(int region, int stage)
{
    return stage >= 1 && stage <= getRegionStageCount(region);
}

std::string getStateName(int region)
{
    if (!isRegion(region)) return {};
    // Region 1 gives 21260 and region 14 gives 21273; region 15 would run on to 21274, so it takes
    // its own id.
    const std::int32_t text
        = region == kEndlessRegion ? kEndlessRegionNameText : kFirstRegionNameText + region;
    return GameData::getInstance()->getLocalString(text);
}

std::int32_t getTotalWaveCount(int region, int stage)
{
    if (region < 1) return 0;
    if (region > kRegionCount) {
        // A stage of 0 or less gets the same full sum, 3757, without the log line.
        if (stage > 0) ember::log("wave total: no region %d; counting every region", region);
        return std::accumulate(kStageWaves.begin(), kStageWaves.end(), 0);
    }
    const int stageCount = getRegionStageCount(region);
    // A negative stage counts as 0, which leaves just the regions before this one.
    int stagesTaken = region == kEndlessRegion ? 1 : std::max(stage, 0);
    if (stagesTaken > stageCount) {
        ember::log("wave total: region %d has %d stages, not %d; counting the whole region", region,
                   stageCount, stage);
        stagesTaken = stageCount;
    }
    // Region 2, stage 3 sums 5 + 3 = 8 entries: 57 waves of region 1 plus 10 + 10 + 15, so 92.
    const auto end = kStageWaves.begin() + getStageIndex(region, 1) + stagesTaken;
    return std::accumulate(kStageWaves.begin(), end, 0);
}

bool isLastStage(int region, int stage)
{
    const int stageCount = getRegionStageCount(region);
    // Without the count test, stage 0 of a region without stages would pass as its last.
    return stageCount > 0 && stage == stageCount;
}
