// The draws of the gate's hire board: the three candidates' classes (the
// deeper the region, the likelier a higher class), names and speech lines.
#pragma once

#include <cstdint>

#include "game/model/GameRandom.h"

// The highest class a candidate may have in a region: 5 in regions 1 to 3;
// from region 4 a chain of chances, each its own draw, the first that comes
// up deciding (region 13 and up: 1 in 101 of 25, then 12 and up 1 in 91 of
// 21, 11 and up 1 in 71 of 18, 9 and up 1 in 41 of 15, 7 and up 1 in 21 of
// 12, 6 and up 1 in 11 of 9, 5 and up 1 in 6 of 8, then 1 in 3 of 6, else 5).
std::int32_t drawHireMaxClass(int region, const UniformDraw& draw);

struct HireCandidateDraw
{
    std::int32_t classId = 1;
    // Texts 40001 to 40200 and 32001 to 32050.
    std::int32_t nameText = 0;
    std::int32_t speechText = 0;
};

// One candidate, drawn in this order: its highest class, its class (1 to
// that), its name and its speech line.
HireCandidateDraw drawHireCandidate(int region, const UniformDraw& draw);
