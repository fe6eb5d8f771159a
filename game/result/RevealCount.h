// How fast the result screen's counts grow: by the largest step that is
// still smaller than what is left (one at the very end), so big amounts
// count up within a second or two and every count lands on its target.
#pragma once

#include <cstdint>

enum class RevealCount
{
    Gold,
    Points,
};

// The step of one frame for `remaining` (> 0) still to count.
std::int32_t revealCountStep(RevealCount count, std::int64_t remaining);
