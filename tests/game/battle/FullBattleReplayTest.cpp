// The whole battle with every class and skill family: the tests' full
// stage of 25 player classes against a wave of skill-casting monsters, one
// seed, frames of 1/60 s and the scripted inputs (a drag, a potion, two
// speed taps), fought on the battle screen to its end from each starting
// speed. Every input takes effect (the board moves, the potion is drunk,
// the speed changes and is stored); each run ends in its recorded state,
// and a second run in the same process ends in the same one. A change of
// the rules that moves a hash records the new value with its reason.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Recorded with every skill: the weapon and strike skills, the spells, the
// support and damage effects, the hurricane, the earthquake, the summons,
// the machines and the summoning cards; and with every scripted input
// taking effect (the drag, the potion, both speed taps), the potion and the
// speed taps at frames 480 to 540 so that each run still fights when they
// come.
constexpr Golden kGoldens[] = {
    {1.0f, 0xa45394a19f5b5015ull},
    {0.5f, 0x76a0685974d26ef7ull},
    {2.0f, 0xbdc94c14ad4900b5ull},
};

// The speed button's cycle: normal, fast, slow.
float nextDivisor(float divisor)
{
    return divisor == 1.0f ? 0.5f : divisor == 0.5f ? 2.0f : 1.0f;
}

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
        replaystage::full::ScriptOutcome script;
        std::set<std::string> steps;
        // Links (target, summoner, last attacker) to a unit already taken
        // off the board.
        std::vector<std::string> staleLinks;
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
        std::vector<std::string> journal;
        board->skillJournal = &journal;
        outcome.frames = replaystage::full::fightToTheEnd(*stepper, *screen, kMostFrames, {}, &outcome.script);
        outcome.state = board->state;
        outcome.hash = stepper->hash();
        outcome.partyStanding = livingOf(board, kSidePlayer).size();
        outcome.enemiesStanding = livingOf(board, kSideEnemy).size();
        outcome.potionsLeft = user->quickSlotCount[0];
        board->skillJournal = nullptr;
        outcome.steps.insert(journal.begin(), journal.end());
        for (const Unit* unit : board->units) {
            const std::pair<const char*, const Unit*> links[] = {{"target", unit->battle.target},
                                                                 {"summoner", unit->owner},
                                                                 {"last attacker", unit->lastAttacker}};
            for (const auto& [what, linked] : links) {
                if (linked && !linked->isValid()) {
                    outcome.staleLinks.push_back(std::to_string(unit->unitId) + " " + what + " "
                                                 + std::to_string(linked->unitId));
                }
            }
        }
        return outcome;
    }
};

TEST_F(FullBattleReplayTest, EachSpeedEndsInItsRecordedStateTwice)
{
    for (const Golden& golden : kGoldens) {
        SCOPED_TRACE(testing::Message() << "divisor " << golden.divisor);
        const Outcome first = fight(golden.divisor);
        ASSERT_EQ(first.state, kBoardEnded) << "after " << first.frames << " frames";
        // Every input came while the fight went on, and each did its work:
        // the drag moved the board, the potion box used the potion, and
        // each tap moved the speed one step round its cycle and stored it.
        const replaystage::full::ScriptOutcome& script = first.script;
        EXPECT_EQ(script.given, std::size(replaystage::full::kScript));
        EXPECT_NE(script.boardAfterDrag, script.boardBeforeDrag);
        EXPECT_EQ(script.potionsBefore, 1);
        EXPECT_EQ(script.potionsAfter, 0);
        EXPECT_EQ(first.potionsLeft, 0);
        ASSERT_EQ(script.speedsAfterTaps.size(), 2u);
        float divisor = golden.divisor;
        for (const auto& [speed, stored] : script.speedsAfterTaps) {
            divisor = nextDivisor(divisor);
            EXPECT_EQ(speed, divisor);
            EXPECT_EQ(stored, divisor);
        }
        // Whatever left the board, summoners and summons included, is
        // nobody's target, summoner or last attacker any more.
        EXPECT_TRUE(first.staleLinks.empty()) << testing::PrintToString(first.staleLinks);
        // Every family of skills was cast at every speed: a change that
        // ends the battle before one of them (or fells its caster first)
        // fails here, and the stage is tuned again rather than the list cut.
        for (const char* routine : {"drawArrow",
                                    "drawBolt",
                                    "drawCarpetBombing",
                                    "toFallingAttack",
                                    "drawShockWave",
                                    "drawProminenceBurst",
                                    "drawSpark",
                                    "drawAllSpark",
                                    "drawAllFrozen",
                                    "drawHeal",
                                    "drawCure",
                                    "drawBress",
                                    "drawMassCure",
                                    "selfHeal",
                                    "stealCoin",
                                    "drawCorpseFire",
                                    "drawFireWall",
                                    "drawShining",
                                    "drawSucksBlood",
                                    "instantDeathHit",
                                    "drawMagicBacklash",
                                    "drawPoisonImpact",
                                    "drawHurricane",
                                    "drawEarthquake",
                                    "makeShadowUnits",
                                    "makeMine",
                                    "makeTurret",
                                    "makeCastleMachine",
                                    "makeSummonUnit",
                                    "makeSkeletonArmy",
                                    "showSummonCardEffect"}) {
            EXPECT_EQ(first.steps.count(routine), 1u) << routine;
        }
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
