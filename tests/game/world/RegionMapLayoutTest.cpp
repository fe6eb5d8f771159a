// The region map over the world map with the content pack, at each window
// size the game lays its screens out for: the panel and everything on it
// lie inside the window and under the gold's bar.
#include <gtest/gtest.h>

#include <string>

#include "ember/2d/Sprite.h"
#include "ember/math/AffineTransform.h"
#include "game/shell/ShellTestSupport.h"
#include "game/ui/GoldDisplay.h"
#include "game/world/StateMapLayer.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapScene.h"

namespace {

using ember::Rect;
using ember::Vec2;

// The node's box in design points, as drawn.
Rect shownBox(const ember::Node* node)
{
    return ember::RectApplyTransform(Rect(Vec2::ZERO, node->getContentSize()), node->getNodeToWorldTransform());
}

class RegionMapLayoutTest : public shelltest::WindowSizeTest
{
};

TEST_P(RegionMapLayoutTest, ThePanelLiesUnderTheGold)
{
    UserData::getInstance()->completeTutorial();
    start(ScreenId::WorldMap);
    runFor(3.0);
    WorldMapScene* world = runningLayer<WorldMapScene>();
    ASSERT_NE(world, nullptr);
    const ember::Node* region = findShownNode(director->getRunningScene(), "worldmap.region.1");
    ASSERT_NE(region, nullptr);
    const Rect button = shownBox(region);
    ember::test::Finger(view).tap(button.origin + Vec2(button.size.width / 2, button.size.height / 2));
    runFor(1.0);
    StateMapLayer* map = world->currentStateMap;
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->panel, nullptr);

    const Rect gold = shownBox(world->goldDisplay->bar());
    const Rect panel = shownBox(map->panel);
    EXPECT_LE(panel.getMaxY(), gold.getMinY()) << "the panel's top " << panel.getMaxY();
    EXPECT_GE(panel.getMinY(), 0.0f);
    EXPECT_GE(panel.getMinX(), 0.0f);
    EXPECT_LE(panel.getMaxX(), design.width);
    // What stands on the panel stays on it: the close button and the stages.
    for (const std::string name : {"worldmap.stagemap.close", "worldmap.stage.1", "worldmap.stage.5"}) {
        const ember::Node* part = findShownNode(director->getRunningScene(), name);
        ASSERT_NE(part, nullptr) << name;
        const Rect box = shownBox(part);
        EXPECT_TRUE(panel.containsPoint(box.origin) &&
                    panel.containsPoint(box.origin + Vec2(box.size.width, box.size.height)))
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, RegionMapLayoutTest, ::testing::ValuesIn(shelltest::kPlayedWindowSizes),
                         shelltest::windowSizeName);

} // namespace
