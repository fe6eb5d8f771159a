/*
 * Turns the game's random source into the battle's draws. uniformInt and fraction are the two
 * basic draws: each counts itself, writes to the journal if there is one, and takes a scripted
 * answer before asking the source. The rolls and picks go through these two, so they are counted
 * and scripted alike.
 */
#include "game/battle/replay/BattleRandom.h"

#include <algorithm>
#include <cmath>

int BattleRandom::uniformInt(int low, int high)
{
    if (high <= low) return low;
    ++_draws;
    if (_journal) _journal->push_back(std::to_string(low) + ".." + std::to_string(high));
    if (double answer = 0.0; takeScripted(answer)) {
        return static_cast<int>(std::clamp(answer, static_cast<double>(low), static_cast<double>(high)));
    }
    return _source.intInRange(low, high);
}

double BattleRandom::fraction()
{
    ++_draws;
    if (_journal) _journal->push_back("R");
    if (double answer = 0.0; takeScripted(answer)) return std::clamp(answer, 0.0, 0.999999);
    return _source.real();
}

bool BattleRandom::takeScripted(double& answer)
{
    if (_script.empty()) return false;
    answer = _script.front();
    _script.pop_front();
    return true;
}

double BattleRandom::rangeRoll(double value, double low, double high)
{
    const double from = low * value;
    const double to = high * value;
    // Takes exactly one draw. A base of 10 over 0.7 to 1.3 with a fraction of 0.5 gives 7 + 0.5 x
    // 6 = 10.
    return from + fraction() * (to - from);
}

namespace {

int truncatedAtLeastOne(double amount)
{
    // Written as a negation so that a NaN also ends up as 1.
    if (!(amount >= 1.0)) return 1;
    // Amounts beyond an int stop at its largest value.
    if (amount >= 2147483647.0) return 2147483647;
    return static_cast<int>(std::trunc(amount));
}

} // namespace

int BattleRandom::amountRoll(double base)
{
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
