// Where the result screen puts the things that move: the reward grid, the
// leaving buttons and the item info panel, from the visible size.
#pragma once

#include "ember/math/Geometry.h"
#include "ember/math/Vec2.h"

// Six packs (and later icons) to a row, rows going down from the top.
inline constexpr int kRewardGridColumns = 6;
// A tap within this square, centred on an icon, hits the icon.
inline constexpr float kRewardHitSize = 60.0f;
// The wave gauge's length for a whole stage.
inline constexpr float kWaveGaugeLength = 360.0f;

// The centre of reward cell `index` (from 0).
ember::Vec2 rewardCell(int index, const ember::Size& visible);

// How far retry and next stand left and right of the centre when both are
// offered: wider on screens wider than 1100 points.
float leavingButtonSpread(float visibleWidth);

// Where the info panel of an item goes for a touch: left of it, and lower
// when the touch is near the top, so the panel stays on screen.
ember::Vec2 itemInfoPanelPosition(const ember::Vec2& touch, float visibleHeight);

// The scale the whole screen is drawn at: 1 where the unit rows, which
// reach 470 points right of the centre, fit the window; on a narrower one
// (the 853-point design below 4:3) the screen is laid out for a visible
// size this much larger and drawn smaller, so that the rows' texts stay in
// the window.
float resultLayoutScale(float visibleWidth);

// Whether a touch hits an icon standing at `icon` (edges included).
bool hitsRewardIcon(const ember::Vec2& touch, const ember::Vec2& icon);
