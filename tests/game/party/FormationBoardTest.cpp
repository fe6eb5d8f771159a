// The formation board: its tiles and their diamond hit test, the capacity
// by class ratio, the five sets and their arrows, and sets that name units
// no longer in the roster.
#include <gtest/gtest.h>

#include <optional>

#include "FormationTestSupport.h"
#include "game/ui/BattleText.h"

namespace {

using formationtest::FormationTest;
using formationtest::kWidth;
using ember::Vec2;

// Sets up the user's record, opens the formation screen from it and reads the result off the
// screen's UnitSet. Data runs from user->formations to the placed units, and from those to the
// used capacity, its label and the joined flags in the roster list; saveFormation takes the board
// back to the record. Changes to the record therefore come before openFormation. The record counts
// sets from 0 (currentFormation), while the board counts them from 1 (currentSetNumber).
class FormationBoardTest : public FormationTest
{};

TEST_F(FormationBoardTest, TilesAndTheirDiamonds)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitSet* set = screen->unitSet;
    EXPECT_EQ(set->boardOrigin, Vec2(676, 134));
    // The tiles lie in one list, three to a row, so the index is 3 * row + column. Tile 5 is
    // column 2, row 1, and its place is (120 - 60, -60 + 60 + 30) = (60, 30).
    ASSERT_EQ(set->tiles.size(), 12u);
    // Row by row, each at (60c - 60r, -60 + 30c + 30r).
    const Vec2 expected[12] = {{0, -60},   {60, -30},   {120, 0},  {-60, -30}, {0, 0},    {60, 30},
                               {-120, 0}, {-60, 30},   {0, 60},   {-180, 30}, {-120, 60}, {-60, 90}};
    for (int i = 0; i < 12; ++i) {
        const MapTile* tile = set->tiles.at(i);
        EXPECT_EQ(tile->column, i % 3);
        EXPECT_EQ(tile->row, i / 3);
        EXPECT_EQ(tile->position, expected[i]) << i;
        EXPECT_EQ(tile->centre, tile->position);
        EXPECT_EQ(tile->getName(), "formation.tile." + std::to_string(i % 3) + "." + std::to_string(i / 3));
    }

    // Points are in the same space as boardOrigin, so a tile's own point is the origin plus its
    // position: (676, 134) + (0, -60) = (676, 74) for tile (0, 0). An empty optional means that no
    // tile may be found there.
    struct Case
    {
        Vec2 point;
        std::optional<std::pair<int, int>> tile;
        const char* what;
    };
    // A diamond reaches 60 to either side and 30 up and down, and a point is inside while |dx| /
    // 60 + |dy| / 30 is below 1. At (706, 149) the distance from tile (1, 1) is (30, 15), giving
    // 0.5 + 0.5 = 1, so the shared edge belongs to neither neighbour. At (705, 74) it is 29 / 60
    // and still a hit.
    const Case cases[] = {
        {{676, 74}, {{0, 0}}, "tile (0, 0)'s point"},
        {{736, 74}, std::nullopt, "the diamond's right corner"},
        {{616, 74}, std::nullopt, "the diamond's left corner"},
        {{676, 134}, {{1, 1}}, "the origin, tile (1, 1)'s point"},
        {{706, 149}, std::nullopt, "the edge between (1, 1) and (2, 1)"},
        {{676, 104}, std::nullopt, "the corner between (0, 0) and (1, 1)"},
        {{705, 74}, {{0, 0}}, "inside near the right corner"},
        {{676, 103.9f}, {{0, 0}}, "inside near the top corner"},
        {{736, 164}, {{2, 1}}, "tile (2, 1)'s point"},
        {{496, 164}, {{0, 3}}, "tile (0, 3)'s point"},
        {{400, 300}, std::nullopt, "far from the board"},
    };
    for (const Case& c : cases) {
        const MapTile* tile = set->getTileAt(c.point);
        // A miss has to be settled before the assertion below, which would end the whole test on a
        // null tile.
        if (!c.tile) {
            EXPECT_EQ(tile, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(tile, nullptr) << c.what;
        EXPECT_EQ(std::make_pair(tile->column, tile->row), *c.tile) << c.what;
    }
}

TEST_F(FormationBoardTest, OpensOnTheCurrentSetWithItsCapacity)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitSet* set = screen->unitSet;
    EXPECT_EQ(set->currentSetNumber, 1);
    // An entry is class, unit id, column, row. The class repeats what the roster holds for that
    // id, and the id is what ties the placed unit to its roster unit.
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{1, 10001, 0, 0}, {3, 10002, 1, 1}}));
    // A soldier (ratio 2) and a scout (ratio 3); rank level 0 gives 8.
    EXPECT_EQ(user->formationCapacity, 8);
    EXPECT_EQ(set->usedCapacity, 5);
    EXPECT_EQ(labelText(set->capacityLabel), "5 / 8");
    EXPECT_EQ(set->capacityLabel->getColor(), ember::Color3B::WHITE);
    // The units stand on their tiles, lower ones in front.
    for (Unit* unit : set->placedUnits) {
        EXPECT_EQ(unit->getPosition(), set->standingPoint(UnitSet::tileOf(unit)));
        // The order falls as y rises, so a unit at y 100 gets 900 and is drawn over one at y 130
        // with 870. The cast drops any fraction.
        EXPECT_EQ(unit->getLocalZOrder(), static_cast<int>(1000 - unit->getPosition().y));
        EXPECT_EQ(unit->getParent(), set);
    }
    // The joined flag marks the roster units that stand on the set being shown; 10003 is in the
    // roster but not in this set, so its flag stays off.
    const UnitListLayer* roster = set->unitListLayer;
    EXPECT_TRUE(roster->findUnit(10001)->joined);
    EXPECT_TRUE(roster->findUnit(10002)->joined);
    EXPECT_FALSE(roster->findUnit(10003)->joined);
}

TEST_F(FormationBoardTest, TheBoardStandsWhereItsLayoutPutsIt)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitSet* set = screen->unitSet;
    const float half = kWidth / 2;
    // Each row gives a label for failures, the node, and the place and drawing values expected of
    // it. The two arrows are placed relative to their parent, which stands at (half + 80, 0), so
    // they come out at half - 180 and half + 340 across.
    formationtest::expectPlaced({
        {"board", set->boardArt, {half + 80, 140}, {0.5f, 0.5f}, 2},
        {"capacity box", set->capacityBackdrop, {half + 245, 40}, {1, 1}, 2},
        {"capacity", set->capacityLabel, {half + 241, 38}, {1, 1}, 3},
        {"set number", set->setNumberSprite, {half + 90, 50}, {1, 1}, 2},
        {"set marker", set->setMarker, {half - 115, 32}, {0.5f, 0.5f}, 4},
        {"cursor", set->selectCursor, {2000, 1000}, {0.5f, 0.5f}, 1000},
        {"roster", set->unitListLayer, {0, 0}, {0.5f, 0.5f}, 3},
        {"previous set", button("formation.setprev"), {-260, 220}, {0.5f, 0.5f}, -1},
        {"next set", button("formation.setnext"), {260, 220}, {0.5f, 0.5f}, -1},
    });
    // The previous arrow is the picture turned round by a negative horizontal scale, so code that
    // sets its scale has to keep the sign.
    EXPECT_EQ(button("formation.setprev")->getScaleX(), -1.0f);
    EXPECT_EQ(button("formation.setprev")->getParent()->getPosition(), Vec2(half + 80, 0));
    // The dots run from half - 115 in steps of 17.5 to half - 45. The marker checked above starts
    // on the first of them because the screen opens on set 1.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(set->setDotPositions[i], Vec2(half - 115 + 17.5f * i, 32)) << i;
}

TEST_F(FormationBoardTest, CapacityLabelTurnsRedOnePointOver)
{
    struct Case
    {
        std::vector<FormationEntry> entries;
        int used;
        ember::Color3B colour;
    };
    // The ratios are 2 for class 1, 3 for class 3 and 4 for class 8. The second case is 2 + 2 + 4
    // = 8, equal to the capacity and still white; the third swaps one class 1 unit for a class 3
    // unit, making 9, the first total to turn red.
    const Case cases[] = {
        {{}, 0, ember::Color3B::WHITE},
        {{{1, 10001, 0, 0}, {1, 10004, 1, 0}, {8, 10003, 2, 0}}, 8, ember::Color3B::WHITE},
        {{{1, 10001, 0, 0}, {3, 10002, 1, 0}, {8, 10003, 2, 0}}, 9, ember::Color3B::RED},
    };
    for (const Case& c : cases) {
        // The set is replaced before the screen is opened again, so each pass builds a new board
        // from its own entries.
        user->formations[0] = c.entries;
        FormationScene* screen = openFormation();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->unitSet->usedCapacity, c.used);
        EXPECT_EQ(labelText(screen->unitSet->capacityLabel), std::to_string(c.used) + " / 8");
        EXPECT_EQ(screen->unitSet->capacityLabel->getColor(), c.colour);
    }
}

TEST_F(FormationBoardTest, ArrowsWrapAndEachSetKeepsItsUnits)
{
    // Only the last set is filled besides the first, so stepping back from set 1 shows the wrap by
    // its content as well as by its number.
    user->formations[4] = {{8, 10003, 2, 3}};
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitSet* set = screen->unitSet;

    set->previousSet(nullptr);
    EXPECT_EQ(set->currentSetNumber, 5);
    EXPECT_EQ(user->currentFormation, 4);
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{8, 10003, 2, 3}}));
    EXPECT_EQ(set->usedCapacity, 4);
    const UnitListLayer* roster = set->unitListLayer;
    // The flags follow the switch: units of the set just left lose theirs, and those of the new
    // set gain it.
    EXPECT_FALSE(roster->findUnit(10001)->joined);
    EXPECT_TRUE(roster->findUnit(10003)->joined);
    // The marker is given five frames before its place is read; the set number and the units are
    // checked straight after the call.
    frames(5);
    EXPECT_EQ(set->setMarker->getPosition(), set->setDotPositions[4]);
    EXPECT_EQ(set->setDotPositions[4], Vec2(kWidth / 2 - 115 + 70, 32));

    // Going forward from set 5 wraps to set 1, whose units must come back on the tiles they had
    // before the board was cleared for another set.
    set->nextSet(nullptr);
    EXPECT_EQ(set->currentSetNumber, 1);
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{1, 10001, 0, 0}, {3, 10002, 1, 1}}));
    set->nextSet(nullptr);
    EXPECT_EQ(set->currentSetNumber, 2);
    EXPECT_TRUE(set->placedUnits.empty());
    EXPECT_EQ(set->usedCapacity, 0);
    set->previousSet(nullptr);
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{1, 10001, 0, 0}, {3, 10002, 1, 1}}));
    // Switching writes only the slot in memory.
    EXPECT_EQ(user->formations[1], std::vector<FormationEntry>{});
}

TEST_F(FormationBoardTest, ArrowsWaitForTheEndOfTheTutorial)
{
    user->tutorialProgress = 25;
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->unitSet->nextSet(nullptr);
    screen->unitSet->previousSet(nullptr);
    EXPECT_EQ(screen->unitSet->currentSetNumber, 1);
    EXPECT_EQ(screen->unitSet->placedUnits.size(), 2u);
}

TEST_F(FormationBoardTest, SetNamingADischargedUnitShowsTheOthersAndDropsIt)
{
    // 10009 left the roster; an entry off the board is skipped too.
    user->formations[0] = {{1, 10009, 0, 0}, {3, 10002, 1, 1}, {1, 10001, 5, 9}, {8, 10003, 2, 2}};
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitSet* set = screen->unitSet;
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{3, 10002, 1, 1}, {8, 10003, 2, 2}}));
    EXPECT_EQ(set->usedCapacity, 7);
    // Saving writes the set from what stands on the board, so both skipped entries leave the
    // record here.
    set->saveFormation();
    EXPECT_EQ(user->formations[0], (std::vector<FormationEntry>{{3, 10002, 1, 1}, {8, 10003, 2, 2}}));
}

TEST_F(FormationBoardTest, AFiftyUnitRosterAndFiveFullSets)
{
    user->roster.clear();
    for (int i = 0; i < kMaxRosterUnits; ++i) user->roster.push_back(formationtest::record(1 + (i % 3 == 2 ? 2 : 0), 10001 + i, 1 + i));
    // The ids run 10001 to 10005, 10011 to 10015 and 10021 to 10033 in steps of 3, so no unit
    // belongs to two sets.
    for (int s = 0; s < kFormationSetCount; ++s) {
        user->formations[s] = {{1, 10001 + s, 0, 0}, {1, 10011 + s, 1, 0}, {3, 10021 + 3 * s, 2, 3}};
    }
    user->currentFormation = 3;
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    UnitSet* set = screen->unitSet;
    EXPECT_EQ(set->unitListLayer->units.size(), 50u);
    EXPECT_EQ(set->currentSetNumber, 4);
    // One step for each set, starting at set 4, passes through 5, 1, 2 and 3 and ends on 4 again,
    // so every set is shown once and the wrap is crossed.
    for (int s = 0; s < kFormationSetCount; ++s) {
        set->nextSet(nullptr);
        const int shown = set->currentSetNumber - 1;
        EXPECT_EQ(board(set), user->formations[shown]) << "set " << shown + 1;
        int joined = 0;
        for (Unit* unit : set->unitListLayer->units) joined += unit->joined ? 1 : 0;
        // As the sets share no units, a count above 3 would mean that flags of the previous set
        // were left on.
        EXPECT_EQ(joined, 3);
    }
}

} // namespace
