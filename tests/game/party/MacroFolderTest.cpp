// The macro folders: the page and its ten slots, saving a unit's pairs into
// a folder, loading a folder onto a unit (what it lacks dropped and named),
// codes that are no macro, and the whole round: macros set, reordered,
// saved to and loaded from a folder, held by the unit's record and the save
// file after confirm.
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "ember/2d/text/Label.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/MacroFolderLayer.h"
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
        // A column 48 apart, slot 1 on top.
        EXPECT_EQ(slot->getPosition(), Vec2(0, 216 - 48 * i));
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
    const Vec2 grip = Vec2(kWidth / 2 - 144 - macrotest::kBarWidth, top - 82) + kBarGripCentre;
    drag({grip, grip + Vec2(0, 82)});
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
