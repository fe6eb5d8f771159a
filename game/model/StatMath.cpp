#include "game/model/StatMath.h"

#include <algorithm>
#include <cmath>

#include "game/model/PortableMath.h"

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
    // The ratio of two logarithms is the same in any base.
    return portableLog2(std::max(defence, 1.0)) / portableLog2(50000.0);
}
