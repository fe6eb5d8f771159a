// The player's rank: the rank level that the rank points reach, the next
// threshold shown beside them, the formation capacity each level grants
// and its badge. Constant data; any number may be passed.
#pragma once

#include <cstdint>
#include <string>

namespace ember {
class Sprite;
}

inline constexpr std::int32_t kMaxRankLevel = 18;
// Rank points stop counting here, the threshold of the highest level.
inline constexpr std::int32_t kMaxRankPoints = 496000;

// The highest rank level (0 to 18) whose threshold the points reach; 0 below
// 100 points, negative points included.
std::int32_t getRankLevel(std::int32_t rankPoints);

// The threshold of the level above: 100 for level 0 up to 496000 for level
// 17; levels 18 and above show 496000 as well, and levels below 0 show 100.
std::int32_t getNextRankThreshold(std::int32_t rankLevel);

// The points as the world map keeps them: at most kMaxRankPoints.
std::int32_t capRankPoints(std::int32_t rankPoints);

// "points / next threshold" of the capped points, as the world map's rank
// label shows them ("99 / 100", "496000 / 496000").
std::string getRankPointsText(std::int32_t rankPoints);

// The largest total class ratio a formation may hold: 8 at level 0 up to 116
// at level 17; 120 for every other level, negative ones included.
std::int32_t getFormationCapacity(std::int32_t rankLevel);

// The badge frame of a rank level in "ui/rankGrade.plist": the vagabond for
// level 0 and any level outside 0 to 18, then six bronze, six silver and six
// golden badges.
std::string getRankGradeFrameName(std::int32_t rankLevel);

// A new autoreleased sprite of the level's badge; loads the badge sheet
// first when it is not loaded yet. Never null (a missing frame is logged and
// shows an empty sprite).
ember::Sprite* getRankGradeSprite(std::int32_t rankLevel);
