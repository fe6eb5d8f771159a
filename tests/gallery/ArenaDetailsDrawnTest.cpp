// Another player's details drawn with the build's art, for a unit whose
// macro slots hold empty halves, which the gallery's own opponents may not
// have: every word of the page reads (4.5:1 or more against what is drawn
// under it, "None" in its dark grey included), and no frame's border runs
// under a word at the places the layout gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DrawnScreenTest.h"
#include "GalleryShot.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/text/Label.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"
#include "game/model/MacroNames.h"

namespace {

// A panel's two border lines lie within this many points of its edges.
constexpr float kPanelBorder = 8.0f;

ember::Rect worldBox(const ember::Node* node)
{
    const ember::Vec2 corner = node->convertToWorldSpace(ember::Vec2::ZERO);
    const ember::Size size = node->getContentSize();
    const ember::Vec2 far = node->convertToWorldSpace(ember::Vec2(size.width, size.height));
    return {corner.x, corner.y, far.x - corner.x, far.y - corner.y};
}

UnitRecord unitWithEmptyHalves()
{
    UnitRecord unit;
    unit.classId = 1;
    unit.unitId = 10001;
    unit.level = 26;
    unit.classLevels[0] = 26;
    unit.memoryOnly[0] = 1;
    unit.memoryOnly[1] = 2;
    unit.name = "Aldric";
    // Slot 1 lacks its condition, slot 2 its action, slots 4 and 5 both.
    unit.conditions = {0, 1101, 1101, 0, 0};
    unit.actions = {2001, 0, 2001, 0, 0};
    return unit;
}

// The narrowest window of the design's own places, and the widest.
class ArenaDetailsDrawnTest : public DrawnScreenTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
protected:
    std::pair<int, int> viewSize() const override { return GetParam(); }
};

TEST_P(ArenaDetailsDrawnTest, EveryWordReadsAndNoBorderRunsUnderOne)
{
    // The sheets the arena screen loads under the details.
    GameData* game = GameData::getInstance();
    for (const std::string& sheet : {std::string("ui/buttonList.plist"), game->captionSheet()})
        ember::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    auto player = std::make_shared<ArenaPlayerInfo>();
    player->nickname = "RedHeron";
    player->ranking = 1;
    player->win = 12;
    player->defeat = 3;
    player->point = 1991;
    player->comment = "Ready for any challenge!";
    player->nation = "kr";
    player->units = {unitWithEmptyHalves()};
    game->arenaOpponent = player;

    RankerInfoLayer* details = RankerInfoLayer::create();
    ASSERT_NE(details, nullptr);
    details->nickname = player->nickname;
    ember::Scene* scene = ember::Scene::create();
    scene->addChild(details);
    ASSERT_TRUE(view->show(scene));
    details->showPlayerInfo();
    ASSERT_TRUE(details->hasPlayer());
    view->seconds(0.5f);

    const ScreenShot shot = shootScreen(*view, false);
    const std::string none = getMacroName(0);
    int emptyHalves = 0;
    for (const SurveyedLabel& label : shot.survey.labels) {
        EXPECT_GE(labelContrast(shot, label), kMinTextContrast) << label.subject;
        EXPECT_LE(shadeUnder(shot, label), kMostShadeUnderWords) << label.subject << " at " << describe(label.textBox);
        const ember::Node* node = label.node;
        const bool macroHalf =
            std::count(details->conditionLabels.begin(), details->conditionLabels.end(), node) +
                std::count(details->actionLabels.begin(), details->actionLabels.end(), node) >
            0;
        emptyHalves += macroHalf && label.text == none;
    }
    EXPECT_EQ(emptyHalves, 6) << "each empty half surveyed";

    // The figures' captions lie within the unit panel's borders.
    const ember::Node* panel = details->levelLabel->getParent();
    const ember::Rect panelBox = worldBox(panel);
    std::vector<const ember::Node*> inside;
    for (const ember::Node* child : panel->getChildren())
        if (dynamic_cast<const ember::Sprite*>(child) && child != details->faceSprite &&
            child->getName() != "arena.classbar")
            inside.push_back(child);
    EXPECT_EQ(inside.size(), 8u) << "the eight figures' captions";
    for (const ember::Node* node : inside) {
        ASSERT_NE(node, nullptr);
        const ember::Rect box = worldBox(node);
        EXPECT_GE(box.getMinX(), panelBox.getMinX() + kPanelBorder) << node->getName();
        EXPECT_LE(box.getMaxX(), panelBox.getMaxX() - kPanelBorder) << node->getName();
        EXPECT_GE(box.getMinY(), panelBox.getMinY() + kPanelBorder) << node->getName();
    }
    std::vector<Finding> findings;
    checkLabelPlacement(shot, findings);
    checkLabelOverlap(shot, findings);
    for (const Finding& finding : findings) ADD_FAILURE() << finding.check << " " << finding.subject << ": " << finding.detail;
}

INSTANTIATE_TEST_SUITE_P(Windows, ArenaDetailsDrawnTest,
                         ::testing::Values(std::pair{960, 640}, std::pair{3440, 1440}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
