// Starting arena matches against the real ranking server: a ranking match
// the server refuses ("101") or cannot answer (it stopped) gives the screen
// back; one it grants shows the versus screen, spends an entry, saves the
// slot and opens the battle through the loading screen five seconds later;
// with no entry left the refill for gold comes first; a friendly match asks
// the server nothing and spends nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArenaScreenTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaLoadingLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/ArenaRecords.h"
#include "game/router/ScreenRouter.h"
#include "game/save/ArenaData.h"
#include "game/ui/GoldDisplay.h"
#include "server/admin/Admin.h"

namespace {

using arenatest::ArenaScreenTest;
using arenatest::ScriptedServer;
using ember::Vec2;

class ArenaMatchTest : public ArenaScreenTest
{
protected:
    void SetUp() override
    {
        ArenaScreenTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startServer());
    }

    void seed(int players)
    {
        std::string error;
        ASSERT_TRUE(ranking::server::seedOpponents(local.database, players, 3, error)) << error;
    }

    // The screen at home with the visit's replies in.
    ArenaScene* arriveAtHome()
    {
        ArenaScene* arena = openArenaAndSettle();
        seconds(1.5f);
        return arena;
    }
};

TEST_F(ArenaMatchTest, ARefusedRankingMatchGivesTheScreenBack)
{
    registerPlayer("Lonely");
    ArenaScene* arena = arriveAtHome();
    arena->arenaEnterCallback(arena->enterButton);
    EXPECT_EQ(arena->mode, kArenaBattleLoading);
    ASSERT_NE(arena->loadingLayer, nullptr);
    EXPECT_TRUE(arena->inputLocked);
    EXPECT_FALSE(arena->entryTimerLabel->isVisible());
    seconds(0.6f);
    EXPECT_EQ(arena->goldDisplay->getPosition(), Vec2(0, 500));

    // Nobody to fight: "101".
    ASSERT_TRUE(waitFor([&] { return arena->popup.get() != nullptr; }));
    EXPECT_FALSE(arena->loadingLayer->started);
    ASSERT_TRUE(pressPopupButton(arena, "popup.ok"));
    EXPECT_EQ(arena->mode, kArenaHome);
    EXPECT_EQ(arena->loadingLayer, nullptr);
    EXPECT_TRUE(arena->entryTimerLabel->isVisible());
    EXPECT_FALSE(arena->inputLocked) << "the entry button works again";
    EXPECT_EQ(arena->goldDisplay->getPosition(), Vec2(0, 0));
    EXPECT_EQ(user->arenaEnterCount, kMaxArenaEntries);
    EXPECT_EQ(game()->getArenaScene(), arena);
}

// The screen's pop-up showing the text, anywhere in it.
bool popupShows(const ember::Node* node, const std::string& text)
{
    if (!node) return false;
    if (labelText(node) == text) return true;
    for (const ember::Node* child : node->getChildren()) {
        if (popupShows(child, text)) return true;
    }
    return false;
}

// Battle! with the ranking server gone: the request for an opponent fails at
// once (nothing listens on the server's port any more, or its address never
// came), and the notice that the match cannot start gives the arena screen
// back, as a refusal does.
TEST_F(ArenaMatchTest, WithTheServerGoneTheMatchCannotStartAndTheScreenComesBack)
{
    registerPlayer("Stranded");
    seed(3);
    const struct
    {
        const char* what;
        bool goneBeforeTheVisit;
    } cases[] = {
        {"stopped during the visit", false},
        {"down since the game started", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.goneBeforeTheVisit) {
            local.stop();
            // As after a new start of the game: no server address came.
            game()->arenaServerAddress.clear();
        }
        ArenaScene* arena = arriveAtHome();
        ASSERT_NE(arena, nullptr);
        if (!c.goneBeforeTheVisit) local.stop();
        arena->arenaEnterCallback(arena->enterButton);
        ASSERT_TRUE(waitFor([&] { return arena->popup.get() != nullptr; }));
        EXPECT_TRUE(popupShows(arena->popup.get(), game()->getLocalString(21355)));
        EXPECT_FALSE(arena->loadingLayer && arena->loadingLayer->started);
        ASSERT_TRUE(pressPopupButton(arena, "popup.ok"));
        EXPECT_EQ(arena->mode, kArenaHome);
        EXPECT_EQ(arena->loadingLayer, nullptr);
        EXPECT_TRUE(arena->entryTimerLabel->isVisible());
        EXPECT_FALSE(arena->inputLocked) << "the entry button works again";
        EXPECT_EQ(user->arenaEnterCount, kMaxArenaEntries);
        EXPECT_EQ(game()->getArenaScene(), arena);
    }
}

TEST_F(ArenaMatchTest, AGrantedRankingMatchShowsTheVersusScreenAndStartsTheBattle)
{
    registerPlayer("Challenger");
    seed(5);
    user->arenaEnterCount = 3;
    user->resetArenaEnterTime();
    ArenaScene* arena = arriveAtHome();
    const std::int32_t waitBefore = user->arenaEnterWait;
    user->gold = 4321;
    arena->arenaEnterCallback(arena->enterButton);
    ASSERT_TRUE(waitFor([&] { return arena->loadingLayer && arena->loadingLayer->started; }));
    ArenaLoadingLayer* versus = arena->loadingLayer;
    EXPECT_EQ(game()->arenaMatchMode, kArenaRankingMatch);
    const ArenaPlayerInfo& opponent = *game()->arenaOpponent;
    EXPECT_EQ(labelText(versus->opponentNicknameLabel), opponent.nickname);
    EXPECT_EQ(labelText(versus->opponentRankLabel), std::to_string(opponent.ranking));
    EXPECT_EQ(labelText(versus->playerNicknameLabel), "Challenger");
    EXPECT_EQ(versus->units.size(), user->currentFormationEntries().size() + opponent.units.size());
    // One entry spent, saved before the battle; the wait for the next one
    // runs on as it was (the stock was not full).
    EXPECT_EQ(savedSlot().gold, 4321);
    EXPECT_EQ(user->arenaEnterCount, 2);
    EXPECT_EQ(savedSlot().arenaEnterCount, 2);
    EXPECT_LE(user->arenaEnterWait, waitBefore);

    seconds(1.2f);
    EXPECT_EQ(arena->entryFlames.size(), 2u) << "one flame fewer behind the versus screen";
    ASSERT_NE(versus->matchKindSprite, nullptr);
    EXPECT_EQ(versus->matchKindSprite->getName(), "arena_rankingSpr.png");
    seconds(3.6f);
    EXPECT_NE(game()->gameState, kGameStateBattle) << "not before five seconds";
    seconds(0.3f);
    EXPECT_EQ(game()->gameState, kGameStateBattle);
    EXPECT_EQ(game()->getArenaScene(), nullptr);
    EXPECT_TRUE(game()->isArenaBattle);
    seconds(0.5f);
    EXPECT_EQ(runningSceneName(), "Loading Scene");
    EXPECT_EQ(user->arenaEnterCount, 2);
    EXPECT_LE(user->arenaEnterWait, waitBefore) << "the clock runs on";
}

// Eight granted matches spend the eight entries, the first of them starting
// the wait for the next; the ninth press asks the server nothing and opens
// the no-entries question; the refill, once the gold suffices, buys eight
// again, and the server grants the next match (it counts no entries of its
// own, which would refuse a player who has just paid).
TEST_F(ArenaMatchTest, EightMatchesSpendTheEntriesAndTheRefillBuysTheNextMatch)
{
    // The device's clock stands still: no entry comes back meanwhile.
    struct StillClock
    {
        StillClock() { setUnixClock([] { return kArenaEpoch + 1'000'000; }); }
        ~StillClock() { setUnixClock({}); }
    } still;
    registerPlayer("Eager");
    seed(5);
    ASSERT_EQ(user->arenaEnterCount, kMaxArenaEntries);
    ArenaScene* arena = nullptr;
    for (std::int32_t match = 1; match <= kMaxArenaEntries; ++match) {
        SCOPED_TRACE(match);
        arena = arriveAtHome();
        ASSERT_EQ(arena->entryFlames.size(), static_cast<std::size_t>(kMaxArenaEntries - match + 1));
        arena->arenaEnterCallback(arena->enterButton);
        ASSERT_TRUE(waitFor([&] { return arena->loadingLayer && arena->loadingLayer->started; }))
            << "the server grants the match";
        EXPECT_EQ(user->arenaEnterCount, kMaxArenaEntries - match);
        EXPECT_EQ(savedSlot().arenaEnterCount, kMaxArenaEntries - match) << "saved";
        if (match == 1) {
            EXPECT_EQ(user->arenaEnterWait, kArenaEntrySeconds) << "the wait starts";
        }
    }

    // Home again with no flame, the timer counting down to the next entry.
    arena = arriveAtHome();
    EXPECT_TRUE(arena->entryFlames.empty());
    seconds(1.0f);
    const std::int32_t wait = user->arenaEnterWait;
    EXPECT_GT(wait, kArenaEntrySeconds - 5);
    EXPECT_LT(wait, kArenaEntrySeconds);
    EXPECT_EQ(labelText(arena->entryTimerLabel), "09:" + std::to_string(wait - 540));

    // The ninth press: the question at once, and nothing sent.
    const std::string base = game()->arenaServerAddress;
    ScriptedServer scripted;
    game()->arenaServerAddress = scripted.url("/");
    arena->arenaEnterCallback(arena->enterButton);
    ASSERT_NE(arena->popup.get(), nullptr);
    EXPECT_EQ(labelText(arena->popup.get()->popLabel), game()->getLocalString(21358));
    EXPECT_TRUE(popupShows(findNamed(arena->popup.get(), "popup.yes"), game()->getLocalString(21367)));
    EXPECT_TRUE(popupShows(findNamed(arena->popup.get(), "popup.no"), game()->getLocalString(21368)));
    EXPECT_EQ(arena->mode, kArenaHome);
    EXPECT_EQ(arena->loadingLayer, nullptr);
    settleReplies();
    EXPECT_TRUE(scripted.requests().empty());
    // Close leaves everything as it was.
    ASSERT_TRUE(pressPopupButton(arena, "popup.no"));
    EXPECT_EQ(arena->popup.get(), nullptr);
    EXPECT_EQ(user->arenaEnterCount, 0);

    // Short of the price: a toast, and nothing bought; then bought.
    for (const double gold : {kArenaRefillPrice - 1, kArenaRefillPrice + 1234}) {
        user->gold = gold;
        arena->arenaEnterCallback(arena->enterButton);
        ASSERT_TRUE(pressPopupButton(arena, "popup.yes")) << "refill";
        ASSERT_TRUE(pressPopupButton(arena, "popup.yes")) << "confirm";
    }
    const std::string shortOfGold = game()->getLocalString(21370);
    EXPECT_EQ(std::count_if(arena->getChildren().begin(), arena->getChildren().end(),
                            [&](ember::Node* child) { return popupShows(child, shortOfGold); }),
              1);
    EXPECT_EQ(user->getGold(), 1234);
    EXPECT_EQ(user->arenaEnterCount, kMaxArenaEntries);
    EXPECT_EQ(savedSlot().arenaEnterCount, kMaxArenaEntries);
    EXPECT_EQ(savedSlot().gold, 1234);
    seconds(1.0f);
    EXPECT_EQ(arena->entryFlames.size(), static_cast<std::size_t>(kMaxArenaEntries));
    settleReplies();
    EXPECT_TRUE(scripted.requests().empty()) << "a refill is the device's alone";

    // The tenth match: granted.
    game()->arenaServerAddress = base;
    arena->arenaEnterCallback(arena->enterButton);
    ASSERT_TRUE(waitFor([&] { return arena->loadingLayer && arena->loadingLayer->started; }))
        << "the server grants the match a refill paid for";
    EXPECT_EQ(user->arenaEnterCount, kMaxArenaEntries - 1);
}

TEST_F(ArenaMatchTest, TheVersusBoardsPlaceBothPartiesOnTheirTiles)
{
    registerPlayer("Placer");
    seed(3);
    ArenaScene* arena = arriveAtHome();
    arena->arenaEnterCallback(arena->enterButton);
    // A formation entry whose unit left the roster stands nowhere.
    user->formations[user->currentFormation].push_back({1, 99999, 2, 3});
    ASSERT_TRUE(waitFor([&] { return arena->loadingLayer && arena->loadingLayer->started; }));
    ArenaLoadingLayer* versus = arena->loadingLayer;
    EXPECT_EQ(versus->playerBoardOrigin(), Vec2(240, 210));
    EXPECT_EQ(versus->opponentBoardOrigin(), Vec2(780, 210));
    const auto& formation = user->currentFormationEntries();
    for (std::size_t i = 0; i + 1 < formation.size(); ++i) {
        const Unit* unit = versus->units.at(i);
        const Vec2 expected(240.0f + 60.0f * static_cast<float>(formation[i].tileX - formation[i].tileY),
                            210.0f - 60.0f + 30.0f * static_cast<float>(formation[i].tileX + formation[i].tileY));
        EXPECT_EQ(unit->getPosition(), expected) << i;
        EXPECT_EQ(unit->getLocalZOrder(), 1000 - static_cast<int>(expected.y));
    }
    EXPECT_EQ(versus->units.size(), formation.size() - 1 + game()->arenaOpponent->units.size());
}

TEST_F(ArenaMatchTest, AFriendlyMatchAsksTheServerNothing)
{
    registerPlayer("Friend");
    seed(3);
    ArenaScene* arena = arriveAtHome();
    auto* row = dynamic_cast<ember::MenuItem*>(findNamed(arena->rankView, "arena.best.0"));
    ASSERT_NE(row, nullptr);
    row->activate();
    ASSERT_TRUE(waitFor([&] { return arena->rankerInfoLayer->hasPlayer(); }));
    seconds(1.0f);

    // From here every request would reach the scripted server.
    ScriptedServer scripted;
    game()->arenaServerAddress = scripted.url("/");
    arena->friendlyCallback(arena->friendlyButton);
    EXPECT_FALSE(arena->rankerInfoOpen);
    EXPECT_EQ(arena->mode, kArenaBattleLoading);
    ASSERT_NE(arena->loadingLayer, nullptr);
    EXPECT_TRUE(arena->loadingLayer->started) << "at once, without a reply";
    EXPECT_EQ(game()->arenaMatchMode, kArenaFriendlyMatch);
    seconds(1.2f);
    EXPECT_EQ(arena->loadingLayer->matchKindSprite->getName(), "arena_friendlySpr.png");
    seconds(4.5f);
    EXPECT_EQ(game()->gameState, kGameStateBattle);
    settleReplies();
    EXPECT_TRUE(scripted.requests().empty());
    EXPECT_EQ(user->arenaEnterCount, kMaxArenaEntries);
}

TEST_F(ArenaMatchTest, AfterTheBattleTheLoadingScreenOpensANewArenaScreen)
{
    game()->gameState = kGameStateArena;
    ember::Scene* scene = createScreen(ScreenId::Arena);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getName(), "Arena Scene");
    ArenaScene* arena = nullptr;
    for (ember::Node* child : scene->getChildren()) {
        if (auto* found = dynamic_cast<ArenaScene*>(child)) arena = found;
    }
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(game()->getArenaScene(), arena);
    director->runWithScene(scene);
    frames(1);
    settleReplies();
}

} // namespace
