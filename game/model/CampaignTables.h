// The shape of the campaign: the wave count of every stage of the 15
// regions, the region names, and the sums and tests built on them. Constant
// data; any region or stage number may be passed, out-of-range ones read
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The endless region: one stage of ever new waves, no stage record.
inline constexpr int kEndlessRegion = 15;
// Its waves come in blocks of this many, each block a battle of its own.
inline constexpr std::int32_t kEndlessBlockWaves = 10;

// The wave counts of a region's stages in stage order; empty for a region
// outside 1 to 15.
std::vector<std::int32_t> getStageList(int region);

// The wave count of one stage (from 1) of a region; 0 when the region has
// no such stage.
std::int32_t getStageWaveCount(int region, int stage);

// Whether the region has a stage of that number.
bool isValidStage(int region, int stage);

// The localised region name; empty for a region outside 1 to 15.
std::string getStateName(int region);

// The waves of every stage before the given one plus its own: all regions
// before `region` and its first `stage` stages (always one for the endless
// region). 0 for a region below 1. A stage beyond its region, or a region
// beyond the last, is logged and counts the whole region.
std::int32_t getTotalWaveCount(int region, int stage);

// Whether the stage is the last of its region (the endless region's only
// stage included); false for a region outside 1 to 15.
bool isLastStage(int region, int stage);
