/*
 * Turns a battle's wave counts into gold and rank points. A caller takes the counts from
 * countWaves and passes them in the input; computeRewardAmounts then picks the completed waves and
 * their scale, derives the ratio and multiplies both payouts by it. Sums run in 64 bits and return
 * to 32 through the capping helpers. No state is kept between calls.
 */
#include "game/result/RewardAmounts.h"

#include <algorithm>
#include <cmath>

#include "game/model/CampaignTables.h"
#include "game/model/StatMath.h"

WaveCounts countWaves(int region, int stage, std::int32_t wave, bool cleared)
{
    WaveCounts counts;
    if (region == kEndlessRegion) {
        // The integer division comes first: wave 37 becomes 30, and the scale 45.
        const std::int32_t wavesInWholeBlocks = wave / kEndlessBlockWaves * kEndlessBlockWaves;
        counts.stageWaves = static_cast<std::int32_t>(static_cast<float>(wavesInWholeBlocks) * 1.5);
    } else {
        counts.stageWaves = getStageWaveCount(region, stage);
    }
    counts.wavesCleared = cleared ? wave : wave - 1;
    return counts;
}

float rewardRatio(std::int32_t completed, std::int32_t scale)
{
    // A scale of 0 (a stage the tables do not know) would divide by zero.
    if (completed < 1 || scale < 1) return 0.0f;
    return static_cast<float>(std::pow(static_cast<double>(completed), 1.25))
           / static_cast<float>(std::pow(static_cast<double>(scale), 1.25));
}

RewardAmounts computeRewardAmounts(const RewardInput& input)
{
    RewardAmounts out;
    const bool endless = input.region == kEndlessRegion;
    if (endless) {
        out.scale = kEndlessBlockWaves;
        // Uncleared at wave 24, 23 waves are done and 3 count; at wave 21 the 20 done leave 0, so
        // nothing is granted.
        out.completed = input.cleared ? kEndlessBlockWaves : input.waves.wavesCleared % kEndlessBlockWaves;
    } else {
        out.completed = input.waves.wavesCleared;
        out.scale = input.waves.stageWaves;
    }
    out.ratio = rewardRatio(out.completed, out.scale);
    if (!out.counts()) return out;

    const std::int64_t waves = std::int64_t{getTotalWaveCount(input.region, input.stage)} + out.completed;
    const std::int32_t base
        = capAmount(std::int64_t{input.region} * 280 + std::int64_t{out.completed} * 365 + waves * 25);
    std::int64_t gold = truncateCapped(static_cast<float>(base) * out.ratio);
    // With 40 campaign waves, 5 completed give a base of 5, but 6 give 6 + 11 + 6 = 23.
    const float pointBase = out.completed > 5
                                ? static_cast<float>(out.completed) + (static_cast<float>(waves) * 0.275f + 6.0f)
                                : static_cast<float>(out.completed);
    out.points = truncateCapped(pointBase * out.ratio);

    // The order matters: 1000 gold doubled twice is 4000, tallies of 500 make 4500, and a clear
    // doubles those too, to 9000.
    if (isLastStage(input.region, input.stage)) gold *= 2;
    if (input.blessed) gold *= 2;
    if (input.hasSavedTallies) {
        // Negative values only come from a damaged file; they take nothing.
        const std::int64_t coinCap = std::max<std::int64_t>(std::int64_t{input.rankLevel} * 1000 + 1000, 0);
        // At rank level 3 at most 4000 stolen coins count. The cap is kept at 0 or above because
        // std::clamp needs an upper bound not below its lower one.
        gold += std::max(input.savedEther, 0) + std::clamp<std::int64_t>(input.stolenCoins, 0, coinCap);
    }
    if (input.cleared && !endless) gold *= 2;
    out.gold = capAmount(gold);
    return out;
}
