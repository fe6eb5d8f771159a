// The macro folders: the page and its ten slots, saving a unit's pairs into
// a folder, loading a folder onto a unit (what it lacks dropped and named),
// codes that are no macro, and the whole round: macros set, reordered,
// saved to and loaded from a folder, held by the unit's record and the save
// file after confirm.
#include <gtest/gtest.h>

#include <cmath>

#include "MacroTestSupport.h"
#include "ember/2d/text/Label.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/MacroFolderLayer.h"
#include "game/party/UnitDetail.h"
#include "game/ui/MacroLabels.h"

namespace {

using formationtest::kHeight;
using formationtest::kWidth;
using macrotest::MacroTest;
using ember::Vec2;
using Pairs = std::array<MacroPair, 5>;

class MacroFolderTest : public MacroTest
{
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        if (IsSkipped()) return;
        // With the soldier's first skill (2102), reached at level 5.
        user->roster[0].skills = {0, 2001, 2002, 2003, 2004};
        openPage();
        if (HasFatalFailure()) return;
        folders = screen->macroFolderLayer;
        ASSERT_NE(folders, nullptr);
    }

    void setSlots(const Pairs& pairs)
    {
        for (int i = 0; i < kMacroSlotCount; ++i) {
            unit->macroConditions[i] = pairs[i].first;
            unit->macroActions[i] = pairs[i].second;
        }
        page->refreshMacroBars(unit);
    }

    std::vector<std::string> shown() const
    {
        std::vector<std::string> texts;
        for (int k = 0; k < 5; ++k) {
            texts.push_back(labelText(folders->conditionLabels[k]));
            texts.push_back(labelText(folders->actionLabels[k]));
        }
        return texts;
    }

    std::vector<std::string> notices() const
    {
        std::vector<std::string> texts;
        for (const PopupLayer* popup : popups(screen)) texts.push_back(popup->popLabel->getString());
        return texts;
    }

    MacroFolderLayer* folders = nullptr;
};

TEST_F(MacroFolderTest, TheFolderButtonShowsAndHidesTheTenSlots)
{
    EXPECT_EQ(folders->getPosition(), Vec2(-2000, 0));
    EXPECT_EQ(folders->getLocalZOrder(), 21);
    EXPECT_EQ(folders->owner, page);
    page->toggleMacroFolder(page->folderButton);
    EXPECT_EQ(folders->getPosition(), Vec2::ZERO);
    EXPECT_EQ(page->mode, kDetailFolders);
    ASSERT_EQ(folders->slotButtons.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        ember::MenuItem* slot = button("macro.folder." + std::to_string(i + 1));
        ASSERT_EQ(slot, folders->slotButtons.at(i));
        // A column 62 apart, slot 1 on top.
        EXPECT_EQ(slot->getPosition(), Vec2(0, 280 - 62 * i));
        EXPECT_EQ(slot->isEnabled(), i != 0);
    }
    EXPECT_EQ(labelText(folders->slotButtons.at(9)->getChildren().back()), "Slot 10");
    // A new game's folders are empty.
    EXPECT_EQ(shown(), std::vector<std::string>(10, "None"));
    EXPECT_EQ(folders->actionLabels[0]->getColor(), kMacroEmptyColour);

    services.calls.clear();
    folders->selectSlot(button("macro.folder.4"));
    EXPECT_EQ(services.calls, std::vector<std::string>{"effect sound/se_select.wav"});
    EXPECT_EQ(folders->selectedSlot, 3);
    EXPECT_TRUE(folders->slotButtons.at(0)->isEnabled());
    EXPECT_FALSE(folders->slotButtons.at(3)->isEnabled());

    page->toggleMacroFolder(page->folderButton);
    EXPECT_EQ(folders->getPosition(), Vec2(-2000, 0));
    EXPECT_EQ(page->mode, kDetailIdle);
}

TEST_F(MacroFolderTest, ThePageStandsWhereItsLayoutPutsIt)
{
    const Vec2 middle(kWidth / 2, kHeight / 2);
    // The column behind the slots, from the top of the window down.
    EXPECT_EQ(folders->topStrip->getPosition(), Vec2(kWidth / 2, kHeight));
    EXPECT_EQ(folders->topStrip->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_FLOAT_EQ(folders->topStrip->getScaleY(), 50.0f);
    EXPECT_EQ(folders->topStrip->getLocalZOrder(), 3);
    // The dark column and the panel, one menu at the page's origin.
    EXPECT_EQ(folders->backdrop->getPosition(), middle);
    EXPECT_FLOAT_EQ(folders->backdrop->getScaleX(), 2.15f);
    EXPECT_FLOAT_EQ(folders->backdrop->getScaleY(), 20.0f);
    EXPECT_EQ(folders->backdrop->getOpacity(), 180);
    EXPECT_EQ(folders->backdrop->getParent(), folders->panel->getParent());
    EXPECT_EQ(folders->panel->getParent()->getPosition(), Vec2::ZERO);
    EXPECT_EQ(folders->panel->getParent()->getLocalZOrder(), 3);
    // At 1,136 points the pairs' words stand in the window where the
    // layout puts them; on the narrowest designs the panel and the pairs
    // move left just enough (English words wrap 136 wide, others 124): at
    // 960 they stand at their places.
    const float shift = MacroFolderLayer::narrowWindowShift(kWidth, macroLabelStyle().box.width);
    EXPECT_EQ(shift, 0.0f);
    EXPECT_FLOAT_EQ(MacroFolderLayer::narrowWindowShift(1024, 136), 0.0f);
    EXPECT_FLOAT_EQ(MacroFolderLayer::narrowWindowShift(960, 136), 0.0f);
    EXPECT_FLOAT_EQ(MacroFolderLayer::narrowWindowShift(960, 124), 0.0f);
    EXPECT_NEAR(MacroFolderLayer::narrowWindowShift(853.33f, 136), 53.33f, 0.01f);
    EXPECT_EQ(folders->panel->getPosition(), middle + Vec2(325 - shift, 15));
    EXPECT_EQ(folders->saveButton->getPosition(), Vec2(54, -214));
    EXPECT_EQ(folders->loadButton->getPosition(), Vec2(-62, -214));
    EXPECT_EQ(folders->slotButtons.at(0)->getParent()->getPosition(), middle);
    // The pair rows: 82 apart from 162 above the middle, their right edges
    // 502 right of it; a half's words 6 into its sprite, 12 under its top
    // (the stand-in sprites have no size).
    struct Row
    {
        int k;
        float foot;
    };
    for (const Row row : {Row{0, 162}, Row{1, 80}, Row{2, -2}, Row{3, -84}, Row{4, -166}}) {
        SCOPED_TRACE(row.k);
        const ember::Sprite* bar = folders->pairBars[static_cast<std::size_t>(row.k)];
        EXPECT_EQ(bar->getPosition(), Vec2(std::trunc(kWidth / 2 + 502 - shift), kHeight / 2 + row.foot));
        EXPECT_EQ(bar->getAnchorPoint(), Vec2(1, 0));
        EXPECT_EQ(bar->getLocalZOrder(), 21);
        const ember::Node* condition = folders->conditionLabels[static_cast<std::size_t>(row.k)];
        const ember::Node* action = folders->actionLabels[static_cast<std::size_t>(row.k)];
        EXPECT_EQ(condition->getParent(), bar);
        EXPECT_EQ(condition->getAnchorPoint(), Vec2(0, 1));
        EXPECT_EQ(condition->getLocalZOrder(), 3);
        EXPECT_EQ(condition->getPosition(), Vec2(83 + 6, 47 - 12));
        EXPECT_EQ(action->getPosition(), Vec2(247 + 6, 47 - 12));
    }
    // An empty half: dark grey on its pale plate; a set one on the sprite.
    EXPECT_EQ(folders->conditionLabels[0]->getColor(), kMacroEmptyColour);
    EXPECT_TRUE(folders->emptyConditionPlates[0]->isVisible());
    EXPECT_EQ(folders->emptyConditionPlates[0]->getPosition(),
              folders->conditionLabels[0]->getPosition() + kEmptyMacroPlateInset);
    user->macroFolders[0].slots[0] = {1102, 2001};
    folders->showFolder();
    EXPECT_EQ(folders->conditionLabels[0]->getColor(), kMacroConditionColour);
    EXPECT_FALSE(folders->emptyConditionPlates[0]->isVisible());
    EXPECT_FALSE(folders->emptyActionPlates[0]->isVisible());
    EXPECT_TRUE(folders->emptyActionPlates[1]->isVisible());
}

TEST_F(MacroFolderTest, SaveCopiesTheUnitsPairsAsTheyAre)
{
    setSlots({{{1102, 2001}, {0, 0}, {1103, 2102}, {0, 0}, {0, 0}}});
    page->toggleMacroFolder(page->folderButton);
    folders->selectSlot(button("macro.folder.3"));
    services.calls.clear();
    folders->saveFolder(button("macro.save"));
    EXPECT_EQ(services.calls, std::vector<std::string>{"effect sound/se_select.wav"});
    EXPECT_EQ(user->macroFolders[2].slots, (Pairs{{{1102, 2001}, {0, 0}, {1103, 2102}, {0, 0}, {0, 0}}}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Nearest enemy", "Attack", "None", "None", "Weakest ally", "Bash",
                                                 "None", "None", "None", "None"}));
    EXPECT_EQ(folders->conditionLabels[0]->getColor(), ember::Color3B(133, 225, 255));
    EXPECT_EQ(folders->actionLabels[2]->getColor(), ember::Color3B(133, 255, 150));
    EXPECT_EQ(folders->conditionLabels[1]->getColor(), kMacroEmptyColour);
    // The other folders stay as they were.
    EXPECT_EQ(user->macroFolders[0], MacroFolder{});
}

TEST_F(MacroFolderTest, LoadKeepsWhatTheUnitMayUseAndNamesWhatItLacks)
{
    unit->learnedSkills = {0, 2001, 2002, 2003, 2004, 2102};
    const Pairs saved{{{1101, 2001}, {1102, 2107}, {1103, 2102}, {1104, 2160}, {1105, 2003}}};
    user->macroFolders[5].slots = saved;
    page->toggleMacroFolder(page->folderButton);
    folders->selectSlot(button("macro.folder.6"));
    folders->loadFolder(button("macro.load"));
    EXPECT_EQ(slots(unit), (std::vector<MacroPair>{{1101, 2001}, {1103, 2102}, {1105, 2003}, {0, 0}, {0, 0}}));
    EXPECT_EQ(labelText(page->macroBars.at(1)->getChildByTag(kActionLabelTag)), "Bash");
    EXPECT_EQ(labelText(page->macroBars.at(3)->getChildByTag(kConditionLabelTag)), "None");
    EXPECT_EQ(notices(), std::vector<std::string>{"Not usable: Aimed Shot, Holy Light"});
    EXPECT_EQ(user->macroFolders[5].slots, saved);

    // Everything usable: no notice.
    user->macroFolders[5].slots = {{{1101, 2002}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    folders->loadFolder(button("macro.load"));
    EXPECT_EQ(slots(unit)[0], (MacroPair{1101, 2002}));
    EXPECT_EQ(notices().size(), 1u);
}

TEST_F(MacroFolderTest, WithoutAShownUnitNothingChanges)
{
    const MacroFolder before = user->macroFolders[0];
    user->macroFolders[1].slots = {{{1101, 2002}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    page->unit = nullptr;
    folders->saveFolder(nullptr);
    EXPECT_EQ(user->macroFolders[0], before);
    folders->selectedSlot = 1;
    folders->loadFolder(nullptr);
    EXPECT_EQ(unit->macroActions[0], 2001);
}

TEST_F(MacroFolderTest, CodesThatAreNoMacroShowNoneAndGiveNothing)
{
    user->macroFolders[0].slots = {{{77777, 9999}, {1101, -4}, {-3, 2001}, {0, 0}, {0, 0}}};
    folders->showFolder();
    EXPECT_EQ(shown(), (std::vector<std::string>{"None", "None", "Self", "None", "None", "Attack", "None", "None",
                                                 "None", "None"}));
    // Even listed among its usable actions, no code that is no action
    // reaches the unit.
    unit->learnedSkills.push_back(9999);
    folders->loadFolder(nullptr);
    EXPECT_EQ(slots(unit), (std::vector<MacroPair>{{-3, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    EXPECT_TRUE(notices().empty());
    // Nor through the picker.
    page->onActionButton(button("macro.slot.1.action"));
    ASSERT_NE(page->macroPicker, nullptr);
    EXPECT_EQ(page->macroPicker->codes, (std::vector<std::int32_t>{0, 2001, 2002, 2003, 2004, 2102}));
    page->onCloseButton(nullptr);
    // A slot holding such a code shows it as empty.
    setSlots({{{1102, 9999}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    EXPECT_EQ(labelText(page->macroBars.at(0)->getChildByTag(kActionLabelTag)), "None");
}

TEST_F(MacroFolderTest, MacrosSetReorderedSavedAndLoadedAreInTheRecordAfterConfirm)
{
    user->ownedMacroCodes = {0, 1101, 1102, 1103};
    // Set slot 2 through the pickers: (1103, Retreat).
    page->onConditionButton(button("macro.slot.2.condition"));
    page->macroPicker->onItemSelected(button("macro.pick.4"));
    page->onActionButton(button("macro.slot.2.action"));
    page->macroPicker->onItemSelected(button("macro.pick.4"));
    ASSERT_EQ(slots(unit)[1], (MacroPair{1103, 2003}));
    // Drag it above slot 1.
    const float top = kHeight / 2 + 162;
    // Taken left of the bar, its corner lifted 2 points above the first.
    const Vec2 left = Vec2(kWidth / 2 - 144 - macrotest::kBarWidth - 20, top - 82);
    drag({left, left + Vec2(0, 84)});
    frames(5);
    const Pairs set{{{1103, 2003}, {1102, 2001}, {0, 0}, {0, 0}, {0, 0}}};
    ASSERT_EQ(slots(unit), std::vector<MacroPair>(set.begin(), set.end()));
    // Into folder 10; reset; loaded back.
    page->toggleMacroFolder(page->folderButton);
    folders->selectSlot(button("macro.folder.10"));
    folders->saveFolder(button("macro.save"));
    page->onResetMacros(page->resetButton);
    folders->loadFolder(button("macro.load"));
    EXPECT_EQ(slots(unit), std::vector<MacroPair>(set.begin(), set.end()));
    // The back button closes the folders, then leaves the detail view;
    // confirm saves.
    screen->onBack(screen->backButton);
    screen->onBack(screen->backButton);
    EXPECT_EQ(screen->viewMode, 0);
    screen->onConfirm(screen->confirmButton);
    const SaveSlot file = savedSlot();
    EXPECT_EQ(file.roster[0].conditions, (std::array<std::int32_t, 5>{1103, 1102, 0, 0, 0}));
    EXPECT_EQ(file.roster[0].actions, (std::array<std::int32_t, 5>{2003, 2001, 0, 0, 0}));
    EXPECT_EQ(file.macroFolders[9].slots, set);

    // The folder comes back with the slot.
    user->macroFolders[9] = MacroFolder{};
    ASSERT_TRUE(user->load());
    EXPECT_EQ(user->macroFolders[9].slots, set);
}

} // namespace
