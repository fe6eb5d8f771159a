// The gate's hub laid out for the window: at every design size the app
// picks, each board starts below the header and ends above the bottom bar,
// the boards keep clear of one another, and the stage's name keeps clear of
// the door.
#include <gtest/gtest.h>

#include "GateTestSupport.h"
#include "ember/math/AffineTransform.h"
#include "game/app/DesignResolution.h"
#include "game/gate/DialogLayer.h"
#include "game/gate/GateModes.h"
#include "game/gate/ItemShopLayer.h"

namespace {

using gatetest::GateTest;

constexpr float kBar = 84.0f;

// The windows players have, and so the design sizes the app lays out for.
std::vector<ember::Size> designSizes()
{
    std::vector<ember::Size> sizes;
    for (const ember::Size window : {ember::Size(960, 640), ember::Size(1136, 640), ember::Size(1024, 768),
                                     ember::Size(1280, 800), ember::Size(1920, 1080)}) {
        sizes.push_back(designResolutionFor(window));
    }
    return sizes;
}

std::string sizeName(const ember::Size& size)
{
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

ember::Rect centred(const ember::Vec2& centre, float width, float height)
{
    return {centre.x - width / 2, centre.y - height / 2, width, height};
}

ember::Rect worldBox(const ember::Node* node)
{
    const ember::Size size = node->getContentSize();
    return ember::RectApplyAffineTransform(ember::Rect(0, 0, size.width, size.height),
                                           node->getNodeToWorldAffineTransform());
}

void expectInBand(const ember::Rect& box, const ember::Size& visible, const std::string& what)
{
    EXPECT_GE(box.getMinY(), kBar) << what << " reaches into the bottom bar";
    EXPECT_LE(box.getMaxY(), visible.height - kBar) << what << " starts under the header";
    EXPECT_GE(box.getMinX(), 0.0f) << what;
    EXPECT_LE(box.getMaxX(), visible.width) << what;
}

TEST(GateHubLayout, EveryPartLiesBetweenTheBarsApartFromTheOthersAtEveryWindowSize)
{
    for (const ember::Size& size : designSizes()) {
        SCOPED_TRACE(sizeName(size));
        const GateHubLayout layout(size, kBar);
        const ember::Rect gate = centred(layout.gateBoard, layout.gateBoardSize.width, layout.gateBoardSize.height);
        const ember::Rect bless = centred(layout.blessBoard, 200, kBlessBoardHeight);
        const ember::Rect toggle = centred(layout.blessToggle, 200, kBlessToggleHeight);
        std::vector<std::pair<std::string, ember::Rect>> parts = {
            {"gate board", gate}, {"bless board", bless}, {"bless toggle", toggle}, {"stage card", layout.stageCard}};
        for (int i = 0; i < 4; ++i) {
            parts.push_back({"long button " + std::to_string(i),
                             centred(layout.longButton(i), kLongButtonWidth, kLongButtonHeight)});
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            expectInBand(parts[i].second, size, parts[i].first);
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(parts[i].second.intersectsRect(parts[j].second))
                    << parts[i].first << " over " << parts[j].first;
            }
        }
        // The card holds its two columns of words; the board its name, door and strip.
        EXPECT_GE(layout.stageCard.size.height, 160.0f);
        EXPECT_GE(layout.gateBoardSize.height, 64.0f + 220.0f + 80.0f);
    }
}

class GateLayoutTest : public GateTest
{
};

TEST_F(GateLayoutTest, TheHubAsDrawnKeepsEveryBoardBelowTheHeaderAndTheNameOffTheDoor)
{
    for (const ember::Size& size : designSizes()) {
        SCOPED_TRACE(sizeName(size));
        view->setDesignResolutionSize(size.width, size.height, ember::ResolutionPolicy::SHOW_ALL);
        openGate();
        ASSERT_NE(gate, nullptr);
        const std::pair<const char*, ember::Node*> boards[] = {
            {"gate board", gate->gateBoard},         {"stage card", gate->stageCard},
            {"bless board", gate->blessBoard},       {"bless toggle", gate->blessToggleBoard},
            {"door", gate->gateButton},              {"stage name", gate->stageTitleLabel},
            {"reward list", gate->rewardLabel},      {"record", gate->recordLabel},
            {"long button", gate->longButtons[3]},
        };
        for (const auto& [what, node] : boards) {
            ASSERT_NE(node, nullptr) << what;
            expectInBand(worldBox(node), size, what);
        }
        EXPECT_FALSE(worldBox(gate->stageTitleLabel).intersectsRect(worldBox(gate->gateButton)))
            << "the stage name lies on the door";
        const ember::Rect name = worldBox(gate->stageTitleLabel);
        EXPECT_LE(name.getMaxY(), worldBox(gate->gateBoard).getMaxY() - 14.0f)
            << "the stage name is squeezed against the board's top edge";
        EXPECT_FALSE(worldBox(gate->stageCard).intersectsRect(worldBox(gate->longButtons[3])));
        const ember::Rect card = worldBox(gate->stageCard);
        for (ember::Node* words : {gate->recordLabel, gate->rewardLabel}) {
            const ember::Rect box = worldBox(words);
            const float middle = box.getMinX() + box.size.width / 2;
            EXPECT_TRUE(card.containsPoint(ember::Vec2(middle, box.getMaxY())));
            EXPECT_TRUE(card.containsPoint(ember::Vec2(middle, box.getMinY())));
        }
    }
}

} // namespace

namespace {

TEST_F(GateLayoutTest, PanelsOpenBetweenTheBarsWithTheirHeadingsAndSlotsInside)
{
    for (const ember::Size& size : designSizes()) {
        SCOPED_TRACE(sizeName(size));
        view->setDesignResolutionSize(size.width, size.height, ember::ResolutionPolicy::SHOW_ALL);
        openGate();
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(tapButton("gate.dialog"));
        settle();
        const ember::Rect board = worldBox(gate->dialog->pageBoard);
        expectInBand(board, size, "message board");
        const ember::Rect heading = worldBox(gate->dialog->titleLabel);
        EXPECT_LE(heading.getMaxY(), board.getMaxY() - 12.0f) << "the heading touches the board's top";
        EXPECT_GE(heading.getMinX(), board.getMinX() + 12.0f);
        ASSERT_TRUE(tapButton("gate.back"));
        settle();

        ASSERT_TRUE(tapButton("gate.itemshop"));
        settle();
        for (int tag = 1; tag <= 4; ++tag) {
            const std::string name = "gate.slot." + std::to_string(tag);
            EXPECT_TRUE(canTap(name)) << name;
            const ember::Rect slot = worldBox(gate->slotMenu->getChildByTag(tag));
            EXPECT_GE(slot.getMinY(), 8.0f) << name << " is cut by the window's bottom edge";
            EXPECT_LE(slot.getMaxY(), kBar) << name;
        }
        EXPECT_TRUE(gate->itemShop->hint->isVisible()) << "the band between the shelves says what to do";
    }
}

} // namespace
