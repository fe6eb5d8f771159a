// The region map over the world map with the content pack, at each window
// size the game lays its screens out for: the panel drops to the screen's
// middle over a darkened backdrop, and its name, close button, picture and
// stage buttons (with their labels and the engage marks) stand where the
// region map is laid out.
#include <gtest/gtest.h>

#include <string>

#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "game/model/CampaignTables.h"
#include "game/NodeLayoutSupport.h"
#include "game/model/GameData.h"
#include "game/shell/ShellTestSupport.h"
#include "game/ui/BattleText.h"
#include "game/world/RegionMapTables.h"
#include "game/world/StateMapLayer.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapLayer.h"
#include "game/world/WorldMapScene.h"

namespace {

using ember::Vec2;

// The panel's child showing the frame, or null.
ember::Node* showing(ember::Node* parent, const std::string& frameName)
{
    ember::SpriteFrame* frame = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    for (ember::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<ember::Sprite*>(child);
        if (sprite && frame && sprite->isFrameDisplayed(frame)) return sprite;
    }
    return nullptr;
}

// The panel's label of the text, or null.
ember::Node* labelled(ember::Node* parent, const std::string& text)
{
    for (ember::Node* child : parent->getChildren()) {
        if (labelText(child) == text) return child;
    }
    return nullptr;
}

class RegionMapLayoutTest : public shelltest::WindowSizeTest
{
};

TEST_P(RegionMapLayoutTest, ThePanelAndItsStagesStandAsLaidOut)
{
    UserData::getInstance()->completeTutorial();
    start(ScreenId::WorldMap);
    runFor(3.0);
    WorldMapScene* world = runningLayer<WorldMapScene>();
    ASSERT_NE(world, nullptr);
    const ember::Node* region = findShownNode(director->getRunningScene(), "worldmap.region.1");
    ASSERT_NE(region, nullptr);
    world->worldMap->selectStateCallBack(const_cast<ember::Node*>(region));
    StateMapLayer* map = world->currentStateMap;
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->panel, nullptr);
    const float w = design.width;
    const float h = design.height;
    // It drops in from above.
    EXPECT_EQ(map->panel->getPosition(), Vec2(w / 2, 2 * h));
    EXPECT_EQ(map->getLocalZOrder(), 100);
    runFor(1.0);

    const float offset = GameData::getInstance()->labelOffsetY;
    const ember::Node* close = findShownNode(map, "worldmap.stagemap.close");
    ASSERT_NE(close, nullptr);
    auto* closeMenu = const_cast<ember::Node*>(close->getParent());
    const ember::Size panelSize = map->panel->getContentSize();
    struct Placed
    {
        std::string what;
        ember::Node* node;
        Vec2 anchor, position;
        int z;
    };
    std::vector<Placed> placed = {
        {"panel", map->panel, Vec2(0.5f, 0.5f), Vec2(w / 2, h / 2), 2},
        {"backdrop", map->backdrop ? map->backdrop->getParent() : nullptr, Vec2(0.5f, 0.5f), Vec2(w / 2, h / 2), 1},
        {"name bar", showing(map->panel, "stageNameBar.png"), Vec2(0, 1), Vec2(8, 630), 10},
        {"name", labelled(map->panel, getStateName(1)), Vec2(0, 1), Vec2(104, 604 + 2 * offset), 11},
        {"close", closeMenu, Vec2(0.5f, 0.5f),
         Vec2(728, 595), 11},
        {"picture", showing(map->panel, "map_01.png"), Vec2(0.5f, 0.5f),
         Vec2(panelSize.width / 2, panelSize.height / 2 - 40), 2},
    };
    const std::vector<Vec2> stages = getStagePositions(1);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const int stage = static_cast<int>(i) + 1;
        const Vec2 p = stages[i] + Vec2(0, -40);
        placed.push_back({"stage " + std::to_string(stage), map->getStageButton(stage)->getParent(), Vec2(0.5f, 0.5f),
                          p, 2});
        placed.push_back({"stage label " + std::to_string(stage), labelled(map->panel, "1 - " + std::to_string(stage)),
                          Vec2(0.5f, 0.5f), Vec2(p.x, p.y - 36 + offset), 3});
    }
    // A new game's first stage is the one to engage.
    const Vec2 first = stages[0] + Vec2(0, -40);
    placed.push_back({"engage", showing(map->panel, "engageSpr.png"), Vec2(0.5f, 0.5f), first + Vec2(2, 4), 3});
    placed.push_back({"cursor", showing(map->panel, "selectCursor.png"), Vec2(0.5f, 0.5f), first + Vec2(0, 50), 4});
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.what);
        ASSERT_NE(p.node, nullptr);
        EXPECT_EQ(p.node->getAnchorPoint(), p.anchor);
        if (p.what != "cursor") {
            EXPECT_EQ(p.node->getPosition(), p.position);
        } else {
            // It bobs 10 points up and back.
            EXPECT_NEAR(p.node->getPositionX(), p.position.x, 0.01f);
            EXPECT_GE(p.node->getPositionY(), p.position.y - 0.01f);
            EXPECT_LE(p.node->getPositionY(), p.position.y + 10.01f);
        }
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    }
    EXPECT_EQ(map->backdrop->getOpacity(), 180);
    // Ten by eight of its 128-point picture but at 21:9, where only a
    // stretch covers the window.
    nodelayout::expectShadeCoversAtTenByEight("backdrop", map->backdrop, design);
    EXPECT_EQ(map->backdrop->getScaleX() == 10.0f, design.width <= 1280.0f);
    EXPECT_TRUE(map->getStageButton(1)->isEnabled());
    for (std::size_t stage = 2; stage <= stages.size(); ++stage) {
        EXPECT_FALSE(map->getStageButton(static_cast<int>(stage))->isEnabled()) << stage;
    }
}

// The played windows, the 853-point design of 5:4 and the 1,517-point one
// of 21:9.
const ember::Size kRegionMapWindows[] = {{960, 640},  {1136, 640},  {1024, 768}, {1280, 800},
                                         {1280, 1024}, {1920, 1080}, {2560, 1080}};

INSTANTIATE_TEST_SUITE_P(WindowSizes, RegionMapLayoutTest, ::testing::ValuesIn(kRegionMapWindows),
                         shelltest::windowSizeName);

} // namespace
