/*
 * Turns the twister's raw 32-bit output into unbiased integers and fractions.
 */
#include "game/model/GameRandom.h"

GameRandom& GameRandom::shared()
{
    static GameRandom random{std::random_device{}()};
    return random;
}

int GameRandom::intInRange(int low, int high)
{
    if (high <= low) return low;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    // Only the full int range gets here; each raw output then stands for one value.
    if (span > UINT32_MAX) return static_cast<int>(static_cast<std::int64_t>(low) + next());
    // Reject the top values that would favour the low end of the range.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t value;
    // For ten values the limit is 4294967290, so the six outputs from there up are drawn again.
    do {
        value = next();
    } while (value >= limit);
    return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(value % span));
}

double GameRandom::real()
{
    return next() * (1.0 / 4294967296.0);
}

UniformDraw sharedUniformDraw()
{
    return [](int low, int high) { return GameRandom::shared().intInRange(low, high); };
}
