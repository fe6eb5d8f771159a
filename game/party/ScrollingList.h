// A vertical list of the formation screen's detail view (the macro picker,
// the skill list): it follows the finger up and down, and after the finger
// leaves it coasts, losing 5 dt of its speed each frame, and springs back
// into [0, listHeight + its height] by 5 dt of the excess, until a step of
// 0.1 point or less.
#pragma once

#include <cstdint>

#include "ember/2d/Layer.h"

class ScrollingList : public ember::Layer
{
public:
    bool init() override;

    // The finger's step: followed as it is between 0 and the visible height,
    // by more than the step below 0, and with every 100 points dragged a
    // tick. Always true.
    bool scrollBy(const ember::Vec2& delta);
    // The finger left: the list moves on by itself.
    void startCoasting();
    // The finger's touch was cancelled: the list keeps no speed and only
    // springs back into its range.
    void stopDrag();
    // One frame of coasting (nothing at rest).
    void updateScroll(float dt);

    ember::Size visibleSize;
    // The list's position after its last move.
    ember::Vec2 scrollPosition;
    // The negated last finger step; decays while coasting.
    float scrollVelocity = 0.0f;
    // 2 while coasting, 0 at rest.
    std::int32_t scrollState = 0;
    std::int32_t listHeight = 0;
    // Points dragged since the last tick.
    float scrollDistance = 0.0f;

protected:
    // At rest at its start; updateScroll runs every frame from now on.
    void startScrolling();
};
