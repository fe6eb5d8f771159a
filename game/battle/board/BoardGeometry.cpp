// Geometry of moves and pushes on the board: angles, taken standing points,
// the search for a free one, the clamped push, and the tile lookups that
// keep a move on the board.
#include <cmath>
#include <vector>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/PortableMath.h"

namespace {

// Whether a usable tile lies under a board point.
bool standsOnBoard(const BattleBoard& board, const ember::Vec2& point)
{
    const MapTile* tile = board.findTileAt(point, false);
    return tile && tile->usable;
}

// The eight steps of the free-point search, a quarter of a tile each.
constexpr ember::Vec2 kFreePointSteps[8] = {
    {0.0f, -14.0f}, {-15.0f, -7.0f}, {-30.0f, 0.0f}, {-15.0f, 7.0f},
    {0.0f, 14.0f},  {15.0f, 7.0f},   {30.0f, 0.0f},  {15.0f, -7.0f},
};

// The steps that stay on the grid from a tile, by its place: edges and
// corners leave out the steps that lead off the board.
std::vector<int> stepsFrom(const MapTile& tile)
{
    const int lastColumn = kPlayableColumns - 1;
    const int lastRow = kGridRows - 1;
    const bool firstColumn = tile.column <= 0;
    const bool farColumn = tile.column >= lastColumn;
    const bool firstRow = tile.row <= 0;
    const bool farRow = tile.row >= lastRow;
    if (firstColumn) {
        if (firstRow) return {3, 4, 5};
        if (farRow) return {5, 6, 7};
        return {3, 4, 5, 6, 7};
    }
    if (farColumn) {
        if (firstRow) return {1, 2, 3};
        if (farRow) return {0, 1, 7};
        return {0, 1, 2, 3, 7};
    }
    if (firstRow) return {1, 2, 3, 4, 5};
    if (farRow) return {0, 1, 5, 6, 7};
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

// The push is drawn back by fifths; below this the fraction counts as 0.
constexpr float kPushStep = 0.2f;
constexpr float kPushEnd = 1e-4f;

} // namespace

float BattleBoard::getAngle(const ember::Vec2& from, const ember::Vec2& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // No direction between one point and itself.
    if (dx == 0.0f && dy == 0.0f) return 0.0f;
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : 450.0f;
    // Counter-clockwise from the right in (-180, 180] (a level line, -0
    // included, lies above the axis); the board counts clockwise, from 360
    // above the axis and from 0 below it. Leftward and level is half a turn.
    const float a = static_cast<float>(portableAtan2(dy == 0.0f ? 0.0f : dy, dx)) * 57.29578f;
    return dy >= 0.0f ? 360.0f - a : -a;
}

bool BattleBoard::isPointTaken(const ember::Vec2& point) const
{
    const ember::Rect box(point.x - 15.0f, point.y - 3.0f, 30.0f, 7.0f);
    for (const Unit* unit : units) {
        if (unit->alive && box.containsPoint(unit->getPosition())) return true;
    }
    for (const DamageObject* object : groundObjects) {
        if (object->delay != 0 || !box.containsPoint(object->position)) continue;
        // An armed mine lies hidden in the ground: it takes no room.
        if (object->kind == kGroundBurning || (object->kind == kGroundMine && !object->armed)) return true;
    }
    return false;
}

ember::Vec2 BattleBoard::findFreePoint(const ember::Vec2& origin, const ember::Vec2& wanted, const MapTile* tile,
                                       int depth)
{
    if (!isPointTaken(wanted) && standsOnBoard(*this, wanted)) return wanted;
    if (!tile || depth < 1) return getNearestTileCenter(wanted);
    std::vector<int> steps = stepsFrom(*tile);
    random.shuffle(steps.begin(), steps.end());
    std::vector<ember::Vec2> taken;
    for (int step : steps) {
        const ember::Vec2 candidate = wanted + kFreePointSteps[step];
        if (!standsOnBoard(*this, candidate)) continue;
        if (!isPointTaken(candidate)) return candidate;
        taken.push_back(candidate);
    }
    if (!taken.empty()) {
        const ember::Vec2 next = taken[random.pickIndex(static_cast<int>(taken.size()))];
        return findFreePoint(origin, next, tile, depth - 1);
    }
    if (const MapTile* under = findTileAt(wanted, false); under && under->usable) return under->centre + boardOrigin;
    return getNearestTileCenter(wanted);
}

ember::Vec2 BattleBoard::clampPushPoint(const ember::Vec2& from, const ember::Vec2& to, float t) const
{
    if (from.equals(to) || plainDistance(from, to) < 1.0f || !std::isfinite(t)) return from;
    const bool fromOnBoard = standsOnBoard(*this, from);
    const ember::Vec2 reached = from * (1.0f - t) + to * t;
    if (!fromOnBoard || standsOnBoard(*this, reached)) return reached;
    // Drawn back toward `from` by fifths. Each fraction is computed from
    // the step count, never accumulated, and one within float error of 0
    // counts as 0: the last try is `from` itself, exactly.
    for (int step = 1;; ++step) {
        const float fraction = t - kPushStep * static_cast<float>(step);
        if (!(fraction > kPushEnd)) break;
        const ember::Vec2 back = from * (1.0f - fraction) + to * fraction;
        if (standsOnBoard(*this, back)) return back;
    }
    return from;
}

MapTile* BattleBoard::getTileAtPoint(const ember::Vec2& point) const
{
    const int lastColumn = kPlayableColumns - 1;
    const int lastRow = kGridRows - 1;
    for (MapTile* tile : tiles) {
        if (!tile->usable) continue;
        const ember::Vec2 offset = point - (tile->centre + boardOrigin);
        const float u = offset.y - offset.x / 2.0f;
        const float v = offset.y + offset.x / 2.0f;
        // The outer band of the grid's edge tiles does not count.
        const float vLow = tile->column == 0 ? -10.0f : -30.0f;
        const float vHigh = tile->column == lastColumn ? 10.0f : 30.0f;
        const float uLow = tile->row == 0 ? -10.0f : -30.0f;
        const float uHigh = tile->row == lastRow ? 10.0f : 30.0f;
        if (u > uLow && u < uHigh && v > vLow && v < vHigh) return tile;
    }
    return nullptr;
}

ember::Vec2 BattleBoard::getNearestTileCenter(const ember::Vec2& point) const
{
    float best = 10000.0f;
    // A board without usable tiles keeps the point where it is.
    ember::Vec2 nearest = point;
    for (const MapTile* tile : tiles) {
        if (!tile->usable) continue;
        const ember::Vec2 centre = tile->centre + boardOrigin;
        const float distance = plainDistance(point, centre);
        if (distance < best) {
            best = distance;
            nearest = centre;
        }
    }
    return nearest;
}

ember::Vec2 BattleBoard::keepOnBoard(const ember::Vec2& point) const
{
    return getTileAtPoint(point) ? point : getNearestTileCenter(point);
}
