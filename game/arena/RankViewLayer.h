// The arena's best list: the (at most 20) best players as tall bars stacked
// downwards, each with its place in the list, flag, nickname, points,
// comment, a small picture of the player's formation and a detail button
// that opens the player's details. Made with the arena screen, drawn when
// the best list arrives.
#pragma once

#include <vector>

#include "game/arena/ArenaListLayer.h"

class RankViewLayer : public ArenaListLayer
{
public:
    static RankViewLayer* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    bool init() override;

    // Draws GameData's best list in place of the bars drawn before, then
    // glides from here on (an empty list still springs back).
    void showBestList();

    // The top edge of bar i on a screen of this height.
    static int barTop(int index, float visibleHeight);

    // The bars drawn, by list index (null for a hidden entry's gap).
    std::vector<ember::Node*> bars;

protected:
    explicit RankViewLayer(BoardArt::Mode artMode) : ArenaListLayer(Axis::Vertical, artMode) {}

private:
    ember::Node* makeBar(int index, const ArenaRankEntry& entry);
};
