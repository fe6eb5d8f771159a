// The arena's match history: the player's last (at most 20) ranking matches
// as record boxes side by side in a horizontal strip, each with the other
// player's ranking, flag and nickname, the server's text, a win or lose
// mark, the other player's formation and a detail button. Made when the
// history is first opened; glides from then on.
#pragma once

#include <vector>

#include "game/arena/ArenaListLayer.h"

class HistoryMatchLayer : public ArenaListLayer
{
public:
    static HistoryMatchLayer* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    bool init() override;

    // Draws GameData's history in place of the boxes drawn before.
    void showHistory();

    std::vector<ember::Node*> boxes;

protected:
    explicit HistoryMatchLayer(BoardArt::Mode artMode) : ArenaListLayer(Axis::Horizontal, artMode) {}

private:
    ember::Node* makeBox(int index, const ArenaRankEntry& entry);
};
