// Gold and rank points of finished battles, worked by hand from the rules:
// base = 280 region + 365 a + 25 k, k being the campaign's waves up to the
// stage plus a, scaled by (a / b)^1.25.
#include <gtest/gtest.h>

#include "game/model/CampaignTables.h"
#include "game/model/Stages.h"
#include "game/result/RewardAmounts.h"

namespace {

TEST(RewardAmounts, WaveCounts)
{
    struct Case
    {
        int region, stage;
        std::int32_t wave;
        bool cleared;
        std::int32_t stageWaves, wavesCleared;
    };
    const Case cases[] = {
        {1, 1, 10, true, 10, 10},
        // The wave being fought counts only when cleared.
        {2, 3, 7, false, 15, 6},
        {14, 8, 100, true, 100, 100},
        // The endless gauge: 1.5 times the wave cut down to tens.
        {15, 1, 37, false, 45, 36},
        {15, 1, 23, false, 30, 22},
        {15, 1, 9, false, 0, 8},
        // A stage the tables do not know has no scale.
        {3, 9, 5, false, 0, 4},
    };
    for (const Case& c : cases) {
        const WaveCounts counts = countWaves(c.region, c.stage, c.wave, c.cleared);
        EXPECT_EQ(counts.stageWaves, c.stageWaves) << c.region << "-" << c.stage << " wave " << c.wave;
        EXPECT_EQ(counts.wavesCleared, c.wavesCleared) << c.region << "-" << c.stage << " wave " << c.wave;
    }
}

TEST(RewardAmounts, Ratio)
{
    EXPECT_EQ(rewardRatio(10, 10), 1.0f);
    // 0.4^1.25 and 0.2^1.25.
    EXPECT_NEAR(rewardRatio(6, 15), 0.318108f, 1e-6f);
    EXPECT_NEAR(rewardRatio(2, 10), 0.133748f, 1e-6f);
    EXPECT_EQ(rewardRatio(0, 10), 0.0f);
    EXPECT_EQ(rewardRatio(-1, 10), 0.0f);
    EXPECT_EQ(rewardRatio(5, 0), 0.0f);
}

TEST(RewardAmounts, RewardTable)
{
    struct Case
    {
        const char* what;
        RewardInput input;
        std::int32_t completed, gold, points;
    };
    auto battle = [](int region, int stage, std::int32_t wave, bool cleared) {
        RewardInput input;
        input.region = region;
        input.stage = stage;
        input.waves = countWaves(region, stage, wave, cleared);
        input.cleared = cleared;
        return input;
    };
    auto blessed = [](RewardInput input) {
        input.blessed = true;
        return input;
    };
    auto tallies = [](RewardInput input, std::int32_t ether, std::int32_t coins, std::int32_t rankLevel) {
        input.hasSavedTallies = true;
        input.savedEther = ether;
        input.stolenCoins = coins;
        input.rankLevel = rankLevel;
        return input;
    };
    const Case cases[] = {
        // 1-1 cleared: k = 10 + 10, base 280 + 3650 + 500 = 4430, doubled by
        // the clear; points 10 + 20 x 0.275 + 6 = 21.5.
        {"cleared", battle(1, 1, 10, true), 10, 8860, 21},
        {"cleared, blessed", blessed(battle(1, 1, 10, true)), 10, 17720, 21},
        // Tallies are only added when a progress was saved.
        {"cleared, unsaved tallies", [&] {
             RewardInput input = battle(1, 1, 10, true);
             input.savedEther = 900;
             return input;
         }(), 10, 8860, 21},
        // 1-5, the region's last stage: k = 57 + 15, base 7555; last stage,
        // blessing and clear make 8 x 7555 = 60440, plus twice the tallies
        // 300 + min(5000, 3000) (rank 2); points 15 + 72 x 0.275 + 6 = 40.8.
        {"cleared last stage, blessed, tallies", tallies(blessed(battle(1, 5, 15, true)), 300, 5000, 2), 15, 67040,
         40},
        // 2-3 wiped in wave 7: a = 6 of 15, ratio 0.3181; k = 92 + 6, base
        // 560 + 2190 + 2450 = 5200 -> 1654, plus 120 + 50; points 38.95 x
        // 0.3181 = 12.39.
        {"wiped, tallies", tallies(battle(2, 3, 7, false), 120, 50, 0), 6, 1824, 12},
        // Coins stolen count at most 1000 x (rank + 1).
        {"wiped, coins capped", tallies(battle(2, 3, 7, false), 0, 5000, 0), 6, 2654, 12},
        // 1-2 wiped in wave 3: a = 2 of 10, ratio 0.13375; k = 22, base 1560
        // -> 208; points a x ratio = 0.27.
        {"two waves", battle(1, 2, 3, false), 2, 208, 0},
        {"two waves, blessed", blessed(battle(1, 2, 3, false)), 2, 416, 0},
        // One wave or none: nothing at all, blessing and tallies included.
        {"one wave", tallies(blessed(battle(1, 2, 2, false)), 500, 500, 0), 1, 0, 0},
        {"no wave", battle(1, 2, 1, false), 0, 0, 0},
        // Endless region, wiped in wave 21: 20 waves are a whole number of
        // blocks, a = 0.
        {"endless, wave 21", tallies(battle(15, 1, 21, false), 500, 500, 0), 0, 0, 0},
        // Wiped in wave 23: a = 2 of 10; k = 3747 + 10 + 2, base 4200 + 730 +
        // 93975 = 98905 -> 13228, doubled as the region's last stage, never
        // for the clear.
        {"endless, wave 23", battle(15, 1, 23, false), 2, 26456, 0},
        // Cleared: a = 10; base 4200 + 3650 + 3767 x 25 = 102025, doubled
        // once; points 10 + 3767 x 0.275 + 6 = 1051.9.
        {"endless, cleared", battle(15, 1, 10, true), 10, 204050, 1051},
    };
    for (const Case& c : cases) {
        const RewardAmounts amounts = computeRewardAmounts(c.input);
        EXPECT_EQ(amounts.completed, c.completed) << c.what;
        EXPECT_EQ(amounts.gold, c.gold) << c.what;
        EXPECT_EQ(amounts.points, c.points) << c.what;
        EXPECT_EQ(amounts.counts(), c.completed > 1) << c.what;
    }
}

// A region's last stage cleared with the blessing on pays eight times the
// formula's base, in every region of the story alike.
TEST(RewardAmounts, ALastStageClearedBlessedPaysEightTimesTheBase)
{
    for (int region = 1; region <= 14; ++region) {
        const int stage = getRegionStageCount(region);
        const std::int32_t waves = getStageWaveCount(region, stage);
        const std::int32_t base = region * 280 + waves * 365 + (getTotalWaveCount(region, stage) + waves) * 25;
        RewardInput input;
        input.region = region;
        input.stage = stage;
        input.waves = countWaves(region, stage, waves, true);
        input.cleared = true;
        input.blessed = true;
        EXPECT_EQ(computeRewardAmounts(input).gold, 8 * base) << "region " << region;
    }
}

} // namespace
