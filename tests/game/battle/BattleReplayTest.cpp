// A whole battle replayed: the tests' own stage of 20 against 20, one seed,
// frames of 1/60 s and the speed button tapped at fixed frames, fought on
// the battle screen to its end. The final state hash is written here; a
// change of the rules that moves it records the new value with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "ReplayStage.h"

namespace {

using battletest::BattleTest;

// Recorded with the fighting classes casting their skills (strikes, arrows,
// bolts, shells, fire balls, bottles); the skills whose effects come with
// the spells, the support skills and the summons refused.
constexpr std::uint64_t kGoldenHash = 0xedc84ff7ee6093b0ull;
constexpr int kMostFrames = 20000;

class BattleReplayTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        writeTables(replaystage::tables());
        GameData::destroyInstance();
        replaystage::setUpGame(*game());
        replaystage::setUpParty(*user);
    }
};

TEST_F(BattleReplayTest, TwentyAgainstTwentyEndsInTheRecordedState)
{
    BattleScene* screen = openScreen(replaystage::kSeed);
    ASSERT_NE(screen, nullptr);
    BattleBoard* board = stepper->board();
    ASSERT_EQ(livingOf(board, kSidePlayer).size(), 20u);
    ASSERT_EQ(livingOf(board, kSideEnemy).size(), 20u);

    std::vector<std::string> casts;
    board->skillJournal = &casts;
    const int frames = replaystage::fightToTheEnd(*stepper, *screen, kMostFrames);
    board->skillJournal = nullptr;
    // The fighting classes cast their skills: the soldiers' strike, the
    // archers' arrow, the scouts' knock-back bolt, the cannoneers' shell,
    // the sorcerers' fire balls and the alchemists' bottle.
    for (const char* cast : {"cast 2102 animation 0", "cast 2105 animation 0", "cast 2107 animation 0",
                             "cast 2133 animation 0", "cast 2120 animation 0", "cast 2128 animation 0"}) {
        EXPECT_NE(std::find(casts.begin(), casts.end(), cast), casts.end()) << cast;
    }
    EXPECT_EQ(game()->battleSpeed, 2.0f);
    ASSERT_EQ(board->state, kBoardEnded) << "after " << frames << " frames";
    // The party clears the wave.
    EXPECT_TRUE(livingOf(board, kSideEnemy).empty());
    EXPECT_FALSE(livingOf(board, kSidePlayer).empty());
    const std::uint64_t hash = stepper->hash();
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, hash);
    EXPECT_EQ(hash, kGoldenHash) << "state hash " << text << " after " << frames << " frames, "
                                 << livingOf(board, kSidePlayer).size() << " of the party standing, "
                                 << livingOf(board, kSideEnemy).size() << " enemies";
}

} // namespace
