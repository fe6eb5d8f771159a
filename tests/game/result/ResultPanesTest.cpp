// The result screen's panes when they have nothing else to show: the unit
// pane after a battle in which no unit earned a level, the reward pane
// after one without drops (its item buttons gone) or once every item is
// sold, and both on the return from the formation screen, whose clock is
// the battle's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultScreenTestSupport.h"
#include "ember/2d/menu/Menu.h"
#include "game/result/ResultLayout.h"
#include "game/ui/BattleText.h"
#include "game/ui/PopupLayer.h"

namespace {

using ember::Rect;
using ember::Vec2;

// Checks the lines that fill the unit pane and the reward pane when these have no rows or items to
// show, and that the item buttons go with the items. The fixture adds the lines' texts to the
// tables and loads them again. endBattleWith() ends a battle, saves it and reloads the user, so
// the screen opens on what was read back from the save. The looping tests put an empty scene in
// place of each screen before they end the next battle.
class ResultPanesTest : public resulttest::ResultScreenTest
{
protected:
    void SetUp() override
    {
        ResultScreenTest::SetUp();
        if (IsSkipped()) return;
        gametest::FixtureTables tables = saveTables();
        // The same words fill all three text columns of a row, so the labels read alike whichever
        // column is in use.
        for (const auto& [id, text] :
             {std::pair{30650, "No unit levelled up"}, std::pair{30651, "Level-ups already granted"},
              std::pair{30652, "No items found"}, std::pair{30653, "The items are in your bag"},
              std::pair{30654, "Your bag was full"}, std::pair{30655, "All items sold"}}) {
            tables.texts.push_back({id, text, text, text});
        }
        writeTables(tables);
        ASSERT_TRUE(game()->loadDataTables());
    }

    // Region 2's third stage ended with `packs` packs, the units' battle
    // points saved as given; read back as on a start.
    void endBattleWith(bool cleared, std::int32_t packs, std::vector<std::pair<std::int32_t, std::int32_t>> points)
    {
        // Each case starts with fresh battle data, so nothing from the case before it reaches the
        // next save.
        user->tempData = std::make_unique<TempData>();
        endBattle(2, 3, 15, cleared, packs, 300);
        saveProgress(200, 30, points);
        ASSERT_TRUE(user->save(kSaveKindSlot));
        // The old user object is replaced here. The points the screen ranks by have to come
        // through the save file.
        user = reload();
        ASSERT_TRUE(user->hasBattleProgress());
    }

    static bool inside(const ember::Node* note, const Rect& pane)
    {
        // A missing note counts as outside. For a note that exists, its position is tested, not
        // its whole text box.
        return note && pane.containsPoint(note->getPosition());
    }
};

TEST_F(ResultPanesTest, TheUnitPaneSaysWhenNoUnitLevelledUp)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> points;
        std::size_t rows;
    };
    // 80 points are enough for unit 10003 to gain a level and 2 are not. The last case shows that
    // a unit which fought but gained nothing is treated like no unit at all.
    const Case cases[] = {
        {"a unit earned its level", {{10003, 80}}, 1},
        {"none did", {}, 0},
        {"too few points", {{10003, 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endBattleWith(true, 2, c.points);
        ResultScene* screen = openResult();
        ASSERT_NE(screen, nullptr);
        revealAll(screen);
        EXPECT_EQ(screen->unitLevelLabels.size(), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(screen->unitPaneNote, nullptr) << "the rows speak for themselves";
        } else {
            ASSERT_NE(screen->unitPaneNote, nullptr);
            EXPECT_EQ(labelText(screen->unitPaneNote), "No unit levelled up");
            EXPECT_TRUE(inside(screen->unitPaneNote, resultPanes(screen->visibleSize).units));
        }
        // Leaves the screen without pressing a button, so this case's result is not committed.
        director->replaceScene(ember::Scene::create());
        frames(1);
    }
}

TEST_F(ResultPanesTest, WithoutDropsTheRewardPaneSaysSoAndItsButtonsGo)
{
    struct Case
    {
        const char* name;
        bool cleared;
        std::int32_t packs;
    };
    // The loss with two packs keeps its buttons: what counts is whether anything dropped, not
    // whether the stage was cleared.
    for (const Case& c : {Case{"a loss without drops", false, 0}, Case{"a win without drops", true, 0},
                          Case{"a loss with drops", false, 2}}) {
        SCOPED_TRACE(c.name);
        endBattleWith(c.cleared, c.packs, {{10003, 80}});
        ResultScene* screen = openResult();
        ASSERT_NE(screen, nullptr);
        revealAll(screen);
        const bool drops = c.packs > 0;
        for (const char* button : {"result.trash", "result.select", "result.all", "result.sort"}) {
            // An empty name means the button is not listed, so this reads as listed exactly when
            // there are drops.
            EXPECT_EQ(listed(button).name.empty(), !drops) << button;
        }
        EXPECT_EQ(screen->inventoryMenu->isVisible(), drops);
        if (drops) {
            EXPECT_EQ(screen->rewardPaneNote, nullptr);
        } else {
            ASSERT_NE(screen->rewardPaneNote, nullptr);
            EXPECT_EQ(labelText(screen->rewardPaneNote), "No items found");
            EXPECT_TRUE(inside(screen->rewardPaneNote, resultPanes(screen->visibleSize).rewards));
        }
        director->replaceScene(ember::Scene::create());
        frames(1);
    }
}

TEST_F(ResultPanesTest, SellingEveryItemLeavesTheLineInTheirPlace)
{
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    ASSERT_TRUE(tapListed("result.all"));
    ASSERT_TRUE(tapListed("result.trash"));
    frames(60);
    ASSERT_TRUE(tapListed("popup.yes"));
    // Two frames after the answer the note is already up, while the question is still leaving.
    frames(2);
    EXPECT_TRUE(screen->rewards->rewardItems().empty());
    ASSERT_NE(screen->rewardPaneNote, nullptr);
    EXPECT_EQ(labelText(screen->rewardPaneNote), "All items sold");
    // Once the question has gone, the ways on are there and the item
    // buttons are not.
    frames(60);
    EXPECT_TRUE(listed("result.sort").name.empty()) << "nothing left to sort";
    EXPECT_FALSE(listed("result.worldmap").name.empty());
}

TEST_F(ResultPanesTest, BackFromTheFormationScreenTheClockIsTheBattlesAndThePanesSayWhy)
{
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    EXPECT_EQ(labelText(screen->timeLabel), "5:00");
    ASSERT_EQ(leaveBy("result.formation"), "Formation Scene");
    // The game's clock is already zero, so the time on the second screen has to come from the
    // stored result. Read from this clock it would be 0:00.
    EXPECT_EQ(game()->battleTime, 0) << "the granting reset the battle's clock";

    // The return must not roll new items, so it is given no draws.
    draw = gametest::noDraws();
    screen = openResult();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->rewards->isReentry());
    revealAll(screen);
    EXPECT_EQ(labelText(screen->timeLabel), "5:00") << "the battle's time, not 0:00";
    ASSERT_NE(screen->unitPaneNote, nullptr);
    EXPECT_EQ(labelText(screen->unitPaneNote), "Level-ups already granted");
    // The notes differ from those after a battle without drops or level-ups: here there were some,
    // and they were handed out on the first showing.
    ASSERT_NE(screen->rewardPaneNote, nullptr);
    EXPECT_EQ(labelText(screen->rewardPaneNote), "The items are in your bag");
    EXPECT_TRUE(listed("result.trash").name.empty());
}

} // namespace
