#include "game/model/StatMath.h"

#include <algorithm>
#include <cmath>

std::int32_t capAmount(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -kMaxAmount, kMaxAmount));
}

std::int32_t truncateCapped(double value)
{
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp<double>(value, -kMaxAmount, kMaxAmount));
}

double defenceCurve(double defence)
{
    return std::log(std::max(defence, 1.0)) / std::log(50000.0);
}
