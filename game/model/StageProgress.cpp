/*
 * Derives the state of the campaign from the list of stage records and keeps no state of its own.
 * Single records are looked up with bounds checks, then tested for open or cleared, and the region
 * answers are built from those stage answers. The endless region has no record in the list, so it
 * is decided apart, by the last stage of the region before it.
 */
#include "game/model/StageProgress.h"

#include "game/model/CampaignTables.h"
#include "game/model/Stages.h"

namespace {

// The region whose last stage opens the endless region, and that stage.
constexpr int kGateRegion = kEndlessRegion - 1;

} // namespace

bool isStageCleared(int region, int stage, std::int32_t record)
{
    return isValidStage(region, stage) && record >= getStageWaveCount(region, stage);
}

bool isStageOpen(std::int32_t record)
{
    return record != kStageNotReached;
}

std::int32_t findStageRecord(std::span<const std::int32_t> records, int region, int stage)
{
    if (region == kEndlessRegion || !isValidStage(region, stage)) return kStageNotReached;
    const auto index = static_cast<std::size_t>(getStageIndex(region, stage));
    return index < records.size() ? records[index] : kStageNotReached;
}

bool isRegionOpen(std::span<const std::int32_t> records, int region)
{
    if (region == kEndlessRegion) return isEndlessRegionOpen(records);
    return isValidStage(region, 1) && isStageOpen(findStageRecord(records, region, 1));
}

bool isEndlessRegionOpen(std::span<const std::int32_t> records)
{
    const int lastStage = getRegionStageCount(kGateRegion);
    return isStageCleared(kGateRegion, lastStage, findStageRecord(records, kGateRegion, lastStage));
}

bool isRegionCleared(std::span<const std::int32_t> records, int region)
{
    // Without this guard a region number with no stages would skip the loop and count as cleared.
    if (region == kEndlessRegion || !isValidStage(region, 1)) return false;
    for (int stage = 1; stage <= getRegionStageCount(region); ++stage) {
        if (!isStageCleared(region, stage, findStageRecord(records, region, stage))) return false;
    }
    return true;
}

std::vector<StageMark> getStageMarks(std::span<const std::int32_t> records, int region)
{
    std::vector<StageMark> marks;
    if (region == kEndlessRegion) return marks;
    bool engaged = false;
    for (int stage = 1; stage <= getRegionStageCount(region); ++stage) {
        if (isStageCleared(region, stage, findStageRecord(records, region, stage))) {
            marks.push_back(StageMark::Cleared);
        } else {
            // Only the first stage not cleared gets Engage; records of cleared, open, cleared,
            // open give Cleared, Engage, Cleared, Locked.
            marks.push_back(engaged ? StageMark::Locked : StageMark::Engage);
            engaged = true;
        }
    }
    return marks;
}

std::int32_t getEndlessStartWave(std::int32_t deepWaveRecord)
{
    // Integer division drops the last digit: 37 / 10 * 10 + 1 = 31. Records under ten, -1
    // included, take the 1.
    return deepWaveRecord >= kEndlessBlockWaves ? deepWaveRecord / kEndlessBlockWaves * kEndlessBlockWaves + 1 : 1;
}
