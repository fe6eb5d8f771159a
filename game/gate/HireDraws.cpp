/*
 * Turns a region into one random hire candidate by drawing from the source the caller passes in,
 * which lets a fixed sequence stand in for chance.
 */
#include "game/gate/HireDraws.h"

namespace {

struct HireChance
{
    int fromRegion;
    int oneIn;
    std::int32_t maxClass;
};

// Tried in order from region 4 on.
constexpr HireChance kChances[] = {
    {13, 101, 25}, {12, 91, 21}, {11, 71, 18}, {9, 41, 15}, {7, 21, 12}, {6, 11, 9}, {5, 6, 8}, {4, 3, 6},
};
constexpr int kFirstChanceRegion = 4;
constexpr std::int32_t kBaseMaxClass = 5;
constexpr int kNameCount = 200;
constexpr int kSpeechCount = 50;
constexpr std::int32_t kNameTextBase = 40000;
constexpr std::int32_t kSpeechTextBase = 32000;

} // namespace

std::int32_t drawHireMaxClass(int region, const UniformDraw& draw)
{
    if (region < kFirstChanceRegion) return kBaseMaxClass;
    for (const HireChance& chance : kChances) {
        // A chance the region is too shallow for uses up no draw. Region 5 skips to {5, 6, 8}: 1
        // in 6 gives 8, then 1 in 3 of the rest, 5 in 18, gives 6, and the remaining 5 in 9 fall
        // through to 5.
        if (region >= chance.fromRegion && draw(0, chance.oneIn - 1) == 0) return chance.maxClass;
    }
    return kBaseMaxClass;
}

HireCandidateDraw drawHireCandidate(int region, const UniformDraw& draw)
{
    HireCandidateDraw candidate;
    candidate.classId = draw(1, drawHireMaxClass(region, draw));
    candidate.nameText = kNameTextBase + draw(1, kNameCount);
    candidate.speechText = kSpeechTextBase + draw(1, kSpeechCount);
    return candidate;
}
