// The roster strip: its slots and decorations, the skills a listed unit has
// reached, the first selection, following the finger and coasting.
#include <gtest/gtest.h>

#include <cmath>

#include "FormationTestSupport.h"
#include "ember/2d/Sprite.h"
#include "game/ui/BattleText.h"

namespace {

using formationtest::FormationTest;
using formationtest::kWidth;
using ember::Vec2;

// Checks the roster strip that opening the formation screen builds from the user's roster, one
// unit per record in the same order. The selection is shared between the strip, the status panel
// and the game's remembered index, so the tests compare all of them. Scrolling is tested by
// calling the strip's handlers with fixed steps, and also with a simulated finger over real
// frames. The strip's position is 0 at its start and goes negative towards later units, and
// scrollPosition has to follow it.
class FormationRosterTest : public FormationTest
{};

TEST_F(FormationRosterTest, SlotsUnitsAndPlaceholders)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitListLayer* roster = screen->unitSet->unitListLayer;
    ASSERT_EQ(roster->units.size(), 4u);
    // Slots stand 130 points apart from x 380: slot 49 is at 380 + 49 * 130 = 6750. The fraction
    // in 640.5 is dropped, so y stays a whole number.
    EXPECT_EQ(UnitListLayer::slotPosition(0, 640), Vec2(380, 444));
    EXPECT_EQ(UnitListLayer::slotPosition(49, 640), Vec2(6750, 444));
    EXPECT_EQ(UnitListLayer::slotPosition(1, 640.5f), Vec2(510, 444));
    // Index i means the same unit in the strip and in the user's roster; the selection index
    // relies on this.
    for (std::size_t i = 0; i < roster->units.size(); ++i) {
        const Unit* unit = roster->units.at(i);
        EXPECT_EQ(unit->getPosition(), rosterPoint(static_cast<int>(i)));
        EXPECT_EQ(unit->unitId, user->roster[i].unitId);
        EXPECT_EQ(unit->getLocalZOrder(), 2);
        ASSERT_NE(unit->sprite, nullptr);
        EXPECT_EQ(labelText(unit->sprite->getChildByTag(kRosterNameTag)), unit->name);
        EXPECT_EQ(labelText(unit->sprite->getChildByTag(kRosterLevelTag)), std::to_string(user->roster[i].level));
        EXPECT_EQ(labelText(unit->sprite->getChildByTag(kRosterRatioTag)), std::to_string(unit->ratio));
        EXPECT_NE(unit->joinMark, nullptr);
    }
    int placeholders = 0;
    for (const ember::Node* child : roster->getChildren()) {
        // Placeholders are recognised by z-order 1 and by standing exactly on a slot. Units take
        // slots 0 to 3, so slots 4 to 49 leave 46.
        for (int slot = 4; slot < kRosterSlotCount; ++slot) {
            if (child->getLocalZOrder() == 1 && child->getPosition() == rosterPoint(slot)) ++placeholders;
        }
    }
    EXPECT_EQ(placeholders, 46);
    // The first unit is selected, and the glow stands over it.
    EXPECT_EQ(screen->unitSet->selectedUnit, roster->units.at(0));
    EXPECT_EQ(roster->selectionGlow->getPosition(), rosterPoint(0) + Vec2(0, 35));
    EXPECT_EQ(game()->partySelection, 0);
}

TEST_F(FormationRosterTest, EachUnitsDecorationsStandWhereTheLayoutPutsThem)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    const Unit* unit = screen->unitSet->unitListLayer->units.at(0);
    ASSERT_NE(unit->sprite, nullptr);
    const ember::Size size = unit->sprite->getContentSize();
    // The centre is cut to whole points, as the layout does: a width of 135 would give 67, not
    // 67.5.
    const Vec2 c(std::trunc(size.width / 2), std::trunc(size.height / 2));
    const ember::Node* ratio = unit->sprite->getChildByTag(kRosterRatioTag);
    const ember::Node* level = unit->sprite->getChildByTag(kRosterLevelTag);
    const ember::Node* name = unit->sprite->getChildByTag(kRosterNameTag);
    ASSERT_TRUE(ratio && level && name);
    // Each row holds a name for messages, the node, its position on the unit's body, its anchor
    // and its z-order.
    formationtest::expectPlaced({
        {"weight", ratio, c + Vec2(42, -46), {0.4f, 0}, 3},
        {"join mark", unit->joinMark, c, {0.5f, 0.5f}, 3},
        {"name", name, {c.x, c.y - 60}, {0.5f, 0.5f}, 2},
        {"level", level, c + Vec2(-28, -46), {0, 0}, 3},
    });
    EXPECT_FLOAT_EQ(ratio->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(level->getScale(), 0.5f);
    EXPECT_EQ(ratio->getOpacity(), 180);
    EXPECT_EQ(ratio->getColor(), ember::Color3B(0, 198, 255));
    // The level plate: the one other picture on the body at z-order 2.
    int plates = 0;
    // The plate is looked up by place and z-order. The name label shares that z-order and is
    // therefore left out by pointer.
    for (const ember::Node* child : unit->sprite->getChildren()) {
        if (child != name && child->getLocalZOrder() == 2 && child->getPosition() == c + Vec2(-52, -50)) ++plates;
    }
    EXPECT_EQ(plates, 1);
}

TEST_F(FormationRosterTest, ShortNamesArePaddedToEightCharacters)
{
    // Has to be set before the screen opens, as the label is made while the strip is built. Three
    // letters get five spaces.
    user->roster[0].name = "Ana";
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    const Unit* unit = screen->unitSet->unitListLayer->units.at(0);
    EXPECT_EQ(labelText(unit->sprite->getChildByTag(kRosterNameTag)), "Ana     ");
}

TEST_F(FormationRosterTest, ListedUnitsLearnTheSkillsTheirClassLevelReached)
{
    // Soldier skills need class levels 5, 8 and 20.
    user->roster[0] = formationtest::record(1, 10001, 9);
    // A skill the record already has must survive next to those reached by level.
    user->roster[0].skills = {2150};
    user->roster[3] = formationtest::record(1, 10004, 4);
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    const UnitListLayer* roster = screen->unitSet->unitListLayer;
    // Level 9 has passed 5 and 8 but not 20, so two skills join the one already there. Level 4 has
    // reached none.
    EXPECT_EQ(roster->findUnit(10001)->learnedSkills, (std::vector<std::int32_t>{2102, 2103, 2150}));
    EXPECT_EQ(roster->findUnit(10004)->learnedSkills, std::vector<std::int32_t>{});
    // Nothing is saved by listing.
    EXPECT_EQ(user->roster[0].skills, std::vector<std::int32_t>{2150});
}

TEST_F(FormationRosterTest, FirstSelectionAndTheRememberedUnit)
{
    // The flag decides whether the remembered index counts: without it, 3 is ignored and unit 0
    // selected. With four units, 4 is one past the end and -99 lies before the start, so both fall
    // back to 0.
    struct Case
    {
        bool reopen;
        std::int32_t remembered;
        std::int32_t selected;
    };
    // A remembered index that no longer names a unit selects the first.
    const Case cases[] = {{false, 3, 0}, {true, 2, 2}, {true, 4, 0}, {true, -99, 0}};
    for (const Case& c : cases) {
        // Both values are set in every round, because opening the screen overwrites the index and
        // clears the flag.
        game()->hasPartySelection = c.reopen;
        game()->partySelection = c.remembered;
        FormationScene* screen = openFormation();
        ASSERT_NE(screen, nullptr);
        const UnitListLayer* roster = screen->unitSet->unitListLayer;
        EXPECT_EQ(screen->unitSet->selectedUnit, roster->units.at(c.selected)) << c.remembered;
        EXPECT_EQ(game()->partySelection, c.selected);
        EXPECT_EQ(screen->unitStatus->rosterIndex, c.selected);
        EXPECT_EQ(screen->unitStatus->shownUnit, roster->units.at(c.selected));
        // The flag is used up by one opening, so the next one starts from the first unit unless it
        // is set again.
        EXPECT_FALSE(game()->hasPartySelection);
    }
}

TEST_F(FormationRosterTest, CoastsBackFromBeyondItsStartAFifthAtATime)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitListLayer* roster = screen->unitSet->unitListLayer;
    // The director's own frames must not step the strip meanwhile.
    roster->setPosition(40, 0);
    // State 2 is coasting and 0 is at rest; updateScroll() puts the strip at rest by itself.
    roster->scrollState = 2;
    // Each step takes back 5 * dt of the distance beyond the start: 5 * 0.04 = 0.2, so 40 loses 8
    // and becomes 32.
    roster->updateScroll(0.04f);
    EXPECT_FLOAT_EQ(roster->getPositionX(), 32.0f);
    EXPECT_EQ(roster->scrollPosition, roster->getPosition());
    float expected = 32.0f;
    int steps = 1;
    // The limit of 100 steps ends the loop even if the strip never comes to rest; the state check
    // below then fails.
    while (roster->scrollState == 2 && steps < 100) {
        roster->updateScroll(0.04f);
        expected -= 0.2f * expected;
        EXPECT_NEAR(roster->getPositionX(), expected, 1e-3f) << steps;
        ++steps;
    }
    EXPECT_EQ(roster->scrollState, 0);
    // The last step was the first of 0.1 point or less.
    EXPECT_LE(roster->getPositionX(), 0.4f);
    // A step of at most 0.1 starts at 0.5 or less and so ends at 0.4 or less. The step before it
    // was larger, so it ended above 0.4, and four fifths of that is above 0.32.
    EXPECT_GT(roster->getPositionX(), 0.32f);

    // Inside its bounds the velocity decays by (1 - 5 dt) per frame.
    roster->setPosition(-100, 0);
    // The velocity decays before it is applied: 12 * 0.8 = 9.6 for the first step, then 9.6 * 0.8
    // = 7.68. A positive velocity moves the strip left.
    roster->scrollVelocity = 12.0f;
    roster->scrollState = 2;
    roster->updateScroll(0.04f);
    EXPECT_FLOAT_EQ(roster->getPositionX(), -109.6f);
    roster->updateScroll(0.04f);
    EXPECT_FLOAT_EQ(roster->getPositionX(), -109.6f - 7.68f);
}

TEST_F(FormationRosterTest, FollowsTheFingerLessBeyondItsStart)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitListLayer* roster = screen->unitSet->unitListLayer;
    // The share of the movement that is followed shrinks with the distance beyond an end: all 20
    // at the start, 10 at half a screen width beyond, none at a full width. The last case mirrors
    // this at the far end, where the 6900-point strip has its limit at kWidth - 6900.
    const struct
    {
        float x;
        float moved;
    } cases[] = {{0, -20}, {-500, -20}, {kWidth / 2, -10}, {kWidth, 0}, {-6900 + kWidth / 2, -10}};
    for (const auto& c : cases) {
        roster->setPosition(c.x, 0);
        roster->touchMoved(Vec2(-20, 0));
        EXPECT_FLOAT_EQ(roster->getPositionX(), c.x + c.moved) << c.x;
        // The velocity keeps the finger's full 20, with the sign turned, even where the strip
        // itself moved less or not at all.
        EXPECT_FLOAT_EQ(roster->scrollVelocity, 20.0f);
        EXPECT_EQ(roster->scrollPosition, roster->getPosition());
    }
}

TEST_F(FormationRosterTest, AFingerScrollsItAndItCoastsOn)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitListLayer* roster = screen->unitSet->unitListLayer;
    // Right of the last unit: no unit is picked.
    ember::test::Finger one = finger();
    one.down({1000, 444});
    frames(1);
    one.move({960, 444});
    frames(1);
    one.move({900, 444});
    // Both moves add up: 40 + 60 points to the left.
    EXPECT_FLOAT_EQ(roster->getPositionX(), -100.0f);
    one.up({900, 444});
    EXPECT_EQ(roster->scrollState, 2);
    // Only the last move sets the speed of coasting, not the sum or the mean of both.
    EXPECT_FLOAT_EQ(roster->scrollVelocity, 60.0f);
    frames(1);
    // One frame of 1/60 s leaves 60 * (1 - 5/60) = 55 points of velocity, so the strip comes to
    // about -155.
    EXPECT_NEAR(roster->getPositionX(), -100.0f - 60.0f * (1 - 5.0f / 60.0f), 0.5f);
    // Five seconds are ample for the velocity to die away.
    frames(300);
    EXPECT_EQ(roster->scrollState, 0);
    EXPECT_EQ(screen->unitSet->heldUnit, nullptr);
    // Back to the board view shows the strip from its start.
    screen->showDetail(true);
    screen->showDetail(false);
    EXPECT_EQ(roster->getPosition(), Vec2::ZERO);
    // The stored scroll position has to be reset along with the node's own, as the two must stay
    // equal.
    EXPECT_EQ(roster->scrollPosition, Vec2::ZERO);
}

TEST_F(FormationRosterTest, TouchesLeftOfTheStripAreNotItsOwn)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitListLayer* roster = screen->unitSet->unitListLayer;
    roster->setPosition(-120, 0);
    // Set by hand to match, since the strip is placed here directly and not through its scrolling.
    roster->scrollPosition = roster->getPosition();
    // Unit 0 now stands at x 260: the strip does not take it there.
    EXPECT_FALSE(roster->touchBegan(Vec2(260, 444)));
    // A touch that is turned down must not leave the strip locked.
    EXPECT_FALSE(roster->locked);
    EXPECT_TRUE(roster->touchBegan(Vec2(390, 444)));
    EXPECT_TRUE(roster->locked);
    // With the strip at -120, unit 1 stands at 510 - 120 = 390. If the scroll were ignored, the
    // same touch would fall on unit 0 at 380.
    EXPECT_EQ(screen->unitSet->selectedUnit, roster->units.at(1));
}

} // namespace
