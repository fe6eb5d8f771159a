// The full ranking paged from the real ranking server by synthetic drags:
// a release near the end of what is shown asks for the next 25 rows; a page
// without rows stops the paging for the visit; no page is asked for past
// 500 rows.
#include <gtest/gtest.h>

#include "ArenaScreenTestSupport.h"
#include "game/arena/RankDetailLayer.h"
#include "server/admin/Admin.h"

namespace {

using arenatest::ArenaScreenTest;
using arenatest::ScriptedServer;
using ember::Vec2;

class ArenaPagingTest : public ArenaScreenTest
{
protected:
    // The ranking shown with its first page, among `seeded` other players.
    RankDetailLayer* openRanking(int seeded)
    {
        std::string error;
        if (!local.start(dir.file("server"))) return nullptr;
        EXPECT_TRUE(ranking::server::seedOpponents(local.database, seeded, 3, error)) << error;
        registerPlayer("Pager");
        arena = openArenaAndSettle();
        seconds(1.5f);
        arena->rankDetailCallback(nullptr);
        RankDetailLayer* list = arena->rankDetailLayer;
        EXPECT_TRUE(waitFor([&] { return list->rowsDrawn == 25; }));
        seconds(0.5f);
        return list;
    }

    // The list brought near the end of what it shows, then a finger drags
    // it 150 points further and lets go.
    void dragToTheEnd(RankDetailLayer* list)
    {
        list->setPosition(0.0f, static_cast<float>(list->listLength) - 320.0f - 100.0f);
        auto one = finger();
        Vec2 at(480, 200);
        one.down(at);
        for (int i = 0; i < 15; ++i) {
            at.y += 10;
            one.move(at);
        }
        one.up(at);
    }

    bool loadingShown() const { return arena->loadingLabel->getPositionY() == 20.0f; }

    ArenaScene* arena = nullptr;
};

TEST_F(ArenaPagingTest, APageWithoutRowsStopsThePaging)
{
    // 60 others and the player: pages of 25, 25 and 11, then none.
    RankDetailLayer* list = openRanking(60);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listLength, 1625);

    // A release short of the end asks nothing.
    list->setPosition(0, 100);
    finger().tap({480, 200});
    EXPECT_FALSE(list->pagePending());
    EXPECT_FALSE(loadingShown());

    for (const int rows : {50, 61}) {
        dragToTheEnd(list);
        EXPECT_TRUE(list->pagePending());
        EXPECT_TRUE(loadingShown());
        ASSERT_TRUE(waitFor([&] { return list->rowsDrawn == rows; })) << rows;
        EXPECT_FALSE(loadingShown());
    }
    EXPECT_EQ(list->listLength, (4 + 61) * 65);
    EXPECT_EQ(game()->arenaRankList.back().ranking, 61);

    // The page after the last row is null: the label goes, the page stays
    // pending, and no page is asked for any more this visit.
    dragToTheEnd(list);
    ASSERT_TRUE(waitFor([&] { return !loadingShown(); }));
    EXPECT_TRUE(list->pagePending());
    ScriptedServer scripted;
    game()->arenaServerAddress = scripted.url("/");
    dragToTheEnd(list);
    settleReplies();
    EXPECT_TRUE(scripted.requests().empty());
    EXPECT_EQ(list->rowsDrawn, 61);
}

TEST_F(ArenaPagingTest, NoPageIsAskedForPastFiveHundredRows)
{
    RankDetailLayer* list = openRanking(520);
    ASSERT_NE(list, nullptr);
    while (list->rowsDrawn < 500) {
        const std::int32_t before = list->rowsDrawn;
        dragToTheEnd(list);
        ASSERT_TRUE(waitFor([&] { return list->rowsDrawn == before + 25; })) << before;
    }
    EXPECT_EQ(list->rowsDrawn, 500);
    EXPECT_FALSE(list->pagePending());
    ScriptedServer scripted;
    game()->arenaServerAddress = scripted.url("/");
    dragToTheEnd(list);
    settleReplies();
    EXPECT_TRUE(scripted.requests().empty());
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(list->pagePending());
}

} // namespace
