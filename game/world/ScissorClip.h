// What a node draws, cut to a rectangle by the scissor box: two render
// commands queued around the node's visit narrow the box to the rectangle
// and put it back. For the world map's layers, whose top and bottom lie
// under the screen's opaque bars: what the bars hide is not drawn at all.
#pragma once

#include "ember/math/Geometry.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/ScissorStateManager.h"

namespace ember {
class Node;
class Renderer;
}

class ScissorClip
{
public:
    // `area` in the coordinates of the clipped node's parent; an empty area
    // (as at first) clips nothing.
    void setArea(const ember::Rect& area) { _area = area; }

    // Queues the narrowing, then visits through `visitNode`, then queues
    // putting the box back; without an area only the visit.
    template <typename Visit>
    void around(ember::Renderer* renderer, const ember::Node& node, Visit visitNode)
    {
        if (!begin(renderer, node)) {
            visitNode();
            return;
        }
        visitNode();
        end(renderer, node);
    }

private:
    bool begin(ember::Renderer* renderer, const ember::Node& node);
    void end(ember::Renderer* renderer, const ember::Node& node);

    ember::Rect _area;
    ember::ScissorStateManager _scissor;
    ember::CustomCommand _before;
    ember::CustomCommand _after;
};
