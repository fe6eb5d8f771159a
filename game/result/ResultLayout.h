// Where the result screen puts the things that move: the reward grid, the
// leaving buttons and the item info panel, from the visible size.
#pragma once

#include "ember/math/Geometry.h"
#include "ember/math/Vec2.h"

// Six packs (and later icons) to a row, rows going down from the top.
inline constexpr int kRewardGridColumns = 6;
// A tap within this square, centred on an icon, hits the icon.
inline constexpr float kRewardHitSize = 60.0f;

// The centre of reward cell `index` (from 0).
ember::Vec2 rewardCell(int index, const ember::Size& visible);

// How far retry and next stand left and right of the centre when both are
// offered: wider on screens wider than 1100 points, and closer in on narrow
// ones, where the usual spread would lay them over the formation and world
// buttons at the edges (buttons `buttonWidth` wide).
float leavingButtonSpread(float visibleWidth, float buttonWidth);

// Where the info panel of an item goes for a touch: left of it, and lower
// when the touch is near the top, so the panel stays on screen.
ember::Vec2 itemInfoPanelPosition(const ember::Vec2& touch, float visibleHeight);

// The scale the whole screen is drawn at: 1 where its panes fit the width;
// on a narrower window (a 4:3 one) the screen is laid out for a visible
// size this much larger and drawn smaller, so that the unit rows' pane at
// the right stays whole.
float resultLayoutScale(float visibleWidth);

// Whether a touch hits an icon standing at `icon` (edges included).
bool hitsRewardIcon(const ember::Vec2& touch, const ember::Vec2& icon);

// The panes the screen's groups stand in: the stage with its clock and wave
// gauge, the gold and rank points, the reward grid with its buttons, and the
// unit rows. Their tops hang from the top edge; the three tall ones reach
// down to the leaving buttons, however tall the window.
struct ResultPanes
{
    ember::Rect waves;
    ember::Rect counts;
    ember::Rect rewards;
    ember::Rect units;
};
ResultPanes resultPanes(const ember::Size& visible);

// The gauge picture's length for a whole stage.
inline constexpr float kWaveGaugePicture = 360.0f;

// The wave gauge: its foot, and its length for a whole stage (360 points on
// a screen 640 high, longer on taller ones). It fills upward.
float waveGaugeFoot();
float waveGaugeLength(float visibleHeight);
