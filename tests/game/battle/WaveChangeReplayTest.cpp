// A whole battle across two wave changes: the replay's party from wave 8 of
// its stage, through waves 8 and 9 of twelve monsters to the last wave of
// twenty, one seed, frames of 1/60 s and the speed button tapped at fixed
// frames. Between the waves the party walks to the next map piece, the
// camera pans, the map shifts and the battle in progress is saved, and the
// fallen are raised (the revival potion, the cleric's and the priest's
// revivals), and the last wave of twenty wears the raised party down; the
// final state hash is written here, and a second run in the
// same process ends in the same state. A change of the rules that moves it
// records the new value with its reason.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "BattleTestSupport.h"
#include "ReplayStage.h"

namespace {

using battletest::BattleTest;

constexpr std::uint64_t kGoldenHash = 0xc28a33e37f98803aull;
constexpr int kMostFrames = 30000;

// What one wave change did, seen frame by frame.
struct WaveChange
{
    std::int32_t wave = 0;
    // The party standing on the last frame of the fight and on the first
    // frame of the walk.
    std::size_t standingAtTheEnd = 0;
    std::size_t standingOnTheWalk = 0;
    bool walked = false;
    bool panned = false;
    // Back to fighting on the next map piece, and the wave the save slot
    // holds then (the map shift saves the battle).
    bool resumed = false;
    std::int32_t savedWave = 0;
};

struct Outcome
{
    int frames = 0;
    std::int32_t state = 0;
    std::uint64_t hash = 0;
    std::vector<WaveChange> changes;
    std::int32_t revivalPotionsLeft = 0;
    // How the battle ended: the state before the board's end.
    std::int32_t ending = 0;
};

class WaveChangeReplayTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        writeTables(replaystage::waves::tables());
    }

    Outcome fight()
    {
        GameData::destroyInstance();
        replaystage::waves::setUpGame(*game());
        replaystage::waves::setUpParty(*user);
        user->clearTempData();
        Outcome outcome;
        BattleScene* screen = openScreen(replaystage::kSeed);
        if (!screen) return outcome;
        BattleBoard* board = stepper->board();
        std::int32_t lastState = board->state;
        std::int32_t fightingWave = 0;
        std::size_t standing = 0;
        const auto watch = [&] {
            const std::int32_t now = board->state;
            if (now != lastState) {
                if (now == kBoardEnded) outcome.ending = lastState;
                if (lastState == kBoardFighting && (now == kBoardWaveCleared || now == kBoardWalking)) {
                    outcome.changes.push_back({.wave = fightingWave, .standingAtTheEnd = standing});
                }
                if (!outcome.changes.empty() && !outcome.changes.back().resumed) {
                    WaveChange& change = outcome.changes.back();
                    if (now == kBoardWalking && !change.walked) {
                        change.walked = true;
                        change.standingOnTheWalk = livingOf(board, kSidePlayer).size();
                    }
                    change.panned |= now == kBoardPanning;
                    if (now == kBoardFighting) {
                        change.resumed = true;
                        change.savedWave = user->hasBattleProgress() ? user->tempData->wave : 0;
                    }
                }
                lastState = now;
            }
            if (now == kBoardFighting) {
                fightingWave = game()->currentWave;
                standing = livingOf(board, kSidePlayer).size();
            }
        };
        outcome.frames = replaystage::fightToTheEnd(*stepper, *screen, kMostFrames, watch);
        outcome.state = board->state;
        outcome.hash = stepper->hash();
        outcome.revivalPotionsLeft = user->quickSlotCount[0];
        stepper.reset();
        return outcome;
    }
};

TEST_F(WaveChangeReplayTest, TwoWaveChangesEndInTheRecordedStateTwice)
{
    const Outcome first = fight();
    ASSERT_EQ(first.state, kBoardEnded) << "after " << first.frames << " frames";
    ASSERT_EQ(first.changes.size(), 2u);
    for (std::size_t i = 0; i < first.changes.size(); ++i) {
        const WaveChange& change = first.changes[i];
        SCOPED_TRACE(testing::Message() << "after wave " << change.wave);
        EXPECT_EQ(change.wave, replaystage::waves::kFirstWave + static_cast<std::int32_t>(i));
        EXPECT_TRUE(change.walked);
        EXPECT_TRUE(change.panned);
        EXPECT_TRUE(change.resumed);
        EXPECT_EQ(change.savedWave, change.wave + 1) << "the slot holds the next wave's battle";
    }
    // The fallen of each wave rose before the walk: the potion on the
    // first change, the revivals on the second.
    EXPECT_GT(first.changes[0].standingOnTheWalk, first.changes[0].standingAtTheEnd);
    EXPECT_EQ(first.revivalPotionsLeft, 0);
    EXPECT_GT(first.changes[1].standingOnTheWalk, first.changes[1].standingAtTheEnd);
    // The last wave of twenty wears the raised party down.
    EXPECT_EQ(first.ending, kBoardWipedOut);

    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, first.hash);
    EXPECT_EQ(first.hash, kGoldenHash) << "state hash " << text << " after " << first.frames << " frames";

    const Outcome second = fight();
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.hash, first.hash);
}

} // namespace
