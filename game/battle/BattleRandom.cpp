/*
 * Draws random numbers from one source and counts the draws; amounts and heals scale a base by a
 * random factor and end as whole numbers of at least 1.
 */
#include "game/battle/BattleRandom.h"

#include <cmath>

int BattleRandom::uniformInt(int low, int high)
{
    // A range without a choice uses no draw, so pickIndex(0) gives 0 and leaves the count alone.
    if (high <= low) return low;
    ++_draws;
    return _source.intInRange(low, high);
}

double BattleRandom::fraction()
{
    ++_draws;
    return _source.real();
}

double BattleRandom::rangeRoll(double value, double low, double high)
{
    const double from = low * value;
    const double to = high * value;
    return from + fraction() * (to - from);
}

namespace {

int truncatedAtLeastOne(double amount)
{
    // Written as a negation so that NaN also gives 1.
    if (!(amount >= 1.0)) return 1;
    // Amounts beyond an int stop at its largest value.
    if (amount >= 2147483647.0) return 2147483647;
    return static_cast<int>(std::trunc(amount));
}

} // namespace

int BattleRandom::amountRoll(double base)
{
    // A base of 10 gives 7 to 13 before truncation.
    return truncatedAtLeastOne(rangeRoll(base, 0.7, 1.3));
}

int BattleRandom::healRoll(double base)
{
    return truncatedAtLeastOne(rangeRoll(base, 0.5, 1.2));
}

int BattleRandom::pickIndex(int count)
{
    return uniformInt(0, count - 1);
}
