// Where the ground beyond the three map pieces lies. The camera can take
// the window wherever a drag reaches before its damping stops it (a window
// past its bounds on every side), and the scroll between waves takes it
// along the pieces; a window of any width sees further still. There the
// chain of map pieces goes on both ways, and the region's field (a picture
// that repeats by the pieces' step across as well as along) lies around
// it, its copies aligned with the pieces' own field. Each copy shows only
// the parts that the pieces and the copies laid before it leave bare, each
// part a pixel wider on every side, so that no row or column between two
// is left out and nothing else is drawn twice.
#pragma once

#include <vector>

#include "ember/math/Geometry.h"

struct GroundCopy
{
    // The picture's bottom left, in board points.
    ember::Vec2 origin;
    // What of it shows, in the picture's points from its bottom left.
    std::vector<ember::Rect> parts;
};

struct GroundLayout
{
    // Copies of the map picture beyond the three pieces.
    std::vector<GroundCopy> chain;
    // Copies of the field picture.
    std::vector<GroundCopy> field;
};

struct GroundPlan
{
    // Piece 0's bottom left on the board; pieces i = -1, 0, 1 lie `step`
    // times i from it.
    ember::Vec2 firstPiece;
    ember::Size picture;
    ember::Vec2 step;
    // The field picture: one repeat (step.x by step.y) with `fieldMargin`
    // points of its neighbours around it.
    float fieldMargin = 0;
    // Everything the camera can show, in board points.
    ember::Rect reach;
};

GroundLayout layGround(const GroundPlan& plan);

// The parts of `area` outside every rectangle of `covers`, as disjoint
// rectangles.
std::vector<ember::Rect> partsOutside(const ember::Rect& area, const std::vector<ember::Rect>& covers);
