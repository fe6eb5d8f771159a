// The detail view on a 4:3 window, too narrow for its three panels: they
// are drawn smaller with their left end just inside the window, their words
// and buttons lie in it, the folder button stays clear of the macro folders'
// column, and a finger on an icon or an equipment slot where it shows
// reaches it. The macro picker and the skill list show their words in the
// window too.
#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "WordsUnder.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/SkillListLayer.h"

namespace {

using inventorytest::InventoryTest;
using inventorytest::kHeight;
using ember::Vec2;

// 4:3 at the design height.
constexpr float kNarrowWidth = kHeight * 4.0f / 3.0f;

class FormationNarrowTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        if (IsSkipped()) return;
        view->setDesignResolutionSize(kNarrowWidth, kHeight, ember::ResolutionPolicy::SHOW_ALL);
        // The sizes of the pictures that decide where words and buttons
        // stand.
        addFrame("formDetailBG.png", 356, 518);
        addFrame("macroBar.png", 330, 80);
        for (const char* half : {"btn_macro_n.png", "btn_macro_s.png"}) addFrame(half, 162, 56);
        for (const char* button : {"btn_small_n.png", "btn_small_s.png"}) addFrame(button, 90, 44);
        for (const char* button : {"btn_folder_n.png", "btn_folder_s.png"}) addFrame(button, 48, 52);
        addFrame("classSkillInfoBox.png", 240, 136);
        addFrame("blackBG.png", 128, 128);
        user->roster[0].skills = {0, 2001, 2002, 2003, 2004, 2102};
    }

    // Where a node's centre shows on the window.
    static Vec2 shownCentre(const ember::Node* node)
    {
        const ember::Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    // The node's box as it shows on the window lies within the window.
    static bool liesInWindow(const ember::Node* node)
    {
        const ember::Size size = node->getContentSize();
        const Vec2 lowLeft = node->convertToWorldSpace(Vec2::ZERO);
        const Vec2 upRight = node->convertToWorldSpace(Vec2(size.width, size.height));
        return lowLeft.x >= 0.0f && lowLeft.y >= 0.0f && upRight.x <= kNarrowWidth && upRight.y <= kHeight;
    }
};

TEST_F(FormationNarrowTest, TheViewsWordsAndButtonsLieInTheWindow)
{
    ASSERT_NE(openDetail(), nullptr);
    EXPECT_LT(screen->detailScale, 1.0f);
    UnitDetail* page = screen->unitDetail;
    std::vector<const ember::Node*> shown = {page->bestButton, page->resetButton, page->skillButton,
                                             page->folderButton, page->sellButton, page->saleToggle,
                                             page->allButton, page->sortButton};
    for (const ember::Sprite* bar : page->macroBars) {
        shown.push_back(bar->getChildByTag(kConditionLabelTag));
        shown.push_back(bar->getChildByTag(kActionLabelTag));
    }
    for (const ember::Node* node : shown) EXPECT_TRUE(liesInWindow(node)) << node->getName();
    // The bag's last column, where a finger takes its items.
    EXPECT_LE(shownCentre(grid->items.at(4)->icon).x, kNarrowWidth);
    // The status panel stays between the two panels.
    const Vec2 macroRight = page->macroPanel->convertToWorldSpace(Vec2(page->macroPanel->getContentSize().width, 0));
    const Vec2 inventoryLeft = page->inventoryPanel->convertToWorldSpace(Vec2::ZERO);
    const Vec2 statusCentre = screen->detailToScreen(Vec2(kNarrowWidth / 2 + 2.0f, kHeight / 2 + 15.0f));
    EXPECT_LT(macroRight.x, statusCentre.x);
    EXPECT_GT(inventoryLeft.x, statusCentre.x);
    // Drawn at the window's width over 1000, its left end 4 points in.
    EXPECT_FLOAT_EQ(screen->detailScale, kNarrowWidth / 1000);
    EXPECT_NEAR(page->macroBars.at(0)->convertToWorldSpace(Vec2::ZERO).x, 4.0f, 1e-3f);
    const Vec2 back = screen->screenToDetail(screen->detailToScreen(Vec2(100, 200)));
    EXPECT_NEAR(back.x, 100.0f, 1e-3f);
    EXPECT_NEAR(back.y, 200.0f, 1e-3f);
}

TEST_F(FormationNarrowTest, TheFolderButtonClosesTheFoldersOverTheView)
{
    ASSERT_NE(openDetail(), nullptr);
    UnitDetail* page = screen->unitDetail;
    page->toggleMacroFolder(page->folderButton);
    ASSERT_EQ(page->mode, kDetailFolders);
    // Its middle lies left of the folders' dark column (2.15 times 128
    // points about the middle), which takes every tap on it.
    const Vec2 middle = shownCentre(page->folderButton);
    EXPECT_LT(middle.x, kNarrowWidth / 2 - 2.15f * 64);
    finger().tap(middle);
    frames(1);
    EXPECT_EQ(page->mode, kDetailIdle);
    EXPECT_EQ(screen->macroFolderLayer->getPosition(), Vec2(-2000, 0));
}

TEST_F(FormationNarrowTest, ThePickersAndTheSkillListsWordsLieInTheWindow)
{
    ASSERT_NE(openDetail(), nullptr);
    UnitDetail* page = screen->unitDetail;
    ember::Node* actionHalf = page->macroBars.at(0)->getChildByTag(kBarMenuTag)->getChildByTag(kActionButtonTag);
    page->onActionButton(actionHalf);
    ASSERT_NE(page->macroPicker, nullptr);
    const std::vector<const ember::Node*> entries = wordsUnder(page->macroPicker);
    EXPECT_GE(entries.size(), 5u);
    for (const ember::Node* words : entries) EXPECT_TRUE(liesInWindow(words)) << labelText(words);
    page->onCloseButton(nullptr);

    page->onSkillButton(page->skillButton);
    ASSERT_NE(page->skillListLayer, nullptr);
    const std::vector<const ember::Node*> lines = wordsUnder(page->skillListLayer);
    EXPECT_GE(lines.size(), 2u);
    for (const ember::Node* words : lines) {
        const Vec2 start = words->convertToWorldSpace(Vec2::ZERO);
        EXPECT_GE(start.x, 0.0f) << labelText(words);
    }
}

TEST_F(FormationNarrowTest, AFingerReachesWhatItShowsOn)
{
    ASSERT_NE(openDetail(), nullptr);
    // An icon of the grid, marked in a sale selection where it shows.
    UnitDetail* page = screen->unitDetail;
    page->onSaleToggle(page->saleToggle);
    Item* third = grid->items.at(2);
    finger().tap(shownCentre(third->icon));
    frames(1);
    ASSERT_EQ(grid->saleSelection.size(), 1u);
    EXPECT_EQ(grid->saleSelection.at(0), third);
    page->onSaleToggle(page->saleToggle);
    frames(1);

    // The worn weapon, taken out of its slot where it shows and dropped on
    // the inventory, goes into the grid.
    ember::Node* weapon = status->getChildByTag(11 + 2);
    ASSERT_NE(weapon, nullptr);
    const Vec2 from = shownCentre(weapon);
    const Vec2 to = shownCentre(grid->items.at(9)->icon) + Vec2(0, -40);
    drag({from, from + (to - from) * 0.5f, to});
    frames(10);
    EXPECT_EQ(status->shownUnit->equipment[2], nullptr);
    EXPECT_EQ(grid->items.size(), 11u);
}

} // namespace
