// What the stage records say about the campaign: which stages and regions
// are open and cleared, which stage the region map offers next, and where
// the endless region starts again. The records are the save slot's, one per
// stage of regions 1 to 14 by global stage index: -1 until the player gets
// to the stage, otherwise the most waves got through in one battle. A record
// the list does not hold counts as -1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The record that stands for a stage not reached yet.
inline constexpr std::int32_t kStageNotReached = -1;

// A stage is cleared once its record reaches its wave count; never for a
// stage its region does not have.
bool isStageCleared(int region, int stage, std::int32_t record);

// A stage is open once its record is not -1.
bool isStageOpen(std::int32_t record);

// The record of a stage of regions 1 to 14 in the list; -1 for any other
// stage and for a list too short to hold it.
std::int32_t findStageRecord(std::span<const std::int32_t> records, int region, int stage);

// Regions 1 to 14 are open with their first stage; the endless region once
// the last stage of region 14 is cleared (a record above 99).
bool isRegionOpen(std::span<const std::int32_t> records, int region);
bool isEndlessRegionOpen(std::span<const std::int32_t> records);

// Every stage of a region 1 to 14 cleared; never for the endless region.
bool isRegionCleared(std::span<const std::int32_t> records, int region);

// How the region map offers each stage: cleared stages can be replayed, the
// first stage not cleared is the one to engage, the rest are locked.
enum class StageMark
{
    Cleared,
    Engage,
    Locked,
};

// One mark per stage of a region 1 to 14, in stage order; empty otherwise.
std::vector<StageMark> getStageMarks(std::span<const std::int32_t> records, int region);

// The wave a battle in the endless region starts at: the first wave of the
// deepest record's block of ten (a record of 37 starts at 31, 10 at 11, 0 to
// 9 at 1).
std::int32_t getEndlessStartWave(std::int32_t deepWaveRecord);
