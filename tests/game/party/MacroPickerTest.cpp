// The macro picker: what its two kinds list (owned codes in their stored
// order; the actions the unit's class may use), what a choice writes into
// the slot and its bar, and closing it without a choice.
#include <gtest/gtest.h>

#include <cmath>

#include "MacroTestSupport.h"
#include "ember/2d/Sprite.h"
#include "game/party/BattleMacroLayer.h"
#include "game/ui/MacroLabels.h"

namespace {

using formationtest::kHeight;
using formationtest::kWidth;
using macrotest::MacroTest;
using Codes = std::vector<std::int32_t>;

// Each test opens a picker by calling the page's handler for one half of a bar, then reads the
// picker, the page's state and the unit's slots. A choice or a close goes back through the page,
// which drops its picker pointer, so a pointer kept from an earlier open must not be used
// afterwards.
class MacroPickerTest : public MacroTest
{
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // for here before a page is opened.
        if (!IsSkipped()) openPage();
    }

    // Slot counts from 1, as in the button names, while barText and barColour count from 0. The
    // handler is called directly, so a disabled button doesn't stop it; the page itself must
    // refuse. The result is whatever picker the page then holds: null after a refusal, or the
    // earlier one if it was still open.
    BattleMacroLayer* open(int slot, const char* half)
    {
        ember::MenuItem* pressed = button("macro.slot." + std::to_string(slot) + "." + half);
        EXPECT_NE(pressed, nullptr);
        // Made a string first, because comparing two char pointers would compare addresses. Any
        // other word opens the action half.
        if (std::string(half) == "condition") {
            page->onConditionButton(pressed);
        } else {
            page->onActionButton(pressed);
        }
        return page->macroPicker;
    }

    std::string barText(int slot, int tag) const { return labelText(page->macroBars.at(slot)->getChildByTag(tag)); }
    ember::Color3B barColour(int slot, int tag) const { return page->macroBars.at(slot)->getChildByTag(tag)->getColor(); }
};

TEST_F(MacroPickerTest, ConditionsAreTheOwnedCodesInTheirStoredOrder)
{
    struct Case
    {
        Codes owned;
        std::vector<std::string> texts;
    };
    // Cases without texts check only the codes, count and height. The second is deliberately
    // unsorted, with the empty code in the middle, so a picker that sorted or moved 0 to the front
    // would fail.
    const Case cases[] = {
        {{0, 1101, 1102, 1103, 1104, 1105}, {}},
        {{1201, 0, 1103}, {"Enemy near", "None", "Weakest ally"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        user->ownedMacroCodes = c.owned;
        BattleMacroLayer* picker = open(2, "condition");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->codes, c.owned);
        EXPECT_EQ(picker->entryCount, static_cast<std::int32_t>(c.owned.size()));
        // One row more than the entries: three codes give 240, and an empty list still gives 60.
        EXPECT_EQ(picker->listHeight, 60 * (static_cast<std::int32_t>(c.owned.size()) + 1));
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const ember::Node* entry = button("macro.pick." + std::to_string(i + 1));
            EXPECT_EQ(buttonText(entry), c.texts[i]);
            EXPECT_EQ(entry->getChildByTag(2001)->getColor(), ember::Color3B(133, 225, 255));
            // Entries stand 64 apart though the height counts 60 a row: the first three are 100,
            // 164 and 228 below the top.
            EXPECT_EQ(entry->getParent()->getPosition(), ember::Vec2(2, kHeight - (100 + 64 * static_cast<float>(i))));
            // Its words 6 in from the button's left, 20 above its middle.
            const ember::Node* words = entry->getChildByTag(2001);
            EXPECT_EQ(words->getAnchorPoint(), ember::Vec2(0, 1));
            EXPECT_EQ(words->getPosition(),
                      ember::Vec2(6, std::trunc(entry->getContentSize().height / 2) + 20));
        }
        // Without this the next round's open would return this picker, still listing the old
        // codes.
        page->onCloseButton(nullptr);
    }
}

TEST_F(MacroPickerTest, ActionsAreWhatTheUnitsClassMayUse)
{
    struct Case
    {
        std::int32_t classId;
        Codes usable;
        Codes listed;
    };
    // Class 3 loses 2159, and class 1 loses 2101 and 2107; the rest keep their order.
    const Case cases[] = {
        {21, {0, 2001, 2002, 2003, 2004, 2159, 2160}, {0, 2001, 2002, 2003, 2004, 2159, 2160}},
        {22, {0, 2001, 2002, 2003, 2004, 2159, 2161}, {0, 2001, 2002, 2003, 2004, 2159, 2161}},
        {3, {0, 2001, 2002, 2003, 2004, 2107, 2159}, {0, 2001, 2002, 2003, 2004, 2107}},
        // Another class's bound skill, a code that is no skill.
        {1, {0, 2001, 2002, 2003, 2004, 2101, 2102, 2107}, {0, 2001, 2002, 2003, 2004, 2102}},
    };
    for (const Case& c : cases) {
        // Set before opening, since the picker's list has to reflect the unit's class and skills
        // at that moment.
        unit->classId = c.classId;
        unit->learnedSkills = c.usable;
        BattleMacroLayer* picker = open(1, "action");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->codes, c.listed) << c.classId;
        page->onCloseButton(nullptr);
    }
    // Skills by their own names, the rest by their texts, all green.
    ASSERT_NE(open(1, "action"), nullptr);
    // The unit still has the last case's class 1 and skills, so these six texts match {0, 2001,
    // 2002, 2003, 2004, 2102}.
    const std::vector<std::string> texts = {"None", "Attack", "Guard", "Retreat", "Hold", "Bash"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const ember::Node* entry = button("macro.pick." + std::to_string(i + 1));
        EXPECT_EQ(buttonText(entry), texts[i]);
        EXPECT_EQ(entry->getChildByTag(2001)->getColor(), ember::Color3B(133, 255, 150));
    }
}

TEST_F(MacroPickerTest, OpensBesideTheBarItEdits)
{
    BattleMacroLayer* picker = open(3, "condition");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(page->mode, kDetailMacroPicker);
    EXPECT_TRUE(page->locked);
    EXPECT_EQ(page->editingSlot, 2);
    EXPECT_EQ(picker->getParent(), screen);
    EXPECT_EQ(picker->getLocalZOrder(), 53);
    EXPECT_EQ(picker->getPosition(), ember::Vec2(kWidth / 2 - 250, 0));
    // Slot 3 is place 2, two bars of 82 below the first: 162 - 164 + 48 puts the cursor 46 above
    // the middle.
    EXPECT_EQ(page->macroCursor->getPosition(), ember::Vec2(kWidth / 2 - 323, kHeight / 2 + 162 - 2 * 82 + 48));
    EXPECT_EQ(page->closeMenu->getPosition(), ember::Vec2(kWidth / 2 - 138, kHeight - 30));
    EXPECT_NE(button("macro.close"), nullptr);
    EXPECT_FALSE(button("macro.slot.1.action")->isEnabled());
    EXPECT_FALSE(page->bestButton->isEnabled());
    // The dimmer fades in, so its full opacity is read only after some frames.
    frames(15);
    EXPECT_EQ(page->overlayDimmer->getOpacity(), 180);
    // Pressed again while it is open, the bars' buttons do nothing.
    page->onActionButton(button("macro.slot.1.action"));
    // The same pointer shows that the second press neither replaced the picker nor opened another.
    EXPECT_EQ(page->macroPicker, picker);
    page->onCloseButton(nullptr);

    // The action picker stands 171 points further left, its cursor mirrored.
    picker = open(3, "action");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getPosition(), ember::Vec2(kWidth / 2 - 421, 0));
    EXPECT_TRUE(dynamic_cast<ember::Sprite*>(page->macroCursor)->isFlippedX());

    // Before the end of the tutorial the bars' buttons do nothing.
    page->onCloseButton(nullptr);
    // The picker was closed just above; otherwise open would return the one still held and the
    // refusal could not be seen.
    user->tutorialProgress = 25;
    EXPECT_EQ(open(1, "condition"), nullptr);
    EXPECT_EQ(page->mode, kDetailIdle);
}

TEST_F(MacroPickerTest, AChoiceSetsTheSlotAndItsBarAndCloses)
{
    // Pick buttons count from 1, so macro.pick.4 is the fourth code here, 1103. Likewise
    // macro.pick.6 is 2102 in the skills below.
    user->ownedMacroCodes = {0, 1101, 1102, 1103};
    unit->learnedSkills = {0, 2001, 2002, 2003, 2004, 2102};
    open(3, "condition");
    // Cleared after opening, so that the list holds the sound of the choice alone.
    services.calls.clear();
    page->macroPicker->onItemSelected(button("macro.pick.4"));
    EXPECT_EQ(services.calls, std::vector<std::string>{"effect sound/se_click1.wav"});
    EXPECT_EQ(page->macroPicker, nullptr);
    EXPECT_EQ(named("macro.pick.1"), nullptr);
    EXPECT_EQ(page->mode, kDetailIdle);
    EXPECT_FALSE(page->locked);
    EXPECT_EQ(page->editingSlot, kNoEditingSlot);
    EXPECT_TRUE(page->bestButton->isEnabled());
    EXPECT_EQ(page->closeMenu->getPosition(), ember::Vec2(-150, -100));
    EXPECT_EQ(unit->macroConditions[2], 1103);
    // Choosing a condition leaves the action at 0: a slot may stand half set.
    EXPECT_EQ(unit->macroActions[2], 0);
    EXPECT_EQ(barText(2, kConditionLabelTag), "Weakest ally");
    EXPECT_EQ(barColour(2, kConditionLabelTag), ember::Color3B(133, 225, 255));
    // The code is held in three places, the unit's slot, the bar's label and the button, and a
    // choice must bring all of them into step.
    EXPECT_EQ(UnitDetail::codeOf(button("macro.slot.3.condition")), 1103);

    // A skill shows by its name.
    open(3, "action");
    page->macroPicker->onItemSelected(button("macro.pick.6"));
    EXPECT_EQ(unit->macroActions[2], 2102);
    EXPECT_EQ(barText(2, kActionLabelTag), "Bash");
    EXPECT_EQ(barColour(2, kActionLabelTag), ember::Color3B(133, 255, 150));
    EXPECT_EQ(UnitDetail::codeOf(button("macro.slot.3.action")), 2102);

    // The empty code empties the whole slot, from either picker.
    open(3, "action");
    // Pressed in the action picker while the slot holds {1103, 2102}, so the condition has to go
    // as well.
    page->macroPicker->onItemSelected(button("macro.pick.1"));
    EXPECT_EQ(slots(unit)[2], (MacroPair{0, 0}));
    EXPECT_EQ(barText(2, kConditionLabelTag), "None");
    EXPECT_EQ(barColour(2, kConditionLabelTag), kMacroEmptyColour);
    EXPECT_EQ(barColour(2, kActionLabelTag), kMacroEmptyColour);
    EXPECT_EQ(UnitDetail::codeOf(button("macro.slot.3.condition")), 0);
}

TEST_F(MacroPickerTest, ClosedWithoutAChoiceItLeavesTheMacrosAlone)
{
    // A copy taken before opening, so later changes to the unit can't alter what it is compared
    // with.
    const std::vector<MacroPair> before = slots(unit);
    open(1, "condition");
    page->onCloseButton(nullptr);
    EXPECT_EQ(slots(unit), before);
    EXPECT_EQ(page->macroPicker, nullptr);
    EXPECT_FALSE(page->locked);

    // The back key closes it too, and the page takes its buttons again.
    open(1, "action");
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_EQ(page->macroPicker, nullptr);
    EXPECT_EQ(page->mode, kDetailIdle);
    // One press of the back key closes just the picker; the detail view stays open beneath it.
    EXPECT_EQ(screen->viewMode, 1);
    EXPECT_FALSE(page->locked);
    EXPECT_EQ(slots(unit), before);
    // Opening another slot proves that the lock was really released, as the handlers refuse while
    // a picker is open.
    EXPECT_NE(open(2, "condition"), nullptr);
}

TEST_F(MacroPickerTest, BesideThePickerOnlyTheListedControlsWait)
{
    ASSERT_NE(open(2, "condition"), nullptr);
    // The picker's page disables the bars, its own buttons, the class
    // change and discharge buttons and the status panel's level-up and unit
    // steps; the rename button is not among them.
    EXPECT_FALSE(screen->unitStatus->previousButton->isEnabled());
    EXPECT_FALSE(screen->unitStatus->nextButton->isEnabled());
    EXPECT_FALSE(screen->unitStatus->levelUpButton->isEnabled());
    EXPECT_FALSE(screen->classChangeButton->isEnabled());
    EXPECT_FALSE(page->bestButton->isEnabled());
    ember::MenuItem* rename = button("formation.rename");
    ASSERT_NE(rename, nullptr);
    // Guards against a blanket lock of the whole screen: the set of disabled controls is a chosen
    // list.
    EXPECT_TRUE(rename->isEnabled());
    // Called directly rather than through the close button, so giving the controls back must be
    // part of this method itself.
    page->closeMacroPicker();
    EXPECT_TRUE(screen->unitStatus->previousButton->isEnabled());
    EXPECT_TRUE(page->bestButton->isEnabled());
}

} // namespace
