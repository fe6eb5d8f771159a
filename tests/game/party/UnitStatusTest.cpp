// The status panel: the numbers it shows of a unit (defence by its curve,
// special skill, the slots of its equipment), the item information box by
// grade, the level-up button's state, and stepping through the roster,
// also with an empty roster or a remembered index past it.
#include <gtest/gtest.h>

#include "FormationTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/Item.h"
#include "game/model/StatusTexts.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/BattleText.h"

namespace {

using formationtest::FormationTest;
using formationtest::kWidth;
using ember::Vec2;

// Opens the formation screen on a save the test has prepared, takes its status panel and compares
// the labels, icons and buttons with the save and with the unit shown. Roster, equipment and
// tutorial state are written before openPanel, so that the screen is built from them; button
// handlers are then called directly with a null sender. The panel works together with its owner: a
// step moves the roster index, and the board selection, the detail view and the remembered party
// selection must follow. Changes made to the shown unit have to reach its roster record when the
// panel moves on.
class UnitStatusTest : public FormationTest
{
protected:
    UnitStatus* openPanel()
    {
        FormationScene* screen = openFormation();
        // A screen that did not open comes back as null, so the caller's ASSERT_NE ends the test
        // instead of a null dereference here.
        return screen ? screen->unitStatus : nullptr;
    }
};

TEST_F(UnitStatusTest, ShowsTheUnitsNumbersAndItsEquipmentInItsSlots)
{
    // Slots 0, 2 and 3 are filled and slot 1 is left empty, so a panel that packed its icons
    // together would fail: the weapon must keep the third place, not move up to the second.
    user->roster[0].equipment[0] = {kItemHead, 11003, 0, 1, 10, 100, 0, 0, 2, 0, 0, 0};
    user->roster[0].equipment[2] = {kItemWeapon, 31001, 1, 1, 5, 0, 100, 0, 0, 0, 0, 0};
    user->roster[0].equipment[3] = {kItemAccessory, 41005, 0, 1, 3, 0, 0, 0, 0, 3, 1, 17};
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const Unit* unit = panel->shownUnit;
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->unitId, 10001);
    EXPECT_EQ(labelText(panel->unitNameLabel), "Unit10001");
    EXPECT_EQ(labelText(panel->classLevelLabel), "5");
    EXPECT_EQ(labelText(panel->unitLevelLabel), "5");
    EXPECT_EQ(labelText(panel->hpLabel), std::to_string(unit->maxHp));
    EXPECT_EQ(labelText(panel->attackLabel), std::to_string(unit->attack));
    EXPECT_EQ(labelText(panel->rangeLabel), "1");
    // Defence goes through the percent curve, so the raw number would be wrong here. The expected
    // text comes from the same helper, which means this line checks that the label uses the curve,
    // not the curve itself.
    EXPECT_EQ(labelText(panel->defenceLabel), defencePercentText(unit->defence, 2));
    EXPECT_EQ(labelText(panel->magicDefenceLabel), "3 %");
    EXPECT_EQ(labelText(panel->priceLabel), std::to_string(unit->cost));
    // The ring's special skill 17.
    EXPECT_EQ(labelText(panel->specialSkillLabel), "Giant");

    // Slot i is centred at (trunc(W/2 - 96) + 62 i, -80).
    for (int slot = 0; slot < 4; ++slot) {
        // With the test's width the first centre is x 472, so slot 3 lies at 472 + 186 = 658. The
        // icon checks below rely on slotCentre being right.
        EXPECT_EQ(panel->slotCentre(slot), Vec2(472.0f + 62.0f * slot, -80.0f));
    }
    // Icons carry tag 11 + slot and shadows 21 + slot, so the weapon in slot 2 is found under 13
    // and 23. Both nodes share one centre.
    for (int slot : {0, 2, 3}) {
        const ember::Node* icon = panel->getChildByTag(11 + slot);
        const ember::Node* shadow = panel->getChildByTag(21 + slot);
        ASSERT_NE(icon, nullptr) << slot;
        ASSERT_NE(shadow, nullptr) << slot;
        EXPECT_EQ(icon->getPosition(), panel->slotCentre(slot));
        EXPECT_EQ(shadow->getPosition(), panel->slotCentre(slot));
        EXPECT_EQ(icon->getLocalZOrder(), 11);
    }
    // Tag 12 is the icon of the empty slot 1: an empty slot gets no node at all, not a blank one.
    EXPECT_EQ(panel->getChildByTag(12), nullptr);

    // Another unit: its own slots (none) and no special skill.
    panel->onNextUnit(nullptr);
    EXPECT_EQ(panel->shownUnit->unitId, 10002);
    // The range spans the icon tags 11 to 14 and the shadow tags 21 to 24, so nothing of the first
    // unit's equipment may outlive the step.
    for (int tag = 11; tag <= 24; ++tag) EXPECT_EQ(panel->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(labelText(panel->specialSkillLabel), "None");
}

TEST_F(UnitStatusTest, ThePanelStandsWhereItsLayoutPutsIt)
{
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const float half = kWidth / 2;
    const Vec2 face(half, 120);
    const ember::Color3B classColour(0, 191, 254);
    // A row holds the name for the failure message, the node, its position, its anchor and its
    // z-order. The number labels anchor at their right edge, so longer values grow to the left and
    // the columns stay aligned. Item name and requirement share the point (14, 190): anchor y 0
    // puts the name above it, and anchor y 1 hangs the requirement below.
    formationtest::expectPlaced({
        {"class bar", panel->classBar, {half - 2, 134}, {0.5f, 0.5f}, 4},
        {"class level", panel->classLevelLabel, {half - 56, 124}, {0, 0}, 5},
        {"class name", panel->classNameLabel, {half - 4, 119}, {0, 0}, 5},
        {"unit level", panel->unitLevelLabel, {half - 92, 90}, {0, 0}, 5},
        {"unit name", panel->unitNameLabel, {half - 28, 82}, {0, 0}, 5},
        {"face", panel->faceSprite, face, {0.5f, 0}, 2},
        {"rename", panel->renameButton, face + Vec2(14, -18), {0.5f, 0.5f}, -1},
        {"previous", panel->previousButton, face + Vec2(-110, 60), {0.5f, 0.5f}, -1},
        {"next", panel->nextButton, face + Vec2(104, 60), {0.5f, 0.5f}, -1},
        {"HP", panel->hpLabel, {half + 108, 64}, {1, 0}, 2},
        {"attack", panel->attackLabel, {half - 12, 64}, {1, 0}, 2},
        {"magic", panel->magicLabel, {half - 12, 43}, {1, 0}, 2},
        {"defence", panel->defenceLabel, {half - 12, 22}, {1, 0}, 2},
        {"magic defence", panel->magicDefenceLabel, {half - 12, 1}, {1, 0}, 2},
        {"speed", panel->speedLabel, {half + 108, 43}, {1, 0}, 2},
        {"critical", panel->criticalLabel, {half + 108, 22}, {1, 0}, 2},
        {"range", panel->rangeLabel, {half + 108, 1}, {1, 0}, 2},
        {"special skill", panel->specialSkillLabel, {half - 50, -24}, {0, 0}, 2},
        {"level-up price", panel->priceLabel, {half + 110, -166}, {1, 0}, 2},
        {"level up", panel->levelUpButton, {half - 4, -214}, {0.5f, 0.5f}, -1},
        {"item name", panel->itemNameLabel, {14, 190}, {0, 0}, 2},
        {"item requirement", panel->itemRequirementLabel, {14, 190}, {0, 1}, 2},
        {"item bonus", panel->itemBonusLabel, {14, 104}, {0, 1}, 2},
        {"item price", panel->itemSellPriceLabel, {14, 8}, {0, 0}, 2},
    });
    EXPECT_EQ(panel->classLevelLabel->getColor(), classColour);
    EXPECT_EQ(panel->classNameLabel->getColor(), classColour);
    EXPECT_EQ(panel->specialSkillLabel->getColor(), ember::Color3B(152, 245, 104));
    EXPECT_FLOAT_EQ(panel->priceLabel->getScale(), 0.35f);
    // A horizontal scale of -1 mirrors the button's picture, so the arrow points the other way.
    EXPECT_EQ(panel->previousButton->getScaleX(), -1.0f);
    // The box has to stay well above the equipment icons, which sit at z-order 11.
    EXPECT_EQ(panel->itemInfoBox->getLocalZOrder(), 31);
    // The class level as a bare number.
    EXPECT_EQ(labelText(panel->classLevelLabel), std::to_string(panel->shownUnit->getLevel()));
}

TEST_F(UnitStatusTest, ItemBoxByGrade)
{
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // A level 7 weapon of type 1 that needs level 1: the shown unit, at level 5, can use it. The
    // 12, 3 and 17 in the record come out below as attack, defence and special skill, while the
    // zeros leave no line.
    Item* item = Item::createWithRecord({kItemWeapon, 31001, 1, 7, 1, 0, 12, 0, 3, 0, 0, 17}, false);
    ASSERT_NE(item, nullptr);
    panel->lastTouchPoint = Vec2(600, 300);
    panel->fillItemInfo(item);
    EXPECT_EQ(labelText(panel->itemRequirementLabel), "Req Lv 1|Epic|Weapon|Swords");
    EXPECT_EQ(panel->itemNameLabel->getColor(), ember::Color3B(255, 114, 0));
    EXPECT_EQ(panel->itemRequirementLabel->getColor(), ember::Color3B(160, 241, 131));
    EXPECT_EQ(labelText(panel->itemBonusLabel), "Att +12\nDef +3%\nGiant");
    EXPECT_EQ(labelText(panel->itemSellPriceLabel), "Sells for " + std::to_string(item->getSellPrice()));
    // The box opens 290 points left of the touch and at its height: 600 - 290 = 310.
    EXPECT_EQ(panel->itemInfoBox->getPosition(), Vec2(310, 300));

    struct Case
    {
        std::int32_t level;
        std::int32_t requiredLevel;
        std::int32_t weaponType;
        const char* grade;
        ember::Color3B name;
        ember::Color3B requirement;
    };
    const ember::Color3B usable(160, 241, 131);
    // Grade does not rise steadily with the item level: 7 is Epic, yet 11 is Normal again. The
    // last two rows cannot be used by the level 5 unit, one for needing level 6 and one for its
    // weapon type 2. Red then replaces the grade colour on the name as well, while the grade text
    // stays Epic.
    const Case cases[] = {
        {1, 1, 0, "Normal", ember::Color3B::WHITE, usable},
        {11, 1, 1, "Normal", ember::Color3B::WHITE, usable},
        {7, 6, 1, "Epic", ember::Color3B::RED, ember::Color3B::RED},
        {7, 1, 2, "Epic", ember::Color3B::RED, ember::Color3B::RED},
    };
    for (const Case& c : cases) {
        // The same item is altered and shown again, so a colour left over from the previous row
        // would be caught too.
        item->level = c.level;
        item->requiredLevel = c.requiredLevel;
        item->weaponType = c.weaponType;
        panel->fillItemInfo(item);
        EXPECT_NE(labelText(panel->itemRequirementLabel).find(c.grade), std::string::npos) << c.level;
        EXPECT_EQ(panel->itemNameLabel->getColor(), c.name) << c.level << " " << c.requiredLevel;
        EXPECT_EQ(panel->itemRequirementLabel->getColor(), c.requirement) << c.level << " " << c.requiredLevel;
    }
    // An item with no bonus prints no line.
    Item* plain = Item::createWithRecord({kItemAccessory, 41005, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, false);
    // Weapon type 0 reads as "All units", and the zero special skill adds neither a line nor the
    // word "None".
    panel->fillItemInfo(plain);
    EXPECT_EQ(labelText(panel->itemBonusLabel), "");
    EXPECT_EQ(labelText(panel->itemRequirementLabel), "Req Lv 1|Normal|Accessory|All units");

    // Near the top of the screen the box opens 226 points lower.
    panel->lastTouchPoint = Vec2(600, 500);
    panel->showItemInfo(plain);
    // The touch point is turned into the panel's own coordinates first, then moved 290 left and
    // 226 down.
    EXPECT_EQ(panel->itemInfoBox->getPosition(), Vec2(600, 500) - panel->getPosition() + Vec2(-290, -226));
}

TEST_F(UnitStatusTest, LevelUpButtonFollowsTheGoldAndTheLevelCap)
{
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    Unit* unit = panel->shownUnit;
    ASSERT_NE(unit, nullptr);
    struct Case
    {
        double gold;
        std::int32_t level;
        bool enabled;
    };
    // The price is read once, before the loop changes anything. Gold equal to the price is enough
    // and one less is not; at level 9999 the cap closes the button however much gold there is.
    const Case cases[] = {
        {1000, 5, true}, {static_cast<double>(unit->cost), 5, true}, {unit->cost - 1.0, 5, false}, {1e9, 9999, false}};
    for (const Case& c : cases) {
        user->gold = c.gold;
        unit->level = c.level;
        // The rows write gold and level straight into the objects, so the button has to be told to
        // look again.
        panel->refreshLevelUpButton();
        EXPECT_EQ(panel->levelUpButton->isEnabled(), c.enabled) << c.gold;
        // Disabled: the button dark grey, its caption lighter grey; no
        // picture of its own.
        EXPECT_EQ(panel->levelUpButton->getColor(), c.enabled ? ember::Color3B::WHITE : kDisabledButtonTint)
            << c.gold;
        EXPECT_EQ(panel->levelUpCaption->getColor(), c.enabled ? ember::Color3B::WHITE : kDisabledCaptionTint)
            << c.gold;
        EXPECT_EQ(panel->levelUpButton->getDisabledImage(), nullptr);
    }
    // The loop compares against these constants and would pass with other shades, so their values
    // are pinned here.
    EXPECT_EQ(kDisabledButtonTint, ember::Color3B(50, 50, 50));
    EXPECT_EQ(kDisabledCaptionTint, ember::Color3B(100, 100, 100));
}

TEST_F(UnitStatusTest, PreviousAndNextWrapAndWriteTheShownUnitBack)
{
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    FormationScene* screen = panel->owner;
    UnitListLayer* roster = screen->unitSet->unitListLayer;
    // The new name is set on the live unit alone; it should reach the roster record when the step
    // leaves this unit.
    panel->shownUnit->name = "Renamed";
    panel->onPreviousUnit(nullptr);
    // Four units: going back from 0 wraps to 3, and the next step returns to 0.
    EXPECT_EQ(panel->rosterIndex, 3);
    EXPECT_EQ(panel->shownUnit, roster->units.at(3));
    EXPECT_EQ(screen->unitSet->selectedUnit, roster->units.at(3));
    EXPECT_EQ(screen->unitDetail->unit, roster->units.at(3));
    // The glow sits 35 points above the roster place, so the offset belongs to the marker and not
    // to rosterPoint.
    EXPECT_EQ(roster->selectionGlow->getPosition(), rosterPoint(3) + Vec2(0, 35));
    EXPECT_EQ(game()->partySelection, 3);
    EXPECT_EQ(user->roster[0].name, "Renamed");
    panel->onNextUnit(nullptr);
    EXPECT_EQ(panel->rosterIndex, 0);
    panel->onNextUnit(nullptr);
    EXPECT_EQ(panel->shownUnit->unitId, 10002);
    // Stepping shows a unit; it never picks one up.
    EXPECT_EQ(screen->unitSet->heldUnit, nullptr);

    // A unit on the board is marked where it stands.
    EXPECT_EQ(screen->unitSet->selectCursor->getPosition(), tilePoint(1, 1) + Vec2(0, 100));
}

TEST_F(UnitStatusTest, AnIndexPastTheRosterReadsNothingOutsideIt)
{
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    Unit* first = panel->shownUnit;
    first->name = "Kept";
    // Puts the index well past the last of the roster's units, as a remembered selection from a
    // longer roster could.
    panel->rosterIndex = 10;
    panel->onPreviousUnit(nullptr);
    // Going back simply subtracts one, 10 to 9, and does not clamp. Since 9 is still outside the
    // roster, the shown unit has to stay as it was.
    EXPECT_EQ(panel->rosterIndex, 9);
    EXPECT_EQ(panel->shownUnit, first);
    EXPECT_EQ(game()->partySelection, 9);
    // The name lands in record 0 although the index was 10: the write-back must not use the index
    // as a position.
    EXPECT_EQ(user->roster[0].name, "Kept");
    panel->onNextUnit(nullptr);
    // Going on from 9 finds no tenth unit and wraps to 0, which brings the index back into range.
    EXPECT_EQ(panel->rosterIndex, 0);
    EXPECT_EQ(panel->shownUnit, first);
}

TEST_F(UnitStatusTest, AnEmptyRosterShowsNoUnitAndStepsNowhere)
{
    user->roster.clear();
    // The formation still names unit 10001, whose record is gone. Such an entry must be passed
    // over, which the empty placedUnits shows.
    user->formations[0] = {{1, 10001, 0, 0}};
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    FormationScene* screen = panel->owner;
    EXPECT_EQ(screen->unitSet->selectedUnit, nullptr);
    EXPECT_TRUE(screen->unitSet->placedUnits.empty());
    EXPECT_EQ(panel->shownUnit, nullptr);
    EXPECT_FALSE(panel->levelUpButton->isEnabled());
    panel->onPreviousUnit(nullptr);
    panel->onNextUnit(nullptr);
    // With a count of zero, wrapping back from 0 would give -1, so both steps must leave the index
    // alone.
    EXPECT_EQ(panel->rosterIndex, 0);
    EXPECT_EQ(panel->shownUnit, nullptr);
    // The roster takes no touch without a selected unit; the board's hold
    // nothing.
    drag({rosterPoint(0), {500, 200}, tilePoint(0, 0)});
    EXPECT_TRUE(screen->unitSet->placedUnits.empty());
    // Opening and leaving the detail view must also cope with no unit selected, and end in view
    // mode 0.
    screen->onDetail(nullptr);
    screen->onBack(nullptr);
    EXPECT_EQ(screen->viewMode, 0);
}

TEST_F(UnitStatusTest, StepsWaitForTheTutorialAndTheMacroPicker)
{
    user->tutorialProgress = 25;
    UnitStatus* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Drops whatever opening the screen reported, so the check below sees calls from the three
    // handlers alone.
    services.calls.clear();
    panel->onNextUnit(nullptr);
    panel->onPreviousUnit(nullptr);
    panel->onRename(nullptr);
    EXPECT_EQ(panel->rosterIndex, 0);
    EXPECT_TRUE(services.calls.empty());
    // With the tutorial done, the picker is the one thing left that can block the step.
    user->tutorialProgress = kTutorialFinished;
    panel->owner->unitDetail->mode = kDetailMacroPicker;
    panel->onNextUnit(nullptr);
    EXPECT_EQ(panel->rosterIndex, 0);
    // The counter-check: the same call now moves to 1, so it was the picker's mode that held it
    // back.
    panel->owner->unitDetail->mode = kDetailIdle;
    panel->onNextUnit(nullptr);
    EXPECT_EQ(panel->rosterIndex, 1);
}

} // namespace
