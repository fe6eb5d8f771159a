// The class change page's ring of 25 places around the window's middle,
// where its units stand at full size: place 0 in front at the bottom, the
// places rising counter-clockwise (right side upward, across the top, down
// the left side); places 21 to 24 mirror places 4 to 1.
//
// The ring's left end stands behind the info panel whatever the window's
// width (the panel keeps the same place beside the middle): those classes
// come into view as the ring turns.
#pragma once

#include <array>

#include "ember/math/Geometry.h"
#include "game/model/ClassTable.h"

inline constexpr int kRingPlaces = kPlayerClassCount;

// Each place's offset from the window's middle.
inline constexpr std::array<ember::Vec2, kRingPlaces> kRingOffsets = {{
    {0, -63},    {184, -48},  {255, -32},  {323, -9},   {375, 22},   {400, 52},   {400, 88},
    {368, 126},  {309, 146},  {249, 174},  {181, 191},  {105, 202},  {35, 206},   {-35, 206},
    {-105, 202}, {-181, 191}, {-249, 174}, {-309, 146}, {-368, 126}, {-400, 88},  {-400, 52},
    {-375, 22},  {-323, -9},  {-255, -32}, {-184, -48},
}};

// The places in a window of the size.
inline std::array<ember::Vec2, kRingPlaces> classRingPlaces(const ember::Size& window)
{
    const ember::Vec2 middle(window.width / 2, window.height / 2);
    std::array<ember::Vec2, kRingPlaces> places{};
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = middle + kRingOffsets[i];
    return places;
}
