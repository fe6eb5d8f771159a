// The built-in character image behind the director's statistics: a grid of
// 12 x 32 cells, 16 a row, holding the characters from "." on (the blank,
// below ".", wraps around to an empty cell far down the grid). Only what the
// statistics print has a picture: digits, ".", "/", ":" and the letters of
// "GL calls:" and "GL verts:".
#pragma once

#include <cstdint>
#include <vector>

namespace ember::stats_image {

inline constexpr int kCellWidth = 12;
inline constexpr int kCellHeight = 32;
inline constexpr int kFirstCharacter = '.';
inline constexpr int kColumns = 16;
inline constexpr int kRows = 16;
inline constexpr int kWidth = kCellWidth * kColumns;
inline constexpr int kHeight = kCellHeight * kRows;

// kWidth x kHeight RGBA8888 pixels, premultiplied white on transparent.
std::vector<std::uint8_t> pixels();

} // namespace ember::stats_image
