// The formation screen with the content pack at each design the game lays
// it out for, the narrowest (853 points, a 5:4 window) among them: the
// board, the detail page's macro bars and bag mask, the macro folders and
// the class change page's info panel stand where their layout puts them,
// and the few moves the narrowest design needs keep what they move inside
// the window and clear of what would cover it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <typeinfo>

#include "ember/2d/ClippingNode.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/math/AffineTransform.h"
#include "game/party/ClassChangeLayer.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/MacroFolderLayer.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitSet.h"
#include "game/shell/ShellTestSupport.h"
#include "game/ui/BattleText.h"
#include "game/world/TutorialLayer.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"
#include "tests/game/party/WordsUnder.h"

// Named: the test files are built together, and their helpers differ.
namespace formationdesigns {

using ember::Rect;
using ember::Vec2;

constexpr float kNarrowestDesign = 900.0f;

Rect worldBox(const ember::Node* node)
{
    return ember::RectApplyTransform(Rect(Vec2::ZERO, node->getContentSize()), node->getNodeToWorldTransform());
}

// A node's box in another node's space (neither turned).
Rect boxIn(const ember::Node* node, const ember::Node* space)
{
    const ember::Size size = node->getContentSize();
    const Vec2 low = space->convertToNodeSpace(node->convertToWorldSpace(Vec2::ZERO));
    const Vec2 high = space->convertToNodeSpace(node->convertToWorldSpace(Vec2(size.width, size.height)));
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

bool overlaps(const Rect& a, const Rect& b)
{
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

bool liesWithin(const Rect& inner, const Rect& outer)
{
    constexpr float kRounding = 0.01f;
    return inner.getMinX() >= outer.getMinX() - kRounding && inner.getMaxX() <= outer.getMaxX() + kRounding &&
           inner.getMinY() >= outer.getMinY() - kRounding && inner.getMaxY() <= outer.getMaxY() + kRounding;
}

bool showsFrame(const ember::Node* node, const char* frame)
{
    const auto* sprite = dynamic_cast<const ember::Sprite*>(node);
    const ember::SpriteFrame* wanted = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && wanted && sprite->getSpriteFrame() &&
           sprite->getSpriteFrame()->getRect().equals(wanted->getRect()) &&
           sprite->getTexture() == wanted->getTexture();
}

class FormationDesignsTest : public shelltest::WindowSizeTest
{
protected:
    bool narrowest() const { return design.width < kNarrowestDesign; }

    FormationScene* openBoard()
    {
        UserData::getInstance()->completeTutorial();
        game()->formationReturnScene = kSceneWorldMap;
        start(ScreenId::Formation);
        runFor(1.0);
        return runningLayer<FormationScene>();
    }

    FormationScene* openDetail()
    {
        FormationScene* screen = openBoard();
        if (!screen) return nullptr;
        screen->onDetail(screen->detailButton);
        runFor(1.0);
        return screen;
    }

    // The macro folder page over the detail view.
    MacroFolderLayer* openFolders()
    {
        FormationScene* screen = openDetail();
        if (!screen) return nullptr;
        UnitDetail* page = screen->unitDetail;
        page->toggleMacroFolder(page->folderButton);
        runFor(1.0);
        return screen->macroFolderLayer;
    }
};

TEST_P(FormationDesignsTest, TheBoardsCapacityAndSetNumberStandAtTheirPlaces)
{
    FormationScene* screen = openBoard();
    ASSERT_NE(screen, nullptr);
    const UnitSet* board = screen->unitSet;
    const float w = design.width;
    EXPECT_EQ(board->capacityBackdrop->getPosition(), Vec2(w / 2 + 245, 40));
    EXPECT_EQ(board->capacityBackdrop->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(board->capacityLabel->getPosition(), Vec2(w / 2 + 241, 38));
    EXPECT_EQ(board->setNumberSprite->getPosition(), Vec2(w / 2 + 90, 50));
    // The confirm button, slid in, covers neither.
    const Rect confirm = worldBox(screen->confirmButton);
    for (const ember::Node* covered : {static_cast<const ember::Node*>(board->capacityBackdrop),
                                       static_cast<const ember::Node*>(board->capacityLabel),
                                       static_cast<const ember::Node*>(board->setNumberSprite)}) {
        EXPECT_FALSE(overlaps(confirm, worldBox(covered)))
            << "confirm from " << confirm.getMinX() << " over " << worldBox(covered).getMaxX();
    }
    // The left set arrow stands at its place, except where the status
    // panel's price and accessory slot would lie over it (the narrowest
    // design): there it stands right of the panel, whole in the window.
    const ember::Node* previous = findShownNode(director->getRunningScene(), "formation.setprev");
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->getParent()->getPosition(), Vec2(w / 2 + 80, 0));
    if (!narrowest()) {
        EXPECT_EQ(previous->getPosition(), Vec2(-260, 220));
    } else {
        EXPECT_GT(previous->getPositionX(), -260.0f);
        EXPECT_TRUE(liesWithin(worldBox(previous), Rect(Vec2::ZERO, design)));
    }
}

TEST_P(FormationDesignsTest, TheMacroBarsHalvesAndTheBagsMask)
{
    FormationScene* screen = openDetail();
    ASSERT_NE(screen, nullptr);
    UnitDetail* page = screen->unitDetail;
    for (int i = 0; i < kMacroSlotCount; ++i) {
        SCOPED_TRACE(i);
        ember::Sprite* bar = page->macroBars.at(static_cast<std::size_t>(i));
        ember::Node* menu = bar->getChildByTag(kBarMenuTag);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(typeid(*menu), typeid(ember::Menu));
        for (auto [tag, place, plateTag] : {std::tuple{kConditionButtonTag, Vec2(83, 47), kConditionPlateTag},
                                            std::tuple{kActionButtonTag, Vec2(247, 47), kActionPlateTag}}) {
            auto* half = dynamic_cast<ember::MenuItemSprite*>(menu->getChildByTag(tag));
            ASSERT_NE(half, nullptr);
            EXPECT_EQ(half->getPosition(), place);
            EXPECT_TRUE(showsFrame(half->getNormalImage(), "btn_macro_n.png"));
            EXPECT_TRUE(showsFrame(half->getSelectedImage(), "btn_macro_s.png"));
            EXPECT_TRUE(showsFrame(half->getDisabledImage(), "btn_macro_n.png"));
            // The pale plate of an empty half lies inside the half's frame.
            const ember::Node* plate = bar->getChildByTag(plateTag);
            ASSERT_NE(plate, nullptr);
            const Rect inside = macroHalfInside(half->getPosition(), half->getContentSize());
            EXPECT_TRUE(liesWithin(boxIn(plate, bar), inside))
                << boxIn(plate, bar).getMinX() << "," << boxIn(plate, bar).getMaxY() << " in "
                << inside.getMinX() << "," << inside.getMaxY();
        }
    }
    // The bag's mask: stretched to the window's width about its middle, an
    // inverted stencil at one half.
    const float w = design.width;
    const float h = design.height;
    ASSERT_NE(page->inventoryMask, nullptr);
    EXPECT_TRUE(showsFrame(page->inventoryMask, "invenMask.png"));
    EXPECT_FLOAT_EQ(page->inventoryMask->getScaleX(), w / 50);
    EXPECT_EQ(page->inventoryMask->getPosition(), Vec2(w / 2, h / 2 + 45));
    const auto* clip = dynamic_cast<const ember::ClippingNode*>(page->itemListLayer->getParent());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getStencil(), page->inventoryMask);
    EXPECT_TRUE(clip->isInverted());
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.5f);
    EXPECT_EQ(clip->getLocalZOrder(), 45);
    // Its bands reach past the window's edges as the detail view draws it.
    const Rect mask = worldBox(page->inventoryMask);
    EXPECT_LE(mask.getMinX(), 0.0f);
    EXPECT_GE(mask.getMaxX(), w);
}

TEST_P(FormationDesignsTest, TheFoldersStandAtTheirPlacesBeyondTheNarrowest)
{
    MacroFolderLayer* folders = openFolders();
    ASSERT_NE(folders, nullptr);
    const float w = design.width;
    const float h = design.height;
    const float x = folders->panel->getPositionX();
    if (!narrowest()) {
        EXPECT_EQ(folders->panel->getPosition(), Vec2(w / 2 + 325, h / 2 + 15));
        EXPECT_EQ(folders->pairBars[0]->getPositionX(), std::trunc(w / 2 + 502));
    } else {
        EXPECT_LT(x, w / 2 + 325);
    }
    // The pairs' words stay in the window.
    for (std::size_t k = 0; k < folders->actionLabels.size(); ++k) {
        EXPECT_TRUE(liesWithin(worldBox(folders->actionLabels[k]), Rect(Vec2::ZERO, design))) << k;
    }
}

TEST_P(FormationDesignsTest, TheClassChangeInfoPanelStandsAtItsPlaceOrInTheWindow)
{
    FormationScene* screen = openDetail();
    ASSERT_NE(screen, nullptr);
    screen->onClassChange(screen->classChangeButton);
    runFor(1.0);
    ClassChangeLayer* page = screen->unitDetail->classChangeLayer;
    ASSERT_NE(page, nullptr);
    const float w = design.width;
    const float h = design.height;
    EXPECT_EQ(page->infoPanel->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(page->infoPanel->getPosition(), Vec2(narrowest() ? 0.0f : w / 2 - 500, h / 2 + 160));
    // Its values, stars and price show whole.
    const Rect window(Vec2::ZERO, design);
    for (const ember::Node* value : {page->ratioLabel, page->rangeLabel, page->weaponLabel, page->specialSkillLabel,
                                     page->priceLabel}) {
        EXPECT_GE(worldBox(value).getMinX(), window.getMinX()) << labelText(value);
    }
    EXPECT_GE(worldBox(page->stars[0][0]).getMinX(), 0.0f);
}

Vec2 shownCentre(const ember::Node* node)
{
    const ember::Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

TEST_P(FormationDesignsTest, TheDetailViewStandsAtItsPlaceBeyondTheNarrowest)
{
    FormationScene* screen = openDetail();
    ASSERT_NE(screen, nullptr);
    UnitDetail* page = screen->unitDetail;
    const float w = design.width;
    const float h = design.height;
    if (!narrowest()) {
        EXPECT_EQ(screen->detailScale, 1.0f);
        // The macro panel (356 wide) ends 131 left of the middle, the folder
        // button stands 332 into it.
        EXPECT_NEAR(shownCentre(page->folderButton).x, w / 2 - 155, 0.01f);
        const Rect macro = worldBox(page->macroPanel);
        EXPECT_EQ(macro.origin, Vec2(w / 2 - 131 - 356, h / 2 + 15 - 259));
        EXPECT_EQ(macro.size, ember::Size(356, 518));
        EXPECT_EQ(worldBox(page->inventoryPanel).origin, Vec2(w / 2 + 135, h / 2 + 15 - 259));
        EXPECT_EQ(worldBox(page->macroBars.at(0)).getMaxX(), static_cast<float>(page->barX));
        return;
    }
    // Too narrow for the three panels: drawn at the window's width over
    // 1000, the bars' left ends 4 points in from the window's edge, the
    // slots' words, the buttons and the bag's last column in the window.
    EXPECT_FLOAT_EQ(screen->detailScale, w / 1000);
    EXPECT_NEAR(worldBox(page->macroBars.at(0)).getMinX(), 4.0f, 0.01f);
    const Rect window(Vec2::ZERO, design);
    std::vector<const ember::Node*> shown = {page->bestButton, page->resetButton, page->skillButton,
                                             page->folderButton, page->sellButton, page->saleToggle,
                                             page->allButton, page->sortButton};
    for (const ember::Sprite* bar : page->macroBars) {
        shown.push_back(bar->getChildByTag(kConditionLabelTag));
        shown.push_back(bar->getChildByTag(kActionLabelTag));
    }
    for (const ember::Node* node : shown) {
        EXPECT_TRUE(liesWithin(worldBox(node), window)) << node->getName() << " " << labelText(node);
    }
    const ItemListLayer* bag = page->itemListLayer;
    const Vec2 lastColumn = bag->convertToWorldSpace(ItemListLayer::cellCentre(kInventoryColumns - 1, h));
    EXPECT_LE(lastColumn.x + 31 * screen->detailScale, w);
}

TEST_P(FormationDesignsTest, ThePickersAndTheSkillListsWordsLieInTheWindow)
{
    UserData::getInstance()->completeTutorial();
    UserData::getInstance()->roster.at(0).skills = {0, 2001, 2002, 2003, 2004, 2102, 2103};
    FormationScene* screen = openDetail();
    ASSERT_NE(screen, nullptr);
    UnitDetail* page = screen->unitDetail;
    const Rect window(Vec2::ZERO, design);
    // The action picker for the second slot: its cursor at the bar's height
    // as the view shows it.
    ember::Sprite* bar = page->macroBars.at(1);
    page->onActionButton(bar->getChildByTag(kBarMenuTag)->getChildByTag(kActionButtonTag));
    ASSERT_NE(page->macroPicker, nullptr);
    EXPECT_NEAR(page->macroCursor->getPositionY(), bar->convertToWorldSpace(Vec2(0, 48)).y, 0.01f);
    const std::vector<const ember::Node*> entries = wordsUnder(page->macroPicker);
    EXPECT_GE(entries.size(), 5u);
    for (const ember::Node* words : entries) {
        EXPECT_GE(worldBox(words).getMinX(), 0.0f) << labelText(words);
        EXPECT_LE(worldBox(words).getMaxX(), design.width) << labelText(words);
    }
    page->onCloseButton(nullptr);

    page->onSkillButton(page->skillButton);
    ASSERT_NE(page->skillListLayer, nullptr);
    const std::vector<const ember::Node*> lines = wordsUnder(page->skillListLayer);
    EXPECT_GE(lines.size(), 6u);
    for (const ember::Node* words : lines) EXPECT_GE(worldBox(words).getMinX(), 0.0f) << labelText(words);
}

// 960 x 640, 1024 x 768, 1136 x 640, and 1280 x 1024 (853 x 640).
const ember::Size kDesignWindows[] = {{960, 640}, {1024, 768}, {1136, 640}, {1280, 1024}};

INSTANTIATE_TEST_SUITE_P(Designs, FormationDesignsTest, ::testing::ValuesIn(kDesignWindows),
                         shelltest::windowSizeName);

// The folder button with the folders open over the detail view, on every
// design and a window wider than any (2560 x 1080, 1517 x 640).
class FormationFolderButtonTest : public FormationDesignsTest
{
};

TEST_P(FormationFolderButtonTest, ItsTapClosesTheFoldersOverIt)
{
    MacroFolderLayer* folders = openFolders();
    ASSERT_NE(folders, nullptr);
    UnitDetail* page = runningLayer<FormationScene>()->unitDetail;
    ASSERT_EQ(page->mode, kDetailFolders);
    ASSERT_EQ(folders->getPosition(), Vec2::ZERO);
    // Its middle lies left of the folders' dark column, which takes every
    // tap on it.
    const Vec2 middle = shownCentre(page->folderButton);
    EXPECT_LT(middle.x, worldBox(folders->backdrop).getMinX());
    ember::test::Finger(view).tap(middle);
    runFor(0.1);
    EXPECT_EQ(page->mode, kDetailIdle);
    EXPECT_EQ(folders->getPosition(), Vec2(-2000, 0));
}

const ember::Size kFolderWindows[] = {{960, 640}, {1024, 768}, {1136, 640}, {1280, 1024}, {2560, 1080}};

INSTANTIATE_TEST_SUITE_P(Windows, FormationFolderButtonTest, ::testing::ValuesIn(kFolderWindows),
                         shelltest::windowSizeName);

} // namespace formationdesigns
