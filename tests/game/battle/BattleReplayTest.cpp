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
// bolts, shells, fire balls, bottles) and the casters their spells (the
// sorcerers' lightning, the healer's and the cleric's heals), the poison of
// the cannoneers' shell landing; the skills whose effects come with the
// summons, machines, mines, hurricane and earthquake refused; the bow
// skeletons with no fire arrow in their slots (the archers' own), and the
// devil men without the strike they aimed at their own side.
constexpr std::uint64_t kGoldenHash = 0x87766b8fc5bd4377ull;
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
    // the sorcerers' lightning and fire balls, the alchemists' bottle, and
    // the healer's and the cleric's heals.
    for (const char* cast : {"cast 2102 animation 0", "cast 2105 animation 0", "cast 2107 animation 0",
                             "cast 2133 animation 0", "cast 2121 animation 5", "cast 2120 animation 0",
                             "cast 2128 animation 0", "drawSpark", "cast 2114 animation 5", "cast 2144 animation 5",
                             "drawHeal"}) {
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

TEST_F(BattleReplayTest, TheSoundEffectsSwitchLeavesTheReplayAlone)
{
    // The spells' sounds spend the sound budget whether they play or not,
    // and no draw waits on them: the battle is the same either way.
    std::uint64_t hashes[2] = {};
    for (const bool on : {true, false}) {
        replaystage::setUpGame(*game());
        game()->seOn = on;
        BattleScene* screen = openScreen(replaystage::kSeed);
        ASSERT_NE(screen, nullptr);
        replaystage::fightToTheEnd(*stepper, *screen, kMostFrames);
        ASSERT_EQ(stepper->board()->state, kBoardEnded);
        hashes[on ? 0 : 1] = stepper->hash();
        stepper.reset();
    }
    game()->seOn = true;
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
