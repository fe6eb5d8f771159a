// Confirming the formation: refused below 1 and above the capacity (class
// ratios, not costs), accepted at the capacity; it saves the current set
// and the slot and fades back to the screen that opened it. Also the
// screen's registration with the router and its opening from a caller.
#include <gtest/gtest.h>

#include "FormationTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/app/GameScreens.h"

namespace {

using formationtest::FormationTest;

// Opens the formation screen, presses confirm through onConfirm or the back key, runs enough
// frames for the fade, and then looks at which scene is running and what was saved. An accepted
// confirm disables its button at once, saves the board and changes scene; a refused one leaves the
// screen running and the saved slot as it was. The scene to go to comes from formationReturnScene,
// which is set before the screen opens. Sets are read back from the saved slot, not from the user
// object in memory.
class FormationConfirmTest : public FormationTest
{
protected:
    static std::vector<FormationEntry> savedSet(int index) { return savedSlot().formations[index]; }

    std::string runningSceneName() const { return director->getRunningScene()->getName(); }
};

TEST_F(FormationConfirmTest, RefusedBelowOneAndOverTheCapacityAcceptedAtIt)
{
    // The entries serve both as the set to open with and as what the saved slot must still hold
    // after a refusal.
    struct Case
    {
        const char* what;
        std::vector<FormationEntry> entries;
        bool leaves;
    };
    // Soldier 2, scout 3, sorcerer 4 (costs 10, 14, 20: not what counts).
    const Case cases[] = {
        {"nothing placed", {}, false},
        {"at the capacity", {{1, 10001, 0, 0}, {1, 10004, 1, 0}, {8, 10003, 2, 0}}, true},
        {"one over", {{1, 10001, 0, 0}, {3, 10002, 1, 0}, {8, 10003, 2, 0}}, false},
    };
    for (const Case& c : cases) {
        user->formations[0] = c.entries;
        // A set that is not on the board, there to show that confirming leaves the other sets
        // alone.
        user->formations[2] = {{1, 10004, 2, 2}};
        // The slot is saved first so that a refusal has a known saved state to be compared with.
        user->save(kSaveKindSlot);
        FormationScene* screen = openFormation();
        ASSERT_NE(screen, nullptr) << c.what;
        // The board changes before confirming: one unit moves.
        Unit* moved = screen->unitSet->placedUnits.empty() ? nullptr : screen->unitSet->placedUnits.at(0);
        // Tile 11 is column 2, row 3, which no case uses. Only the home tile changes, and that is
        // what saving reads. In the refused case with units, the old tile must still be in the
        // saved slot; with nothing placed there is no unit to move.
        if (moved) moved->battle.homeTile = screen->unitSet->tiles.at(11);
        screen->onConfirm(screen->confirmButton);
        frames(30);
        if (!c.leaves) {
            EXPECT_EQ(runningFormation(), screen) << c.what;
            EXPECT_TRUE(screen->confirmButton->isEnabled()) << c.what;
            EXPECT_EQ(savedSet(0), c.entries) << c.what;
            continue;
        }
        EXPECT_EQ(runningSceneName(), "World Map Scene") << c.what;
        std::vector<FormationEntry> expected = c.entries;
        expected[0].tileX = 2;
        expected[0].tileY = 3;
        EXPECT_EQ(savedSet(0), expected) << c.what;
        EXPECT_EQ(savedSet(2), (std::vector<FormationEntry>{{1, 10004, 2, 2}})) << c.what;
    }
}

TEST_F(FormationConfirmTest, ReturnsToTheScreenThatOpenedIt)
{
    // The first four return scenes have screens of their own to go back to. The last three, zero
    // and the formation scene itself among them, fall back to the dungeon gate.
    const std::pair<std::int32_t, const char*> cases[] = {
        {kSceneWorldMap, "World Map Scene"},   {kSceneArena, "Arena Scene"},
        {kSceneResult, "Result Scene"},        {kSceneDungeonGate, "Dungeon Gate Scene"},
        {0, "Dungeon Gate Scene"},             {kSceneFormation, "Dungeon Gate Scene"},
        {kSceneBattle, "Dungeon Gate Scene"},
    };
    for (const auto& [returnScene, name] : cases) {
        game()->formationReturnScene = returnScene;
        FormationScene* screen = openFormation();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(game()->sceneId, kSceneFormation);
        screen->onConfirm(screen->confirmButton);
        // Checked before any frame runs: the button goes dead within the call, so it can't be
        // pressed a second time during the fade.
        EXPECT_FALSE(screen->confirmButton->isEnabled());
        frames(30);
        EXPECT_EQ(runningSceneName(), name) << returnScene;
        // The screen leaves its return scene as it found it.
        EXPECT_EQ(game()->formationReturnScene, returnScene);
    }
}

TEST_F(FormationConfirmTest, StaysWhenTheScreenToReturnToFailsToBuild)
{
    // A builder that yields no scene stands in for a screen that can't be made. The button,
    // disabled by an accepted confirm, has to be enabled again, or the player would be left on a
    // screen that can't be confirmed.
    registerScreen(ScreenId::WorldMap, []() -> ember::Scene* { return nullptr; });
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onConfirm(screen->confirmButton);
    frames(30);
    EXPECT_EQ(runningFormation(), screen);
    EXPECT_TRUE(screen->confirmButton->isEnabled());
}

TEST_F(FormationConfirmTest, NothingAtAllBeforeTheEndOfTheTutorial)
{
    user->tutorialProgress = 25;
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    // Opening the screen records calls of its own, so the list is emptied here; whatever it holds
    // afterwards comes from the confirm.
    services.calls.clear();
    screen->onConfirm(screen->confirmButton);
    frames(30);
    EXPECT_EQ(runningFormation(), screen);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(FormationConfirmTest, TheBackKeyConfirmsOnTheBoardView)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    // The set the screen opens with uses 5 of 8, so the key's confirm is accepted and leads to the
    // world map.
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    frames(30);
    EXPECT_EQ(runningSceneName(), "World Map Scene");
}

TEST_F(FormationConfirmTest, RegisteredWithTheRouterAndOpenedLikeItsCallersDo)
{
    // The registry is emptied first so that the screen can only be found through
    // registerGameScreens, the game's own registration.
    clearScreenRegistry();
    registerGameScreens();
    EXPECT_TRUE(isScreenRegistered(ScreenId::Formation));
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(runningSceneName(), "Formation Scene");
    // Exactly one entry, so a screen reported twice on opening fails here.
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "screen Formation Scene"), 1);
    EXPECT_EQ(screen->viewMode, 0);
    // The confirm and detail buttons slide in.
    frames(50);
    EXPECT_EQ(screen->confirmButton->getPosition(), ember::Vec2(formationtest::kWidth / 2 - 20, 10));
    EXPECT_EQ(screen->detailButton->getPosition(), ember::Vec2(-formationtest::kWidth / 2 + 20, 10));
    EXPECT_EQ(screen->unitStatus->getPosition(), ember::Vec2(160 - formationtest::kWidth / 2, 335));
    // The buttons share one parent and are looked up by name there, so moving one to another
    // parent breaks this check even if it still shows.
    for (const char* name : {"formation.confirm", "formation.detail", "formation.back", "formation.classchange",
                             "formation.discharge"}) {
        EXPECT_NE(screen->confirmButton->getParent()->getChildByName(name), nullptr) << name;
    }
    // A scripted player finds the roster units and the tiles by name.
    std::vector<std::string> listed;
    for (const auto& button : ember::ui::inspector::listScreen().buttons) listed.push_back(button.name);
    // Roster buttons are numbered from 0, so the four units end at 3 and index 4 must be missing,
    // as checked below. The two tiles are the first and last of the board.
    for (const char* name : {"formation.roster.0", "formation.roster.3", "formation.tile.0.0", "formation.tile.2.3"}) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "formation.roster.4"), listed.end());
}

} // namespace
