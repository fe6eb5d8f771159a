// The player's gold in the arena screen's top right corner: the bar
// "warfundsBar.png" and the amount, which counts toward the save slot's
// gold a step every frame, so that the entry refill's payment runs down
// visibly. (The world map and the dungeon gate show the same display.)
#pragma once

#include "ember/2d/Node.h"

class BoardArt;

// The shown amount one frame later: it moves toward the gold by the first
// of 10,000,000, 1,000,000, 100,000, 10,000, 1,000, 100 and 14 that is
// smaller than the difference, and becomes the gold once the difference is
// 14 or less.
double stepShownGold(double shown, double gold);

class ArenaGoldDisplay : public ember::Node
{
public:
    // At the host's origin, for a host of the visible size; it starts at
    // the gold.
    static ArenaGoldDisplay* create(BoardArt& art);

    bool initWithArt(BoardArt& art);
    void update(float dt) override;

    double shownGold() const { return _shown; }
    ember::Node* amountLabel() const { return _label; }

private:
    void showAmount();

    double _shown = 0;
    ember::Node* _label = nullptr;
};
