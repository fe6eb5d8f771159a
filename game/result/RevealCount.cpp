/*
 * Picks how far a counting number advances at once from what is still missing, so large sums run
 * quickly and the last few units tick by ones.
 */
#include "game/result/RevealCount.h"

#include <array>
#include <span>

namespace {

constexpr std::array<std::int32_t, 5> kGoldSteps = {112864, 2864, 864, 64, 4};
constexpr std::array<std::int32_t, 4> kPointSteps = {10864, 864, 64, 4};

} // namespace

std::int32_t revealCountStep(RevealCount count, std::int64_t remaining)
{
    const std::span<const std::int32_t> steps = count == RevealCount::Gold ? std::span<const std::int32_t>(kGoldSteps)
                                                                           : std::span<const std::int32_t>(kPointSteps);
    // The largest step still below the remainder wins, so these steps never overshoot: 3000 gold
    // left gives 2864, then 136 gives 64. From 4 down, zero included, the answer is 1, so the
    // caller must stop by itself.
    for (const std::int32_t step : steps) {
        if (remaining > step) return step;
    }
    return 1;
}
