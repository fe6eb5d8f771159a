// The gold display that the world map, the dungeon gate and the arena show
// in their top right corner: the bar "warfundsBar.png" and the player's
// gold, which counts toward the save slot's gold a step every frame, so
// that a payment or a reward runs down or up visibly.
#pragma once

#include "ember/2d/Node.h"

class BoardArt;

// The shown amount one frame later: it moves toward the gold by the first
// of 10,000,000, 1,000,000, 100,000, 10,000, 1,000, 100 and 14 that is
// smaller than the difference, and becomes the gold once the difference is
// 14 or less.
double stepShownGold(double shown, double gold);

class GoldDisplay : public ember::Node
{
public:
    // Placed at the host's origin; the bar and the number sit in the top
    // right corner of a screen of the visible size. It starts at the gold.
    static GoldDisplay* create(BoardArt& art);

    bool initWithArt(BoardArt& art);
    void update(float dt) override;

    double shownGold() const { return _shown; }
    ember::Node* amountLabel() const { return _label; }
    // The bar the amount stands on: what a screen lays out below.
    ember::Node* bar() const { return _bar; }

private:
    void showAmount();

    double _shown = 0;
    ember::Node* _bar = nullptr;
    ember::Node* _label = nullptr;
};
