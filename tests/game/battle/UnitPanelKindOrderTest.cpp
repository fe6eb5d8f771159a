// The unit panel's detailed entries draw their parts kind by kind (all bars,
// then all hit-point bars, names, figures, switches) so that consecutive
// draws batch. That shows the same pixels as drawing entry by entry only
// while no part of one entry lies over a part of another: then the order
// between entries decides nothing, and within an entry the kinds keep their
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BattleWindowTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/text/Label.h"

namespace {

using battlewindow::BattleWindowTest;
using battlewindow::worldBox;
using ember::Rect;

// The boxes of every shown picture and text under `node`, itself included
// (a menu spans the window but draws nothing of its own).
void collectBoxes(const ember::Node* node, std::vector<Rect>& boxes)
{
    if (!node->isVisible()) return;
    const ember::Size size = node->getContentSize();
    const bool draws = dynamic_cast<const ember::Sprite*>(node) || dynamic_cast<const ember::Label*>(node);
    if (draws && size.width > 0 && size.height > 0) boxes.push_back(worldBox(node));
    for (const ember::Node* child : node->getChildren()) collectBoxes(child, boxes);
}

// Overlap with an area, not a shared edge.
bool cover(const Rect& a, const Rect& b)
{
    const float width = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float height = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return width > 0.5f && height > 0.5f;
}

class UnitPanelKindOrderTest : public BattleWindowTest
{
};

TEST_F(UnitPanelKindOrderTest, NoPartOfOneEntryLiesOverAnotherSoDrawingKindByKindChangesNoPixel)
{
    constexpr int kParty = 12;
    fieldParty(kParty);
    BattleScene* screen = openBattle(960, 640);
    ASSERT_NE(screen, nullptr);
    // After every entry has slid in.
    frames(60);

    // The boxes of each entry, gathered over the kinds.
    std::vector<std::vector<Rect>> entries(kParty);
    for (int kind = 0; kind < BattleScene::kDetailPartCount; ++kind) {
        const auto& rows = screen->detailParts[kind]->getChildren();
        ASSERT_EQ(rows.size(), std::size_t(kParty)) << "kind " << kind;
        for (int n = 0; n < kParty; ++n) collectBoxes(rows.at(n), entries[n]);
    }
    for (int n = 0; n < kParty; ++n) {
        ASSERT_FALSE(entries[n].empty()) << "entry " << n << " shows nothing";
        for (int m = n + 1; m < kParty; ++m) {
            for (const Rect& a : entries[n]) {
                for (const Rect& b : entries[m]) {
                    EXPECT_FALSE(cover(a, b)) << "entries " << n << " and " << m << ": (" << a.origin.x << ", "
                                              << a.origin.y << ", " << a.size.width << " x " << a.size.height
                                              << ") over (" << b.origin.x << ", " << b.origin.y << ", "
                                              << b.size.width << " x " << b.size.height << ")";
                }
            }
        }
    }
}

} // namespace
