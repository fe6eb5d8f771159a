// Where the battle screen puts its nodes, read from the built tree on a
// headless GL view of several window shapes: the head-up display as it
// slides in, the unit panel's entries, and the nodes of the endings (the
// notice, the "next" notice, the arena points).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BattleWindowTestSupport.h"
#include "game/NodeLayoutSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/platform/UserDefault.h"
#include "game/ui/BattleText.h"

namespace {

using battlewindow::BattleWindowTest;
using battlewindow::worldPosition;
using ember::Size;
using ember::Vec2;

// One node of a layout: its parent and z-order (a menu's items are numbered
// in the order they were given), anchor, position when the screen opens and
// once its slide is over (the same where it does not move), scale and
// opacity when the screen opens.
struct Placement
{
    // Labels the node in failure messages, and serves as the trace text while scale and opacity
    // are checked.
    std::string what;
    const ember::Node* node;
    const ember::Node* parent;
    int z;
    Vec2 anchor;
    Vec2 start;
    // Not read by expectPlacedAtStart; the tests compare it with the node's position themselves
    // once the slide's frames have run.
    Vec2 end;
    Vec2 scale{1.0f, 1.0f};
    // Without a value the opacity is not checked, as for the option panel, the board and the
    // notices of the endings; left out of an entry, it means fully opaque.
    std::optional<int> opacity = 255;
};

// Parent, z-order, anchor and opening position go through the shared expectPlaced; scale and
// opacity are compared here. It has to run before the frames that move the node, since it compares
// with the start and not the end.
void expectPlacedAtStart(const Placement& p)
{
    nodelayout::expectPlaced(p.what, p.node, p.parent, p.z, p.anchor, p.start);
    // The getters below would dereference the node, so a null one ends the check here. The
    // function returns normally, and the remaining placements of a list are still checked.
    if (!p.node) return;
    SCOPED_TRACE(p.what);
    EXPECT_FLOAT_EQ(p.node->getScaleX(), p.scale.x);
    EXPECT_FLOAT_EQ(p.node->getScaleY(), p.scale.y);
    if (p.opacity) {
        EXPECT_EQ(p.node->getOpacity(), *p.opacity);
    }
}

using nodelayout::expectTextStyle;

// The screen's child at this z-order whose kind is T (the first when
// several).
template <typename T>
T* childAt(const ember::Node* parent, int z)
{
    // Z-order alone does not single out a child: the top bar and the potion menu both stand at 1
    // on the screen. The cast to T picks between such neighbours, and a child of another kind is
    // passed over while the search goes on.
    for (ember::Node* child : parent->getChildren()) {
        if (child->getLocalZOrder() != z) continue;
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    // Null means that no child has both the z-order and the kind.
    return nullptr;
}

// The parameter is the window's design size, which each test hands to openBattle and from which it
// works out the expected positions.
class BattleLayoutTest : public BattleWindowTest, public testing::WithParamInterface<Size>
{
};

// Checks each node twice, before and after the slide. Nodes that do not move carry the same start
// and end, so the second pass also shows that they stayed in place.
TEST_P(BattleLayoutTest, TheHeadUpDisplaySlidesToItsPlaces)
{
    const Size design = GetParam();
    // Set before the screen opens. Only the first slot holds an item, yet all four potion boxes
    // are expected below, so an empty slot keeps its box.
    user->quickSlotItem = {5001, 0, 0, 0};
    user->quickSlotCount = {1, 0, 0, 0};
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    const float w = design.width;
    const float h = design.height;
    // Added to the expected height of the map name, the wave and the clock; the two counts on the
    // ether bar stand at 44 without it.
    const float o = game()->labelOffsetY;
    const Vec2 topLeft(0, 1);
    const Vec2 topRight(1, 1);
    const Vec2 middle(0.5f, 0.5f);
    const Vec2 bottomMiddle(0.5f, 0);

    const ember::Node* etherBar = screen->etherGauge->getParent();
    const ember::Node* mapBanner = screen->mapNameLabel->getParent();
    const ember::Node* buttons = screen->pauseToggle->getParent();
    // The banner's labels are placed from its width, so a banner without a size would make their
    // expected places meaningless. With a width of 300 the name would stand at x 146, the wave and
    // the clock at 268.
    const float bannerWidth = mapBanner->getContentSize().width;
    ASSERT_GT(bannerWidth, 0.0f);
    // Positions are in the parent's coordinates. In a 960 by 640 window the map banner slides from
    // x 1460 to 950 at y 632, and the three buttons from 510 to 430 at y 122, 70 and 18, 52 apart.
    // The situation bars rise by 300, from y -200 to 100.
    std::vector<Placement> placements = {
        {"top bar", childAt<ember::Sprite>(screen, 1), screen, 1, Vec2(0.5f, 1), {w / 2, h}, {w / 2, h}, {30, 1}, 120},
        {"ether bar", etherBar, screen, 4, topLeft, {-500, h - 4}, {10, h - 4}},
        {"ether glow", childAt<ember::Sprite>(screen, 5), screen, 5, topLeft, {-10, h + 20}, {-10, h + 20}, {1, 1}, 0},
        {"ether gauge", screen->etherGauge, etherBar, 3, topLeft, {53, 64}, {53, 64}},
        {"ether count", screen->etherLabel, etherBar, 3, topRight, {270, 44}, {270, 44}, {0.5f, 0.5f}},
        {"pack count", screen->packCountLabel, etherBar, 3, topLeft, {432, 44}, {432, 44}, {0.5f, 0.5f}},
        {"map banner", mapBanner, screen, 4, topRight, {w + 500, h - 8}, {w - 10, h - 8}},
        {"map name", screen->mapNameLabel, mapBanner, 2, middle, {bannerWidth / 2 - 4, 102 + o},
         {bannerWidth / 2 - 4, 102 + o}},
        {"wave", screen->waveLabel, mapBanner, 2, Vec2(1, 0.5f), {bannerWidth - 32, 52 + o}, {bannerWidth - 32, 52 + o}},
        {"clock", screen->timeLabel, mapBanner, 2, Vec2(1, 0.5f), {bannerWidth - 32, 20 + o}, {bannerWidth - 32, 20 + o}},
        // The buttons' menu stands at the window's centre.
        {"button menu", buttons, screen, 12, middle, {w / 2, h / 2}, {w / 2, h / 2}},
        {"settings", buttons->getChildByName("battle.settings"), buttons, 0, bottomMiddle, {w / 2 + 30, h / 2 - 198},
         {w / 2 - 50, h / 2 - 198}},
        {"pause", screen->pauseToggle, buttons, 1, bottomMiddle, {w / 2 + 30, h / 2 - 250}, {w / 2 - 50, h / 2 - 250}},
        {"speed", screen->speedToggle, buttons, 2, bottomMiddle, {w / 2 + 30, h / 2 - 302}, {w / 2 - 50, h / 2 - 302}},
        {"situation, blue", screen->situationBlue, screen, 3, Vec2(0, 0), {w / 2 - 174, -200}, {w / 2 - 174, 100}},
        {"situation, red", screen->situationRed, screen, 2, Vec2(0, 0), {w / 2 - 174, -200}, {w / 2 - 174, 100}},
        {"potion menu", screen->potionMenu, screen, 1, middle, {0, 0}, {0, 0}},
        {"banner backdrop", screen->noticeBg, screen, 100, middle, {w / 2, h / 2 + 100}, {w / 2, h / 2 + 100},
         {12, 1}, 0},
        {"option panel", screen->optionLayer, screen, 200, screen->optionLayer->getAnchorPoint(), {w / 2, h / 2},
         {w / 2, h / 2}, {1, 1}, std::nullopt},
        {"board", screen->board, screen, 0, screen->board->getAnchorPoint(), {-300, -200}, {-300, -200}, {1, 1},
         std::nullopt},
    };
    // The potion boxes: tag 4 the rightmost, ending 184 right of the
    // centre, each a box's width left of the next.
    const float rightEdge = std::trunc(w / 2 + 184);
    // Counts from the right: i = 0 is tag 4 and also the menu's first item, hence z-order i. At a
    // width of 960 the right edge is 664, so boxes 60 wide would end at 664, 604, 544 and 484.
    // They wait 200 below their final height.
    for (int i = 0; i < 4; ++i) {
        const ember::Node* box = screen->potionMenu->getChildByTag(4 - i);
        ASSERT_NE(box, nullptr);
        const float x = rightEdge - static_cast<float>(i) * box->getContentSize().width;
        placements.push_back({"potion box " + std::to_string(4 - i), box, screen->potionMenu, i, Vec2(1, 0),
                              {x, -200}, {x, 0}});
    }
    for (const Placement& p : placements) expectPlacedAtStart(p);
    // The cursor then follows the share of the living.
    expectPlacedAtStart({"situation cursor", screen->situationCursor, screen->situationBlue, 1, bottomMiddle,
                         {176, 0}, {176, 0}});
    EXPECT_EQ(childAt<ember::Sprite>(screen, 5)->getBlendFunc(), ember::BlendFunc::ADDITIVE) << "the glow adds";
    // The blue bar shows 176 of its width, the same figure as the cursor's x, so the cursor starts
    // at the blue part's right end. With the bar's left edge at w / 2 - 174, that is 2 right of
    // the window's centre.
    EXPECT_EQ(screen->situationBlue->getTextureRect(), ember::Rect(0, 0, 176, 12));

    for (const char* what : {"map name", "wave", "clock"}) {
        // The std::string makes this a comparison of text; two plain character pointers would be
        // compared by address.
        const ember::Node* label = what == std::string("map name") ? screen->mapNameLabel
                                   : what == std::string("wave")   ? screen->waveLabel
                                                                   : screen->timeLabel;
        expectTextStyle(what, label, 14, 2, true, 3);
        EXPECT_EQ(label->getColor(), ember::Color3B(177, 177, 177)) << what;
    }

    // Long enough for the slides to be over; the positions must then equal their ends and not
    // merely be near them.
    frames(60);
    for (const Placement& p : placements) EXPECT_EQ(p.node->getPosition(), p.end) << p.what;
}

TEST_P(BattleLayoutTest, EachUnitsEntryStandsInThePanel)
{
    const Size design = GetParam();
    // Done before the screen opens, so that a choice stored earlier cannot decide which of the two
    // info layers shows; the places below hold for the detailed one.
    ember::UserDefault::getInstance()->deleteValueForKey("showInfoToggle");
    // Five skill slots, of which 0, 1 and 4 are filled. The cooldown bars of slots 0 and 4 are
    // looked up at the end of the test.
    user->roster[0].actions = {2102, 2001, 0, 0, 2103};
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    const float h = design.height;
    const float o = game()->labelOffsetY;

    // The three layers, the compact one off screen while the detailed one
    // shows; the toggle beside the detailed bars.
    const std::vector<Placement> layers = {
        {"compact layer", screen->compactInfoLayer, screen, 2, Vec2(0, 1), {-500, 0}, {-500, 0}},
        {"detailed layer", screen->detailInfoLayer, screen, 3, Vec2(0, 1), {0, 0}, {0, 0}},
        {"face layer", screen->faceLayer, screen, 4, Vec2(0, 1), {0, 0}, {0, 0}},
        {"panel toggle", screen->unitInfoToggle, screen->unitInfoToggle->getParent(), 0, Vec2(0, 1), {-240, h - 66},
         {240, h - 66}},
    };
    for (const Placement& p : layers) expectPlacedAtStart(p);
    // The toggle's parent lies at the face layer's origin, so the toggle's own coordinates are
    // also those of the layer.
    EXPECT_EQ(screen->unitInfoToggle->getParent()->getParent(), screen->faceLayer);
    EXPECT_EQ(screen->unitInfoToggle->getParent()->getLocalZOrder(), 12);
    EXPECT_EQ(screen->unitInfoToggle->getParent()->getPosition(), Vec2(0, 0));

    frames(60);
    for (const Placement& p : layers) EXPECT_EQ(p.node->getPosition(), p.end) << p.what;
    const auto& bars = screen->detailParts[BattleScene::kBarPart]->getChildren();
    // Stops the test before the loop indexes the bars; two are expected, one for each unit on the
    // board.
    ASSERT_EQ(bars.size(), 2u);
    // The same n indexes the detailed bars, the compact bars and the board's units, so all three
    // lists must be in the same order.
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const Unit* unit = screen->board->units.at(n);
        const UnitBattleState& entry = unit->battle;
        // Each entry stands 44 below the one before: 520 and 476 in a window 640 high, 648 and 604
        // in one 768 high.
        const float y = std::trunc(h - 120) - 44.0f * static_cast<float>(n);
        const ember::Node* bar = bars.at(n);
        EXPECT_EQ(worldPosition(bar), Vec2(24, y)) << "the detailed bar";
        EXPECT_EQ(bar->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(bar->getOpacity(), 150);
        const ember::Node* compact = screen->compactInfoLayer->getChildren().at(n);
        // Read in the compact layer's own coordinates, because the layer itself is still at x
        // -500. With the anchor at the lower right, 76 is the bar's right edge.
        EXPECT_EQ(compact->getPosition(), Vec2(76, y)) << "the compact bar";
        EXPECT_EQ(compact->getAnchorPoint(), Vec2(1, 0));
        EXPECT_EQ(compact->getLocalZOrder(), 2);
        EXPECT_EQ(compact->getOpacity(), 150);
        // The face and its dead marker at its centre.
        EXPECT_EQ(entry.panelFace->getParent(), screen->faceLayer);
        EXPECT_EQ(entry.panelFace->getPosition(), Vec2(48, y + 24));
        EXPECT_EQ(entry.panelFace->getLocalZOrder(), 2);
        EXPECT_EQ(entry.panelDeadMark->getParent(), entry.panelFace);
        EXPECT_EQ(entry.panelDeadMark->getLocalZOrder(), 3);
        EXPECT_EQ(entry.panelDeadMark->getPosition(), Vec2(entry.panelFace->getContentSize().width / 2,
                                                           entry.panelFace->getContentSize().height / 2));
        EXPECT_FALSE(entry.panelDeadMark->isVisible());
        // What stands on the detailed bar, from its corner.
        const Vec2 corner(24, y);
        // A part of the entry, with its offset from the detailed bar's lower left corner.
        struct OnBar
        {
            const char* what;
            const ember::Node* node;
            Vec2 at;
        };
        const OnBar onBar[] = {
            {"hit-point bar", entry.panelHpBar, {50, 5}},
            {"level and name", entry.panelNameLabel, {48, 22 + o}},
            {"hit points", entry.panelHpLabel, {48, 4 + o}},
            {"skill switch's menu", unit->skillToggle->getParent(), {210, 24}},
        };
        for (const OnBar& part : onBar) {
            // World positions are compared because the parts need not share a parent. For the
            // first unit in a window 640 high the hit-point bar is expected at (74, 525), for the
            // second at (74, 481).
            EXPECT_EQ(worldPosition(part.node), corner + part.at) << part.what;
            EXPECT_EQ(part.node->getAnchorPoint(), Vec2(0, 0)) << part.what;
        }
        expectTextStyle("level and name", entry.panelNameLabel, 15, 0, true, 0);
        expectTextStyle("hit points", entry.panelHpLabel, 15, 0, true, 0);
        EXPECT_EQ(entry.panelNameLabel->getColor(), ember::Color3B(133, 225, 255));
        EXPECT_EQ(entry.panelHpLabel->getColor(), ember::Color3B(133, 255, 150));
    }
    // The first unit's skill slots 0 and 4: a bar over a black back each.
    const UnitBattleState& first = screen->board->units.at(0)->battle;
    const float y = std::trunc(h - 120);
    for (int slot : {0, 4}) {
        SCOPED_TRACE(slot);
        const ember::Sprite* bar = first.cooldownBars[slot];
        ASSERT_NE(bar, nullptr);
        // Slots are stacked downwards in steps of 6. In a window 640 high, slot 0 has its row at
        // 551 and slot 4 at 527; the bar stands one right of and one above its back's corner.
        const float row = y + 31 - 6.0f * static_cast<float>(slot);
        EXPECT_EQ(bar->getParent(), screen->faceLayer);
        EXPECT_EQ(bar->getLocalZOrder(), 4);
        EXPECT_EQ(bar->getPosition(), Vec2(4, row + 1));
        EXPECT_EQ(bar->getOpacity(), 180);
        EXPECT_FLOAT_EQ(bar->getScaleX(), 0.4f);
        const ember::Sprite* back = nullptr;
        // The back is found by its position among the face layer's children. Should several stand
        // there, the last one decides, and it must be a sprite for the check after the loop to
        // pass.
        for (ember::Node* child : screen->faceLayer->getChildren()) {
            if (child->getPosition() == Vec2(3, row)) back = dynamic_cast<ember::Sprite*>(child);
        }
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(back->getScaleX(), 0.45f);
        EXPECT_FLOAT_EQ(back->getScaleY(), 1.5f);
        EXPECT_EQ(back->getColor(), ember::Color3B::BLACK);
    }
}

// Plays the battle to a win to reach the notices, then sets an arena standing by hand and calls
// for the points bar directly, so no arena match is needed.
TEST_P(BattleLayoutTest, TheEndingsNoticesAndTheArenaPointsStandAtTheMiddle)
{
    const Size design = GetParam();
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    BattleBoard* board = screen->board;
    const float w = design.width;
    const float h = design.height;
    // Every wave's enemies fall.
    for (int wave = 0; wave < 5 && board->state != kBoardEnded; ++wave) {
        // Enemies are struck down only while the board is fighting; the frame limit keeps a board
        // that never gets there from hanging the test.
        framesUntil([&] { return board->state == kBoardFighting; }, 1000);
        ASSERT_EQ(board->state, kBoardFighting);
        killSide(board, kSideEnemy);
        // The board has to leave the fighting state first. Without this wait the next one would be
        // satisfied at once by the wave just beaten, and the loop would count that wave again.
        framesUntil([&] { return board->state != kBoardFighting; }, 5);
        framesUntil([&] { return board->state == kBoardFighting || board->state == kBoardEnded; }, 1000);
    }
    ASSERT_EQ(board->state, kBoardEnded);
    auto* notice = childAt<ember::Sprite>(screen, 1000);
    ASSERT_NE(notice, nullptr);
    // The opacity is left open at this moment and is checked as 255 once the screen can be left.
    expectPlacedAtStart({"the clear's notice", notice, screen, 1000, Vec2(0.5f, 0.5f), {w / 2, h / 2}, {w / 2, h / 2}, {1, 1},
                         std::nullopt});
    // The "next" notice is looked up only after this wait, when canLeave has turned true.
    ASSERT_GT(framesUntil([&] { return screen->canLeave; }, 200), 0);
    EXPECT_EQ(notice->getOpacity(), 255);
    const ember::Node* next = screen->getChildByName("battle.next");
    ASSERT_NE(next, nullptr);
    expectPlacedAtStart({"the next notice", next, screen, 1001, Vec2(0.5f, 0.5f), {w / 2, 100}, {w / 2, 100}, {1, 1},
                         std::nullopt});

    // The ranking server's count: a bar under the middle with three figures.
    user->arenaStanding.pointsBeforeLastBattle = 1200;
    // The three figures agree with each other, 1200 + 25 = 1225, and must be set before the bar is
    // built from them.
    user->arenaStanding.gainedPoints = 25;
    user->arenaStanding.points = 1225;
    screen->showBattleArenaPoint();
    // Taken straight after the call, while the new bar is still the last child; the "next" notice
    // shares its z-order of 1001, so that would not tell them apart.
    const ember::Node* points = screen->getChildren().back();
    // No frame has run since the call, so the bar and its figures are expected still at opacity 0.
    // In a window 640 high the bar stands at y 185.
    expectPlacedAtStart({"the points bar", points, screen, 1001, Vec2(0.5f, 0.5f), {w / 2, h / 2 - 135}, {w / 2, h / 2 - 135}, {1, 1},
                         0});
    ASSERT_EQ(points->getChildrenCount(), 3u);
    // Name, horizontal place on the bar and expected text; the height, 40, is the same for all
    // three.
    struct Figure
    {
        const char* name;
        float x;
        const char* text;
    };
    // The change is shown with its sign and a space, "+ 25", unlike the two plain totals.
    const Figure figures[] = {{"battle.points.before", 132, "1200"},
                              {"battle.points.change", 275, "+ 25"},
                              {"battle.points.after", 407, "1225"}};
    for (const Figure& f : figures) {
        const ember::Node* figure = points->getChildByName(f.name);
        expectPlacedAtStart({f.name, figure, points, 2, Vec2(0.5f, 0.5f), {f.x, 40}, {f.x, 40}, {1, 1}, 0});
        expectTextStyle(f.name, figure, 32, 2, true, 0);
        EXPECT_EQ(labelText(figure), f.text);
    }
    EXPECT_EQ(points->getChildByName("battle.points.change")->getColor(), ember::Color3B(3, 211, 255));
}

// Runs the three tests once for each shape, nine cases in all. Two shapes share the height 640 and
// differ in width, so places measured from the right edge or the centre are told apart from fixed
// ones.
INSTANTIATE_TEST_SUITE_P(WindowShapes, BattleLayoutTest,
                         testing::Values(Size(960, 640), Size(1024, 768), Size(1136, 640)));

} // namespace
