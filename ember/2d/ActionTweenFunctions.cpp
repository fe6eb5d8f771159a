/*
 * Computes easing curves as pure functions of progress.
 */
#include "ember/2d/ActionTweenFunctions.h"

#include <cmath>

namespace ember::tweenfunc {

float easeIn(float t, float rate)
{
    return std::pow(t, rate);
}

float easeOut(float t, float rate)
{
    return std::pow(t, 1.0f / rate);
}

float easeInOut(float t, float rate)
{
    const float u = t * 2.0f;
    // The halves meet at 0.5; with rate 2, 0.25 gives 0.125 and 0.75 gives 0.875.
    if (u < 1.0f) return 0.5f * std::pow(u, rate);
    return 1.0f - 0.5f * std::pow(2.0f - u, rate);
}

float quintEaseOut(float t)
{
    t -= 1.0f;
    return t * t * t * t * t + 1.0f;
}

} // namespace ember::tweenfunc
