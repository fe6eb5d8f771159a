// The whole battle with every class and skill family: the tests' full
// stage of 25 player classes against a wave of skill-casting monsters, one
// seed, frames of 1/60 s and the scripted inputs (a potion, a drag, two
// speed taps), fought on the battle screen to its end from each starting
// speed. Each run ends in its recorded state, and a second run in the same
// process ends in the same one. A change of the rules that moves a hash
// records the new value with its reason.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "BattleTestSupport.h"
#include "ReplayStage.h"

namespace {

using battletest::BattleTest;

constexpr int kMostFrames = 40000;

struct Golden
{
    float divisor;
    std::uint64_t hash;
};

// Recorded with the hurricane, the earthquake, the summons and the
// machines; the spells, the support skills and the summoning cards refused.
constexpr Golden kGoldens[] = {
    {1.0f, 0x500cd5368e162730ull},
    {0.5f, 0x93a1a4235503cf4bull},
    {2.0f, 0xd8dab8c5bffea167ull},
};

class FullBattleReplayTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        writeTables(replaystage::full::tables());
    }

    struct Outcome
    {
        int frames = 0;
        std::int32_t state = 0;
        std::uint64_t hash = 0;
        std::size_t partyStanding = 0;
        std::size_t enemiesStanding = 0;
        std::int32_t potionsLeft = 0;
    };

    // One battle from a fresh game and slot.
    Outcome fight(float divisor)
    {
        stepper.reset();
        GameData::destroyInstance();
        UserData::destroyInstance();
        user = UserData::getInstance();
        user->tempData = std::make_unique<TempData>();
        replaystage::full::setUpGame(*game(), divisor);
        replaystage::full::setUpParty(*user);
        BattleScene* screen = openScreen(replaystage::kSeed);
        Outcome outcome;
        if (!screen) return outcome;
        BattleBoard* board = stepper->board();
        outcome.frames = replaystage::full::fightToTheEnd(*stepper, *screen, kMostFrames);
        outcome.state = board->state;
        outcome.hash = stepper->hash();
        outcome.partyStanding = livingOf(board, kSidePlayer).size();
        outcome.enemiesStanding = livingOf(board, kSideEnemy).size();
        outcome.potionsLeft = user->quickSlotCount[0];
        return outcome;
    }
};

TEST_F(FullBattleReplayTest, EachSpeedEndsInItsRecordedStateTwice)
{
    for (const Golden& golden : kGoldens) {
        SCOPED_TRACE(testing::Message() << "divisor " << golden.divisor);
        const Outcome first = fight(golden.divisor);
        ASSERT_EQ(first.state, kBoardEnded) << "after " << first.frames << " frames";
        // The potion was drunk.
        EXPECT_EQ(first.potionsLeft, 0);
        char text[32];
        std::snprintf(text, sizeof text, "0x%016" PRIx64, first.hash);
        EXPECT_EQ(first.hash, golden.hash)
            << "state hash " << text << " after " << first.frames << " frames, " << first.partyStanding
            << " of the party standing, " << first.enemiesStanding << " enemies";
        const Outcome second = fight(golden.divisor);
        EXPECT_EQ(second.frames, first.frames);
        EXPECT_EQ(second.hash, first.hash);
    }
}

} // namespace
