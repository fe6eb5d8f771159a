// The detail view: opening and leaving it (with the saves that go with
// each), the macro bars of the shown unit, best and reset, the buttons the
// tutorial holds back, the class change button while the macro folders
// are open, the back key, and the screen rebuilt in the detail view.
#include <gtest/gtest.h>

#include <cmath>

#include "FormationTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/party/ItemListLayer.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/ui/BattleText.h"
#include "game/ui/MacroLabels.h"

namespace {

using formationtest::FormationTest;
using formationtest::kHeight;
using formationtest::kWidth;
using ember::Vec2;

// Drives the formation screen by calling its button handlers directly, then reads back what the
// bars, panels and saved data show. Opening the detail view changes the view mode and the page's
// lock inside the call, while the slide to its final place needs frames to run, so tests advance
// 30 before comparing positions. Macro edits go to the board's selected unit; the bars repeat them
// after a redraw, and leaving the view copies them to the user's record and the saved slot. The
// helpers find a slot's words and buttons by tag under its bar.
class FormationDetailTest : public FormationTest
{
protected:
    static std::string conditionText(const UnitDetail* page, int slot)
    {
        return labelText(page->macroBars.at(slot)->getChildByTag(kConditionLabelTag));
    }
    static std::string actionText(const UnitDetail* page, int slot)
    {
        return labelText(page->macroBars.at(slot)->getChildByTag(kActionLabelTag));
    }
    static ember::Color3B actionColour(const UnitDetail* page, int slot)
    {
        return page->macroBars.at(slot)->getChildByTag(kActionLabelTag)->getColor();
    }
    // The code sits on the button, one level deeper than the words: bar, then its menu, then the
    // tagged item. Reading it as well as the label tells a wrong macro from a wrong text.
    static std::int32_t conditionCode(const UnitDetail* page, int slot)
    {
        const ember::Node* menu = page->macroBars.at(slot)->getChildByTag(kBarMenuTag);
        return UnitDetail::codeOf(dynamic_cast<const ember::MenuItem*>(menu->getChildByTag(kConditionButtonTag)));
    }
};

TEST_F(FormationDetailTest, OpensAndLeavesTheDetailViewSavingOnBoth)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitDetail* page = screen->unitDetail;
    EXPECT_TRUE(page->locked);
    EXPECT_EQ(page->getPosition(), Vec2(-1.5f * kWidth, 0));
    EXPECT_FALSE(page->isVisible()) << "parked, its panels would reach into the window";
    // Parked, each panel stands half a window further out than when shown: the macro panel at -131
    // instead of kWidth / 2 - 131, the inventory at kWidth + 135 instead of kWidth / 2 + 135.
    EXPECT_EQ(page->macroPanel->getPosition(), Vec2(-131, kHeight / 2 + 15));
    EXPECT_EQ(page->inventoryPanel->getPosition(), Vec2(kWidth + 135, kHeight / 2 + 15));
    // The unit's slots: (1102, 2001), the rest empty in grey.
    EXPECT_EQ(conditionText(page, 0), "Nearest enemy");
    EXPECT_EQ(actionText(page, 0), "Attack");
    EXPECT_EQ(conditionCode(page, 0), 1102);
    EXPECT_EQ(actionText(page, 1), "None");
    EXPECT_EQ(actionColour(page, 0), ember::Color3B(133, 255, 150));
    EXPECT_EQ(actionColour(page, 1), kMacroEmptyColour);

    // A board change is saved with the slot when the detail view opens.
    screen->unitSet->placedUnits.at(1)->battle.homeTile = screen->unitSet->tiles.at(5);
    // Tile 5 is column 2, row 1, which come back as the last two numbers of the saved entry below.
    // The home tile is changed directly, with no drag, so the save has to read it from the placed
    // unit.
    screen->onDetail(screen->detailButton);
    EXPECT_EQ(screen->viewMode, 1);
    // Mode and lock are checked before a frame has run: they change in the call, not at the end of
    // the slide.
    EXPECT_FALSE(page->locked);
    frames(30);
    EXPECT_EQ(screen->unitSet->getPosition(), Vec2(0, 2 * kHeight));
    EXPECT_EQ(page->getPosition(), Vec2::ZERO);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->macroPanel->getPosition(), Vec2(kWidth / 2 - 131, kHeight / 2 + 15));
    EXPECT_EQ(page->inventoryPanel->getPosition(), Vec2(kWidth / 2 + 135, kHeight / 2 + 15));
    // The last bar is the one furthest from the start: 162 - 4 * 82 = -166, so it stands 166 below
    // the middle.
    EXPECT_EQ(page->macroBars.at(4)->getPosition(), Vec2(kWidth / 2 - 144, kHeight / 2 + 162 - 4 * 82));
    EXPECT_EQ(screen->dimmer->getOpacity(), 220);
    EXPECT_EQ(screen->backButton->getPosition(), Vec2(kWidth / 2 - 20, 10));
    EXPECT_EQ(screen->unitStatus->getPosition(), Vec2(2, kHeight / 2 + 15));
    EXPECT_EQ(savedSlot().formations[0][1], (FormationEntry{3, 10002, 2, 1}));

    // The shown unit's macros change; leaving writes them to its record
    // and saves.
    page->onResetMacros(nullptr);
    // The edit goes to the unit itself, which does not touch the bars; hence the redraw after it.
    // Reset has just left 1102 in slot 0 and zeros elsewhere, so with 1103 in slot 2 the record
    // must read 1102, 0, 1103, 0, 0.
    Unit* shown = screen->unitSet->selectedUnit;
    shown->macroConditions[2] = 1103;
    page->redrawMacroBars();
    screen->onBack(screen->backButton);
    EXPECT_EQ(screen->viewMode, 0);
    EXPECT_TRUE(page->locked);
    // Leaving parks and hides the page within the call, with no slide; the board and the dimmer
    // take the following frames to come back.
    EXPECT_EQ(page->getPosition(), Vec2(-1.5f * kWidth, 0));
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(user->roster[0].conditions, (std::array<std::int32_t, 5>{1102, 0, 1103, 0, 0}));
    frames(30);
    EXPECT_EQ(screen->unitSet->getPosition(), Vec2::ZERO);
    EXPECT_EQ(screen->dimmer->getOpacity(), 0);
    EXPECT_EQ(screen->unitStatus->itemInfoBox->getPosition(), kParkedInfoBox);
    // Read from the saved slot, not from the user in memory checked above, so a record that was
    // updated but not written would show here.
    EXPECT_EQ(savedSlot().roster[0].conditions, (std::array<std::int32_t, 5>{1102, 0, 1103, 0, 0}));
}

TEST_F(FormationDetailTest, ThePageStandsWhereItsLayoutPutsIt)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onDetail(screen->detailButton);
    frames(30);
    UnitDetail* page = screen->unitDetail;
    const float half = kWidth / 2;
    // The macro panel hangs by its right edge 131 left of the middle and the inventory by its left
    // edge 135 right of it, which leaves 266 points between them at any width. The buttons' places
    // do not depend on the window.
    formationtest::expectPlaced({
        {"macro panel", page->macroPanel, {half - 131, kHeight / 2 + 15}, {1, 0.5f}, 20},
        {"inventory panel", page->inventoryPanel, {half + 135, kHeight / 2 + 15}, {0, 0.5f}, 10},
        {"macro title", page->macroPanel->getChildren().front(), {0, 0}, {0, 0}, -1},
        {"inventory title", page->inventoryPanel->getChildren().front(), {0, 0}, {0, 0}, -1},
        {"best", page->bestButton, {58, 52}, {0.5f, 0.5f}, -1},
        {"reset", page->resetButton, {156, 52}, {0.5f, 0.5f}, -1},
        {"skill", page->skillButton, {254, 52}, {0.5f, 0.5f}, -1},
        {"folder", page->folderButton, {332, 48}, {0.5f, 0.5f}, -1},
        {"sell", page->sellButton, {38, 46}, {0.5f, 0.5f}, -1},
        {"sale toggle", page->saleToggle, {118, 52}, {0.5f, 0.5f}, -1},
        {"all", page->allButton, {216, 52}, {0.5f, 0.5f}, -1},
        {"sort", page->sortButton, {314, 52}, {0.5f, 0.5f}, -1},
        {"inventory", page->itemListLayer, {half + 154, 0}, {0.5f, 0.5f}, 1},
    });
    // A button's z order counts only inside its menu, so the order that matters is read from the
    // parent.
    EXPECT_EQ(page->bestButton->getParent()->getLocalZOrder(), 12);
    EXPECT_EQ(page->sortButton->getParent()->getLocalZOrder(), 12);
    // Five bars from 162 above the middle, 82 apart, right edges 144 left of
    // it; each slot's number over its top right corner.
    for (int i = 0; i < 5; ++i) {
        const ember::Sprite* bar = page->macroBars.at(static_cast<std::size_t>(i));
        // The start is cut to whole points before the steps of 82 are taken off, so the five bars
        // share one offset and stay evenly spaced.
        const Vec2 at(std::trunc(half - 144), std::trunc(kHeight / 2 + 162) - 82.0f * static_cast<float>(i));
        EXPECT_EQ(bar->getPosition(), at) << i;
        EXPECT_EQ(bar->getAnchorPoint(), Vec2(1, 0)) << i;
        EXPECT_EQ(bar->getLocalZOrder(), 21) << i;
        EXPECT_EQ(bar->getTag(), i);
        const ember::Sprite* number = page->slotNumbers.at(static_cast<std::size_t>(i));
        // The number hangs by its top left corner, 38 in from the bar's right edge. Its top at 84
        // reaches 2 points past the foot of the bar above, which starts at 82; z order 22 against
        // the bars' 21 keeps it in front.
        EXPECT_EQ(number->getPosition(), at + Vec2(-38, 84)) << i;
        EXPECT_EQ(number->getAnchorPoint(), Vec2(0, 1)) << i;
        EXPECT_EQ(number->getLocalZOrder(), 22) << i;
        // The words 6 in from their button's left, 12 under its top.
        const ember::Node* menu = bar->getChildByTag(kBarMenuTag);
        for (const auto& [buttonTag, labelTag] : {std::pair{kConditionButtonTag, kConditionLabelTag},
                                                  std::pair{kActionButtonTag, kActionLabelTag}}) {
            const ember::Node* button = menu->getChildByTag(buttonTag);
            const ember::Node* label = bar->getChildByTag(labelTag);
            const ember::Size size = button->getContentSize();
            EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 1));
            // A button's position is its middle, so half its size leads to its top left corner:
            // for one of 100 by 60 the words start 44 left of the middle and 18 above it. The
            // button is placed in the menu and the label in the bar, so the sum holds only while
            // the menu stands at the bar's origin.
            EXPECT_EQ(label->getPosition(), button->getPosition() + Vec2(6 - size.width / 2, size.height / 2 - 12));
            EXPECT_EQ(label->getLocalZOrder(), 3);
        }
    }
}

TEST_F(FormationDetailTest, ResetLeavesOneSlotAndBestFillsFromTheClass)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitDetail* page = screen->unitDetail;
    Unit* shown = screen->unitSet->selectedUnit;
    // Every slot gets a pair that differs from what reset leaves (1102 and 2001), so a slot it
    // missed would show.
    for (int i = 0; i < kMacroSlotCount; ++i) {
        shown->macroConditions[i] = 1103;
        shown->macroActions[i] = 2002;
    }
    page->redrawMacroBars();
    services.calls.clear();
    page->onResetMacros(nullptr);
    // The whole list is compared, so a second sound or any other recorded call fails as well.
    EXPECT_EQ(services.calls, std::vector<std::string>{"effect sound/se_click1.wav"});
    EXPECT_EQ(shown->macroConditions[0], 1102);
    EXPECT_EQ(shown->macroActions[0], 2001);
    // The words are checked with no redraw in between: reset has to refresh the bars itself.
    for (int i = 1; i < kMacroSlotCount; ++i) {
        EXPECT_EQ(shown->macroConditions[i], 0);
        EXPECT_EQ(conditionText(page, i), "None");
        EXPECT_EQ(actionColour(page, i), kMacroEmptyColour);
    }
    EXPECT_EQ(actionText(page, 0), "Attack");

    // Before the end of the tutorial best and reset do nothing at all.
    user->tutorialProgress = 25;
    services.calls.clear();
    // A value that reset would turn to 0, so its survival shows that the handler stopped before
    // changing the unit.
    shown->macroConditions[3] = 1103;
    page->onResetMacros(nullptr);
    page->onBestMacros(nullptr);
    EXPECT_EQ(shown->macroConditions[3], 1103);
    // The refusal is silent, unlike the back button's, which clicks even while it is held back.
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(FormationDetailTest, TheTutorialHoldsTheButtonsBack)
{
    user->tutorialProgress = 6;
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onDetail(screen->detailButton);
    EXPECT_EQ(screen->viewMode, 0);
    // Progress is read at each press, so raising it on the open screen is enough. 6 and 7 are the
    // two sides of the limit for the detail button.
    user->tutorialProgress = 7;
    screen->onDetail(screen->detailButton);
    EXPECT_EQ(screen->viewMode, 1);
    // Back waits for step 23; the discharge button for the end.
    services.calls.clear();
    screen->onBack(screen->backButton);
    EXPECT_EQ(screen->viewMode, 1);
    // The click comes before the tutorial check, so a refused press is still heard.
    EXPECT_EQ(services.calls, std::vector<std::string>{"effect sound/se_click1.wav"});
    user->tutorialProgress = 23;
    screen->onBack(screen->backButton);
    EXPECT_EQ(screen->viewMode, 0);
}

TEST_F(FormationDetailTest, ClassChangeWithTheMacroFoldersOpenDoesNothing)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onDetail(screen->detailButton);
    UnitDetail* page = screen->unitDetail;
    // Only the mode is set and no folder page is opened, since the mode alone decides whether the
    // class change goes ahead.
    page->mode = kDetailFolders;
    screen->onClassChange(screen->classChangeButton);
    EXPECT_EQ(page->mode, kDetailFolders);
    EXPECT_EQ(page->classChangeLayer, nullptr);
    // The refused press must leave the button usable; a disabled one would stay dead after the
    // folders close.
    EXPECT_TRUE(screen->classChangeButton->isEnabled());
    // The back key closes the folders; the view stays.
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    // One press undoes one level: folders to idle first, with the view mode still 1, and the view
    // itself on the next.
    EXPECT_EQ(page->mode, kDetailIdle);
    EXPECT_EQ(screen->viewMode, 1);
    // Again, it leaves the detail view.
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_EQ(screen->viewMode, 0);
}

TEST_F(FormationDetailTest, RebuiltAfterAClassChangeItOpensInTheDetailView)
{
    // The flag asks for the detail view and the number picks the unit, counted from 0 in the
    // roster: 2 is the third unit, 10003.
    game()->hasPartySelection = true;
    game()->partySelection = 2;
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->viewMode, 1);
    // Building the screen uses the flag up. Left set, it would send the next opening into the
    // detail view too.
    EXPECT_FALSE(game()->hasPartySelection);
    EXPECT_EQ(screen->dimmer->getOpacity(), 220);
    EXPECT_EQ(screen->unitSet->getPosition(), Vec2(0, 2 * kHeight));
    EXPECT_EQ(screen->unitStatus->getPosition(), Vec2(2, kHeight / 2 + 15));
    EXPECT_EQ(screen->backButton->getPosition(), Vec2(kWidth / 2 - 20, 10));
    EXPECT_EQ(screen->confirmButton->getPosition(), Vec2(kWidth / 2 + 300, 10));
    EXPECT_EQ(screen->unitSet->unitListLayer->getPosition(), Vec2(4000, 0));
    EXPECT_FALSE(screen->unitDetail->locked);
    EXPECT_EQ(screen->unitStatus->shownUnit->unitId, 10003);
    EXPECT_EQ(screen->unitDetail->unit->unitId, 10003);
    // Long enough for a slide-in started by the build to show itself by moving the confirm button.
    frames(60);
    // The buttons stay where they are.
    EXPECT_EQ(screen->confirmButton->getPosition(), Vec2(kWidth / 2 + 300, 10));
    // The next opening starts in the board view.
    screen = openFormation();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->viewMode, 0);
}

} // namespace
