// What lies over the battle on a headless GL view: the wave banner, whose
// lines cross the whole screen over a backdrop that spans every window's
// width; the arena's names dropping in along the top; and the pause, which
// dims the whole window and is lifted by the pause button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BattleWindowTestSupport.h"
#include "game/NodeLayoutSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/model/ArenaRecords.h"
#include "game/ui/BattleText.h"
#include "game/ui/OptionLayer.h"

namespace {

using battlewindow::BattleWindowTest;
using battlewindow::kBattleColour;
using battlewindow::kPanelColour;
using battlewindow::worldBox;
using ember::Size;
using ember::Vec2;

// The banner's lines: the screen's labels at its lines' z-order.
std::vector<ember::Node*> bannerLinesOf(const BattleScene* screen)
{
    std::vector<ember::Node*> lines;
    for (ember::Node* child : screen->getChildren()) {
        if (child->getLocalZOrder() == 102 && !labelText(child).empty()) lines.push_back(child);
    }
    return lines;
}

class WaveBannerTest : public BattleWindowTest, public testing::WithParamInterface<Size>
{
};

TEST_P(WaveBannerTest, LinesCrossTheScreenOverABackdropAsWideAsTheWindow)
{
    const Size design = GetParam();
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    const float offset = game()->labelOffsetY;
    const Vec2 centre(design.width / 2, design.height / 2 + 100);

    // The backdrop: over the board and the head-up display, 12 times as wide
    // as its picture, hidden until the banner shows it.
    ember::Sprite* backdrop = screen->noticeBg;
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getParent(), screen);
    EXPECT_EQ(backdrop->getLocalZOrder(), 100);
    EXPECT_EQ(backdrop->getPosition(), centre);
    EXPECT_EQ(backdrop->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(backdrop->getScaleX(), 12.0f);
    EXPECT_FLOAT_EQ(backdrop->getScaleY(), 1.0f);
    const ember::Rect spans = worldBox(backdrop);
    EXPECT_LE(spans.getMinX(), 0.0f) << "our picture reaches the window's left edge";
    EXPECT_GE(spans.getMaxX(), design.width) << "and its right edge";

    // The title enters from the right, the stage from the left, unscaled.
    std::vector<ember::Node*> lines = bannerLinesOf(screen);
    ASSERT_EQ(lines.size(), 2u);
    ember::Node* title = lines[0];
    ember::Node* stage = lines[1];
    EXPECT_EQ(labelText(title), "Wave 9 Start");
    EXPECT_EQ(labelText(stage), "Greenmarch 1 - 1");
    EXPECT_EQ(title->getPosition(), centre + Vec2(1000, 4 + offset));
    EXPECT_EQ(stage->getPosition(), centre + Vec2(-1000, offset - 30));
    for (const ember::Node* line : lines) {
        EXPECT_EQ(line->getParent(), screen);
        EXPECT_FLOAT_EQ(line->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(line->getScaleY(), 1.0f);
    }

    // 0.5 s waiting, 0.2 s coming in: both stand over the shown backdrop.
    frames(46);
    EXPECT_EQ(title->getPosition(), centre + Vec2(0, 4 + offset));
    EXPECT_EQ(stage->getPosition(), centre + Vec2(0, offset - 30));
    EXPECT_EQ(backdrop->getOpacity(), 240);

    // Then each leaves to the other side, 700 beyond the centre, and goes.
    title->retain();
    stage->retain();
    Vec2 titleLast;
    Vec2 stageLast;
    for (int frame = 0; frame < 60 && title->getParent(); ++frame) {
        titleLast = title->getPosition();
        stageLast = stage->getPosition();
        frames(1);
    }
    EXPECT_EQ(title->getParent(), nullptr) << "the lines remove themselves";
    EXPECT_EQ(stage->getParent(), nullptr);
    EXPECT_EQ(title->getPosition(), centre + Vec2(-700, 4 + offset));
    EXPECT_EQ(stage->getPosition(), centre + Vec2(700, offset - 30));
    EXPECT_LT(titleLast.x, centre.x - 600) << "seen on their way out";
    EXPECT_GT(stageLast.x, centre.x + 600);
    title->release();
    stage->release();
    EXPECT_EQ(backdrop->getOpacity(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, WaveBannerTest,
                         testing::Values(Size(960, 640), Size(1136, 640), Size(1024, 768), Size(853, 640),
                                         Size(1517, 640)));

// The arena match's names: one line that drops in from above the window to
// hang 14 below its top, 240 in from its right edge.
class VersusLineTest : public BattleWindowTest, public testing::WithParamInterface<Size>
{
};

TEST_P(VersusLineTest, TheMatchsNamesDropInOnOneLine)
{
    const Size design = GetParam();
    user->nickname = "Traveller";
    auto opponent = std::make_shared<ArenaPlayerInfo>();
    opponent->nickname = "SwiftOtter1736";
    opponent->units = {battletest::record(1, 20001, 5)};
    game()->isArenaBattle = true;
    game()->arenaMatchMode = kArenaRankingMatch;
    game()->arenaOpponent = opponent;
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    ember::Node* names = screen->getChildByName("battle.versus");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->getParent(), screen);
    EXPECT_EQ(names->getLocalZOrder(), 5);
    EXPECT_EQ(labelText(names), "Traveller vs SwiftOtter1736");
    EXPECT_EQ(names->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(names->getPosition(), Vec2(design.width - 240, design.height + 300));
    EXPECT_TRUE(names->getChildren().empty()) << "no plate of its own";
    nodelayout::expectTextStyle("the names", names, 18, 2, true, 3);
    frames(30);
    EXPECT_GT(names->getPosition().y, design.height - 14) << "still on its way after half a second";
    frames(32);
    EXPECT_EQ(names->getPosition(), Vec2(design.width - 240, design.height - 14));
    game()->arenaOpponent.reset();
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, VersusLineTest,
                         testing::Values(Size(960, 640), Size(1024, 768), Size(1517, 640)));

// The pause dims the whole window, whatever its shape, under the word for
// the pause at its centre; it takes no tap itself: the screen's buttons
// stay where they were, and the pause button lifts it again.
class PauseOverlayTest : public BattleWindowTest, public testing::WithParamInterface<Size>
{
};

TEST_P(PauseOverlayTest, DimsTheWholeWindowUnderItsWordAndThePauseButtonLiftsIt)
{
    const Size design = GetParam();
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    frames(50);
    auto* panel = dynamic_cast<OptionLayer*>(screen->optionLayer);
    ASSERT_NE(panel, nullptr);
    const Vec2 speedButton = screen->speedToggle->convertToWorldSpace(
        Vec2(screen->speedToggle->getContentSize().width / 2, screen->speedToggle->getContentSize().height / 2));
    const std::vector<Vec2> corners = {Vec2(4, 4), Vec2(design.width - 4, 4), Vec2(4, design.height - 4),
                                       Vec2(design.width - 4, design.height - 4)};
    ASSERT_TRUE(sameColour(colourAt(speedButton), kBattleColour)) << "the speed button shows";
    for (const Vec2& corner : corners) ASSERT_FALSE(sameColour(colourAt(corner), kPanelColour));

    ASSERT_TRUE(tapListed("battle.pause"));
    frames(1);
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(panel->isPaused());
    EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 1u) << "the button shows play";
    EXPECT_EQ(panel->pauseBackdrop()->getOpacity(), 255);
    EXPECT_EQ(panel->pauseLabel()->getOpacity(), 255);
    EXPECT_EQ(labelText(panel->pauseLabel()), "Paused");
    const ember::Node* word = panel->pauseLabel();
    const Vec2 wordAt = word->getParent()->convertToWorldSpace(word->getPosition());
    EXPECT_FLOAT_EQ(wordAt.x, design.width / 2) << "the word stands at the window's centre";
    EXPECT_FLOAT_EQ(wordAt.y, design.height / 2 + game()->labelOffsetY);
    // The dimming picture, at its own size, lies over everything, the
    // buttons too, to every corner.
    EXPECT_FLOAT_EQ(panel->pauseBackdrop()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(panel->pauseBackdrop()->getScaleY(), 1.0f);
    EXPECT_TRUE(sameColour(colourAt(speedButton), kPanelColour)) << "the dim covers the buttons";
    for (const Vec2& corner : corners) {
        EXPECT_TRUE(sameColour(colourAt(corner), kPanelColour)) << corner.x << ", " << corner.y;
    }
    // Nothing of the pause takes a tap: the screen's buttons answer as
    // before; the settings panel stays shut while paused.
    for (const char* name : {"battle.pause", "battle.speed", "battle.settings"}) EXPECT_TRUE(listed(name)) << name;
    ASSERT_TRUE(tapListed("battle.settings"));
    EXPECT_FALSE(panel->isShown());

    ASSERT_TRUE(tapListed("battle.pause"));
    frames(1);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(panel->isPaused());
    EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 0u);
    EXPECT_EQ(panel->pauseBackdrop()->getOpacity(), 0);
    EXPECT_EQ(panel->pauseLabel()->getOpacity(), 0);
    EXPECT_TRUE(sameColour(colourAt(speedButton), kBattleColour)) << "the screen shows again";
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, PauseOverlayTest,
                         testing::Values(Size(960, 640), Size(1024, 768), Size(1517, 640)));

} // namespace
