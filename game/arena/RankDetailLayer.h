// The arena's full ranking: one thin row button per player, asked from the
// server 25 rows at a time as the player scrolls to the end of what is
// shown, up to 500 rows. Made when the ranking is first opened; glides from
// then on. Whether a page is on its way is GameData's (the arena client
// asks for pages and keeps the flag).
#pragma once

#include <cstdint>

#include "game/arena/ArenaListLayer.h"

class RankDetailLayer : public ArenaListLayer
{
public:
    static RankDetailLayer* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    bool init() override;

    // Adds a row for each entry of GameData's full ranking not shown yet;
    // every call lengthens the scroll range by two more rows.
    void appendRankRows();
    // The end of a drag in the ranking: the list glides, and near the end
    // of what is shown the next page is asked for.
    void touchEnded();
    // A page was asked for and has not come (or the list ended).
    bool pagePending() const;

    // The row's place in the layer.
    static ember::Vec2 rowPosition(int index, const ember::Size& visibleSize);

    std::int32_t rowsDrawn = 0;
    std::int32_t extraRows = 0;

protected:
    explicit RankDetailLayer(BoardArt::Mode artMode) : ArenaListLayer(Axis::Vertical, artMode) {}

    // No higher than where the last row stands on the window's bottom edge.
    float farRest() const override;

private:
    void addRow(int index, const ArenaRankEntry& entry);

    // The lower edge of the last row, in the layer.
    float _lastRowBottom = 0.0f;
};
