// What a finished battle is worth in gold and rank points, from plain
// values: how much of the stage was done, the doublings, and the tallies the
// battle saved with its progress. BattleRewards reads these values from the
// game's state and writes the records.
#pragma once

#include <cstdint>

struct WaveCounts
{
    // The full scale of the wave gauge: the stage's waves; in the endless
    // region 1.5 times the wave reached cut down to a multiple of ten (0
    // below wave 10).
    std::int32_t stageWaves = 0;
    // The waves completed: the wave being fought counts only when the
    // battle was cleared.
    std::int32_t wavesCleared = 0;
};

WaveCounts countWaves(int region, int stage, std::int32_t wave, bool cleared);

struct RewardInput
{
    int region = 1;
    int stage = 1;
    WaveCounts waves;
    bool cleared = false;
    bool blessed = false;
    // The party's ether and the coins its units stole, as the battle last
    // saved them; only counted when a battle progress is saved.
    bool hasSavedTallies = false;
    std::int32_t savedEther = 0;
    std::int32_t stolenCoins = 0;
    std::int32_t rankLevel = 0;
};

struct RewardAmounts
{
    // The waves done against the scale they count on; the endless region
    // counts within blocks of ten, a clear being the whole block.
    std::int32_t completed = 0;
    std::int32_t scale = 0;
    float ratio = 0.0f;
    std::int32_t gold = 0;
    std::int32_t points = 0;

    // One wave or none grants nothing, records nothing and reports nothing.
    bool counts() const { return completed > 1; }
};

// completed^1.25 / scale^1.25, each power rounded to single precision
// before the division; 0 when either count is below 1.
float rewardRatio(std::int32_t completed, std::int32_t scale);

// Gold grows with the region, the waves done and the campaign's waves up to
// this stage, scaled by the ratio; it doubles on a region's last stage, with
// the blessing (which is not used up) and, after the saved tallies are added,
// once more for a clear outside the endless region. Rank points grow faster
// beyond five waves.
RewardAmounts computeRewardAmounts(const RewardInput& input);
