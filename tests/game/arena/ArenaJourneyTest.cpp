// The arena from end to end through the router, against the real ranking
// server: the world map's arena button opens the arena, which lists the
// players and shows another player's party; a friendly match goes through
// the versus screen and the loading screen into the arena battle, and the
// battle's end leads back to a new arena screen.
#include <gtest/gtest.h>

#include "ArenaScreenTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/arena/ArenaLoadingLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/battle/screen/BattleScene.h"
#include "game/world/WorldMapScene.h"
#include "server/admin/Admin.h"

namespace {

using arenatest::ArenaScreenTest;

class ArenaJourneyTest : public ArenaScreenTest
{
protected:
    // The running scene's layer of that screen class; null when another
    // screen runs.
    template <class Screen>
    Screen* running()
    {
        ember::Scene* scene = director->getRunningScene();
        if (!scene) return nullptr;
        for (ember::Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<Screen*>(child)) return found;
        }
        return nullptr;
    }
};

TEST_F(ArenaJourneyTest, FromTheWorldMapToAFriendlyMatchAndBackToTheArena)
{
    ASSERT_TRUE(startServer());
    std::string error;
    ASSERT_TRUE(ranking::server::seedOpponents(local.database, 4, 3, error)) << error;
    registerPlayer("Traveller");

    director->runWithScene(createScreen(ScreenId::WorldMap));
    frames(2);
    WorldMapScene* map = running<WorldMapScene>();
    ASSERT_NE(map, nullptr);
    map->arenaCallback(nullptr);
    seconds(1.0f);
    ArenaScene* arena = running<ArenaScene>();
    ASSERT_NE(arena, nullptr);
    EXPECT_TRUE(game()->isArenaBattle);
    settleReplies();
    settleReplies();
    seconds(1.5f);
    ASSERT_EQ(arena->rankView->bars.size(), 5u) << "the seeded players and the traveller";

    auto* row = dynamic_cast<ember::MenuItem*>(findNamed(arena->rankView, "arena.best.0"));
    ASSERT_NE(row, nullptr);
    row->activate();
    ASSERT_TRUE(waitFor([&] { return arena->rankerInfoLayer->hasPlayer(); }));
    EXPECT_EQ(arena->rankerInfoLayer->units.size(), game()->arenaOpponent->units.size());
    seconds(1.0f);
    arena->friendlyCallback(arena->friendlyButton);
    ASSERT_TRUE(arena->loadingLayer && arena->loadingLayer->started);

    // The versus screen, the loading screen, then the battle.
    seconds(5.5f);
    EXPECT_EQ(runningSceneName(), "Loading Scene");
    seconds(2.5f);
    BattleScene* battle = running<BattleScene>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(game()->arenaMatchMode, kArenaFriendlyMatch);

    // The match ends: back through the loading screen to a new arena.
    battle->battleArenaWin();
    EXPECT_EQ(game()->gameState, kGameStateArena);
    battle->leaveBattle();
    seconds(3.0f);
    ArenaScene* again = running<ArenaScene>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, arena);
    EXPECT_EQ(game()->getArenaScene(), again);
    settleReplies();
    settleReplies();
    EXPECT_EQ(labelText(again->nicknameLabel), "Traveller");
}

} // namespace
