/*
 * Works out which copies of the map picture and of the field picture fill the plan's reach around
 * the three map pieces. layGround walks the chain outward both ways, then goes over the field as a
 * grid of cells. Each candidate goes through copyShowing, which has partsOutside cut away what is
 * already covered and turns the rest into the picture's own points. One list of covers runs
 * through it all and grows with the chain, so the chain has to be laid before the field.
 */
#include "game/battle/board/GroundLayout.h"

#include <algorithm>
#include <cmath>

namespace {

ember::Rect intersect(const ember::Rect& a, const ember::Rect& b)
{
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that only touch, or miss each other, give a zero size and never a negative one,
    // which isEmpty then catches.
    if (x1 <= x0 || y1 <= y0) return ember::Rect(x0, y0, 0, 0);
    return ember::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool isEmpty(const ember::Rect& r)
{
    return r.size.width <= 0 || r.size.height <= 0;
}

// The parts of the copy at `origin` of a picture `bounds` (in the
// picture's points) that `area` keeps and nothing of `covers` hides, each
// a pixel wider, as far as the picture reaches.
GroundCopy copyShowing(const ember::Vec2& origin, const ember::Rect& bounds, const ember::Rect& area,
                       const std::vector<ember::Rect>& covers)
{
    GroundCopy copy{origin, {}};
    for (const ember::Rect& part : partsOutside(area, covers)) {
        // Board points become picture points by taking off the origin: a part at x 100, 50 wide,
        // in a copy at 90 becomes x 9, 52 wide. The clip to the bounds below keeps the widened
        // part inside the picture.
        const ember::Rect wider(part.origin.x - origin.x - 1, part.origin.y - origin.y - 1, part.size.width + 2,
                                part.size.height + 2);
        const ember::Rect shown = intersect(wider, bounds);
        if (!isEmpty(shown)) copy.parts.push_back(shown);
    }
    return copy;
}

} // namespace

std::vector<ember::Rect> partsOutside(const ember::Rect& area, const std::vector<ember::Rect>& covers)
{
    std::vector<ember::Rect> parts;
    if (!isEmpty(area)) parts.push_back(area);
    for (const ember::Rect& cover : covers) {
        std::vector<ember::Rect> left;
        for (const ember::Rect& part : parts) {
            // Each cover is cut from what the covers before it left. The pieces of one cut do not
            // overlap, so the list stays disjoint.
            const ember::Rect hidden = intersect(part, cover);
            if (isEmpty(hidden)) {
                left.push_back(part);
                continue;
            }
            // Below, above, then left and right of the hidden part.
            const float x0 = part.getMinX(), x1 = part.getMaxX(), y0 = part.getMinY(), y1 = part.getMaxY();
            // A 10 by 10 part with a 2 by 2 hole at (4, 4) gives 10 by 4 below and above, and 4 by
            // 2 at the left and right: 96 points of area, the 100 less the hole's 4.
            const ember::Rect pieces[] = {
                {x0, y0, x1 - x0, hidden.getMinY() - y0},
                {x0, hidden.getMaxY(), x1 - x0, y1 - hidden.getMaxY()},
                {x0, hidden.getMinY(), hidden.getMinX() - x0, hidden.size.height},
                {hidden.getMaxX(), hidden.getMinY(), x1 - hidden.getMaxX(), hidden.size.height},
            };
            for (const ember::Rect& piece : pieces)
                if (!isEmpty(piece)) left.push_back(piece);
        }
        parts = std::move(left);
    }
    return parts;
}

GroundLayout layGround(const GroundPlan& plan)
{
    GroundLayout layout;
    auto pieceAt = [&](int i) {
        return ember::Rect(plan.firstPiece.x + plan.step.x * i, plan.firstPiece.y + plan.step.y * i,
                           plan.picture.width, plan.picture.height);
    };
    std::vector<ember::Rect> covers = {pieceAt(-1), pieceAt(0), pieceAt(1)};
    // The step must be positive: it divides the reach below, and it is what carries the chain out
    // of the reach so that its loop ends.
    if (plan.step.x <= 0 || plan.step.y <= 0 || isEmpty(plan.reach)) return layout;

    // The chain both ways, as long as it meets what the camera can show.
    const ember::Rect bounds(0, 0, plan.picture.width, plan.picture.height);
    for (const int direction : {1, -1}) {
        for (int i = 2 * direction;; i += direction) {
            const ember::Rect piece = pieceAt(i);
            const ember::Rect shown = intersect(piece, plan.reach);
            if (isEmpty(shown)) break;
            GroundCopy copy = copyShowing(piece.origin, bounds, shown, covers);
            if (!copy.parts.empty()) layout.chain.push_back(std::move(copy));
            // Added whole even when none of it showed, so that later copies and the field keep out
            // from under it.
            covers.push_back(piece);
        }
    }

    // The field, cell by cell, aligned with piece 0's picture (whose field
    // repeats by the step both ways).
    const float margin = plan.fieldMargin;
    const ember::Rect fieldBounds(0, 0, plan.step.x + 2 * margin, plan.step.y + 2 * margin);
    // Floor and ceiling take in the cells cut by the reach's edges. With a step of 100 from 0, a
    // reach from -250 to 730 gives columns -3 up to, but not including, 8.
    const int firstColumn = static_cast<int>(std::floor((plan.reach.getMinX() - plan.firstPiece.x) / plan.step.x));
    const int lastColumn = static_cast<int>(std::ceil((plan.reach.getMaxX() - plan.firstPiece.x) / plan.step.x));
    const int firstRow = static_cast<int>(std::floor((plan.reach.getMinY() - plan.firstPiece.y) / plan.step.y));
    const int lastRow = static_cast<int>(std::ceil((plan.reach.getMaxY() - plan.firstPiece.y) / plan.step.y));
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = firstColumn; column < lastColumn; ++column) {
            const ember::Rect cell(plan.firstPiece.x + plan.step.x * column, plan.firstPiece.y + plan.step.y * row,
                                   plan.step.x, plan.step.y);
            const ember::Rect shown = intersect(cell, plan.reach);
            if (isEmpty(shown)) continue;
            // The picture starts a margin below and left of its cell, so its repeat falls exactly
            // on the cell and the extra pixel comes out of the margin. Cells do not overlap, so
            // they need not join the covers.
            GroundCopy copy =
                copyShowing(cell.origin - ember::Vec2(margin, margin), fieldBounds, shown, covers);
            if (!copy.parts.empty()) layout.field.push_back(std::move(copy));
        }
    }
    return layout;
}
