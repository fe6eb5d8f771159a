// The arena with its ranking server gone: a request with no reply is never
// shown as if it were the answer. The hub keeps the standing last received
// (or shows no figure when none came) and says the server is not answering;
// the full ranking, the history and another player's details say they could
// not be loaded; the entries, the device's own, still show.
#include <gtest/gtest.h>

#include <array>

#include "ArenaScreenTestSupport.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/HistoryMatchLayer.h"
#include "game/arena/RankDetailLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/save/ArenaData.h"
#include "server/admin/Admin.h"

namespace {

using arenatest::ArenaScreenTest;

class ArenaOfflineTest : public ArenaScreenTest
{
protected:
    void SetUp() override
    {
        ArenaScreenTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startServer());
        std::string error;
        ASSERT_TRUE(ranking::server::seedOpponents(local.database, 5, 3, error)) << error;
    }

    // The screen at home, every reply of its visit in.
    ArenaScene* arriveAtHome()
    {
        ArenaScene* arena = openArenaAndSettle();
        seconds(1.5f);
        settleReplies();
        return arena;
    }

    // The rank box as it reads: place, share, wins, defeats, points.
    static std::array<std::string, 5> rankBox(const ArenaScene* arena)
    {
        return {labelText(arena->rankLabel), labelText(arena->rankPercentLabel), labelText(arena->winLabel),
                labelText(arena->defeatLabel), labelText(arena->pointLabel)};
    }

    static std::string noticeText(const ArenaListLayer* list)
    {
        return list && list->notice ? labelText(list->notice) : std::string();
    }

    // A ranking match won and counted, so that the standing is not all
    // zeros; then a visit that shows it.
    std::array<std::string, 5> winAMatchAndLookAtTheHub()
    {
        ArenaScene* arena = arriveAtHome();
        arena->arenaEnterCallback(arena->enterButton);
        EXPECT_TRUE(waitFor([&] { return arena->loadingLayer && arena->loadingLayer->started; }));
        local.passMatchTime();
        EXPECT_TRUE(reportArenaBattleEnd(true));
        EXPECT_TRUE(waitFor([&] { return user->arenaStanding.wins == 1; }));
        arena = arriveAtHome();
        return rankBox(arena);
    }
};

TEST_F(ArenaOfflineTest, TheHubKeepsTheLastStandingAndSaysTheServerIsNotAnswering)
{
    registerPlayer("Mirko");
    const std::array<std::string, 5> shown = winAMatchAndLookAtTheHub();
    ASSERT_NE(shown[0], "Unranked");
    ASSERT_EQ(shown[2], "1");
    ASSERT_NE(shown[4], "0");
    const std::int32_t entries = user->arenaEnterCount;
    ASSERT_LT(entries, kMaxArenaEntries);

    const struct
    {
        const char* what;
        bool goneBeforeTheVisit;
    } cases[] = {
        // The base address known from the last visit, every request failing.
        {"stopped since the last visit", false},
        // As after a new start of the game: not even the address came.
        {"gone since the game started", true},
    };
    local.stop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.goneBeforeTheVisit) game()->arenaServerAddress.clear();
        ArenaScene* arena = arriveAtHome();
        EXPECT_EQ(rankBox(arena), shown);
        EXPECT_EQ(labelText(arena->nicknameLabel), "Mirko");
        EXPECT_EQ(noticeText(arena->rankView), game()->getLocalString(21380));
        EXPECT_EQ(arena->entryFlames.size(), static_cast<std::size_t>(entries)) << "the entries are the device's";
        EXPECT_EQ(arena->popup.get(), nullptr) << "a line, not a pop-up in the way";
    }
}

TEST_F(ArenaOfflineTest, WithNoStandingReceivedNoFigureStandsForOne)
{
    registerPlayer("Newcomer");
    local.stop();
    // A new start of the game: nothing received, no address.
    user->arenaStanding = {};
    game()->arenaServerAddress.clear();
    ArenaScene* arena = arriveAtHome();
    EXPECT_EQ(rankBox(arena), (std::array<std::string, 5>{"-", "", "-", "-", "-"}));
    EXPECT_EQ(labelText(arena->nicknameLabel), "Newcomer");
    EXPECT_EQ(noticeText(arena->rankView), game()->getLocalString(21381));
    EXPECT_EQ(arena->entryFlames.size(), static_cast<std::size_t>(kMaxArenaEntries));
}

TEST_F(ArenaOfflineTest, TheListsAndTheDetailsSayTheyCouldNotBeLoaded)
{
    registerPlayer("Reader");
    const struct
    {
        const char* what;
        bool goneBeforeTheVisit;
    } cases[] = {
        {"stopped during the visit", false},
        {"gone since the game started", true},
    };
    const std::string notLoaded = game()->getLocalString(21382);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.goneBeforeTheVisit) {
            local.stop();
            game()->arenaServerAddress.clear();
        }
        ArenaScene* arena = arriveAtHome();
        if (!c.goneBeforeTheVisit) {
            ASSERT_TRUE(noticeText(arena->rankView).empty()) << "the server answered the visit";
            local.stop();
        }

        arena->rankDetailCallback(nullptr);
        ASSERT_TRUE(waitFor([&] { return arena->rankDetailLayer && arena->rankDetailLayer->notice; }));
        EXPECT_EQ(noticeText(arena->rankDetailLayer), notLoaded);
        EXPECT_EQ(arena->loadingLabel->getPositionY(), -100.0f) << "not loading any more";
        seconds(1.0f);
        arena->backCallback(nullptr);
        seconds(1.5f);

        arena->historyCallback(nullptr);
        ASSERT_TRUE(waitFor([&] { return arena->historyLayer && arena->historyLayer->notice; }));
        EXPECT_EQ(noticeText(arena->historyLayer), notLoaded);
        seconds(1.0f);
        arena->backCallback(nullptr);
        seconds(1.5f);

        arena->requestPlayerInfo("SomeoneElse");
        ASSERT_TRUE(waitFor([&] { return arena->rankerInfoLayer && arena->rankerInfoLayer->unansweredLine; }));
        EXPECT_EQ(labelText(arena->rankerInfoLayer->unansweredLine), game()->getLocalString(21384));
        EXPECT_FALSE(arena->rankerInfoLayer->hasPlayer());
    }
}

} // namespace
