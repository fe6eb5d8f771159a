// The gold display that the world map, the dungeon gate and the arena
// screen share: the war-funds bar at the top right with the player's gold,
// which every frame counts toward the gold the save slot holds, in big
// steps while far from it.
#pragma once

#include "ember/2d/Layer.h"

class BoardArt;

// The shown value after one frame: it moves toward `gold` by the largest of
// 10,000,000, 1,000,000, 100,000, 10,000, 1,000, 100 and 14 that the
// difference exceeds, and becomes `gold` once the difference is 14 or less.
double stepShownGold(double shown, double gold);

class GoldDisplay : public ember::Layer
{
public:
    // A display whose coordinates are the screen's, wherever the host puts
    // its centre: add it at the screen centre. It shows the slot's gold at
    // once.
    static GoldDisplay* create(BoardArt& art);

    void update(float dt) override;

    double getShownGold() const { return _shown; }
    // The label of the gold ("%.0f").
    ember::Node* getGoldLabel() const { return _label; }

protected:
    GoldDisplay() = default;

private:
    bool initWithArt(BoardArt& art);
    void showValue(double value);

    ember::Node* _label = nullptr;
    double _shown = 0;
};
