// Geometry of moves and pushes on the board.
#include "game/battle/BattleBoard.h"
#include "game/battle/BattleConstants.h"

namespace {

// Whether a usable tile lies under a board point.
bool standsOnBoard(const BattleBoard& board, const ember::Vec2& point)
{
    const MapTile* tile = board.findTileAt(point, false);
    return tile && tile->usable;
}

} // namespace

ember::Vec2 BattleBoard::clampPushPoint(const ember::Vec2& from, const ember::Vec2& to, float t) const
{
    if (from.equals(to) || plainDistance(from, to) < 1.0f) return from;
    const bool fromOnBoard = standsOnBoard(*this, from);
    // Drawn back toward `from` by fifths; the last try is `from` itself.
    for (; t > 0.0f; t -= 0.2f) {
        const ember::Vec2 reached = from * (1.0f - t) + to * t;
        if (!fromOnBoard || standsOnBoard(*this, reached)) return reached;
    }
    return from;
}
