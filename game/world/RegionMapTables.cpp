/*
 * Holds the button coordinates in two constant tables and answers lookups by region number, which
 * counts from 1 while the tables count from 0. The region table is indexed directly. The stage
 * table is one flat list, and a region's part of it is cut out with the index and count helpers of
 * the stage model. Both lookups check the region before they touch a table.
 */
#include "game/world/RegionMapTables.h"

#include <array>
#include <span>

#include "game/model/Stages.h"

namespace {

using ember::Vec2;

// Entry i belongs to region i + 1. One pair too many fails to compile, but one too few leaves a
// default place at the end.
constexpr std::array<Vec2, kRegionCount> kRegionButtons = {{
    {611, 511},  {492, 723},  {728, 679}, {834, 537},  {1082, 529},
    {1236, 615}, {1428, 682}, {1216, 847}, {1000, 755}, {810, 813},
    {592, 913},  {744, 1021}, {936, 953}, {1024, 1091}, {1520, 1120},
}};

// Stage buttons of regions 1 to 14, region after region, in stage order
// (global stage index order).
// clang-format off
constexpr std::array<Vec2, kStageCount - 1> kStageButtons = {{
    {370, 458}, {285, 346}, {435, 341}, {472, 222}, {567, 332},                                     // 1
    {298, 157}, {382, 258}, {260, 308}, {341, 452}, {437, 384}, {536, 472},                         // 2
    {289, 438}, {228, 319}, {392, 336}, {490, 422}, {416, 191}, {543, 273},                         // 3
    {285, 369}, {304, 233}, {413, 176}, {410, 333}, {453, 471}, {528, 248},                         // 4
    {185, 451}, {346, 373}, {224, 293}, {392, 240}, {579, 219},                                     // 5
    {216, 459}, {255, 330}, {363, 432}, {379, 300}, {446, 191}, {567, 244},                         // 6
    {329, 206}, {449, 133}, {509, 248}, {493, 402}, {389, 342}, {323, 499}, {271, 363},             // 7
    {488, 247}, {362, 262}, {433, 352}, {529, 459}, {343, 415}, {256, 489},                         // 8
    {439, 505}, {332, 480}, {237, 413}, {353, 352}, {431, 253}, {301, 244},                         // 9
    {451, 200}, {433, 347}, {522, 431}, {389, 483}, {313, 336}, {220, 412},                         // 10
    {531, 202}, {518, 332}, {406, 330}, {293, 281}, {218, 406}, {354, 453},                         // 11
    {419, 177}, {272, 260}, {327, 366}, {469, 332}, {415, 453}, {543, 476},                         // 12
    {253, 421}, {349, 396}, {281, 297}, {425, 237}, {502, 320}, {467, 432},                         // 13
    {535, 149}, {581, 268}, {394, 191}, {440, 289}, {315, 315}, {179, 296}, {240, 414}, {250, 529}, // 14
}};
// clang-format on

} // namespace

bool hasRegionButton(int region)
{
    return region >= 1 && region <= kRegionCount;
}

ember::Vec2 getRegionButtonPosition(int region)
{
    // Region 3 reads entry 2, {728, 679}; region 0 or 16 reads entry 0, {611, 511}.
    return kRegionButtons[hasRegionButton(region) ? region - 1 : 0];
}

std::vector<ember::Vec2> getStagePositions(int region)
{
    // The last region has a button on the world map but no row of stages, hence >= here.
    if (region < 1 || region >= kRegionCount) return {};
    // The slice starts at the global index of the region's first stage, so the rows must stay in
    // that numbering.
    const std::span<const Vec2> stages
        = std::span(kStageButtons).subspan(getStageIndex(region, 1), getRegionStageCount(region));
    return {stages.begin(), stages.end()};
}
