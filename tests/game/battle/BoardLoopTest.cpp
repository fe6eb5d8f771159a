// The board's state machine through a small stage, the unit timers, the
// clock's tick per battle speed and the ether of special skill 8.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"

namespace {

using battletest::BattleTest;

// Runs a battle board through a small stage and checks the state it reaches, its counters and the
// calls the scripted host records as strings. Some tests drive whole frames through the stepper,
// so the board passes from set-up to fight, walk, pan and ending by itself. Others force the state
// to kBoardFighting and call update or oneSecondEvent directly, to measure a single step. Game and
// user settings are written before openBoard, and tests that open a board per case reset the
// stepper at the end of the case, while host and game carry over and are cleared by hand where it
// matters.
class BoardLoopTest : public BattleTest
{
};

TEST_F(BoardLoopTest, WavesRunFromTheFirstBannerToTheClear)
{
    BattleBoard* board = openBoard();
    EXPECT_EQ(board->state, kBoardSetUp);
    EXPECT_EQ(board->readinessCount, 1);
    stepper->step(5);
    EXPECT_EQ(board->state, kBoardSetUp) << "the fight waits for the first banner";

    startFight(board);
    EXPECT_EQ(board->readinessCount, 0);

    // Wave 9 of 10 cleared: the banner of wave 10, the walk, the pan, the
    // shift (which stores the progress), then the fight again.
    killSide(board, kSideEnemy);
    // One frame is enough for the board to notice the empty enemy side, raise the wave number and
    // start the walk. The list below is compared whole, so a host call made earlier in the battle
    // would fail it too.
    stepper->step();
    EXPECT_EQ(board->state, kBoardWalking);
    EXPECT_EQ(game()->currentWave, 10);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"banner", "wave 10/10"}));
    for (Unit* unit : livingOf(board, kSidePlayer)) EXPECT_TRUE(unit->battle.walkingToNextPiece);

    stepper->runUntil([&] { return board->state != kBoardWalking; }, 600);
    EXPECT_EQ(board->state, kBoardPanning);
    for (Unit* unit : livingOf(board, kSidePlayer)) EXPECT_FALSE(unit->battle.walkingToNextPiece);
    stepper->runUntil([&] { return board->state != kBoardPanning; }, 600);
    // Shifted and resumed in the same frame: banner and shift both counted.
    EXPECT_EQ(board->state, kBoardFighting);
    EXPECT_EQ(board->readinessCount, 0);
    EXPECT_EQ(host.calls.back(), "save");
    // The two enemies of wave 10. They are placed when the walk begins, so the shift has to carry
    // them over and not spawn them again.
    EXPECT_EQ(board->enemyAliveCount, 2);
    EXPECT_TRUE(board->deadUnits.empty());
    for (Unit* unit : livingOf(board, kSidePlayer)) {
        // After the shift a unit stands on its home tile's centre plus the board's origin alone;
        // an offset left over from the next map piece would show here.
        const auto* home = static_cast<const MapTile*>(unit->battle.homeTile);
        EXPECT_TRUE(unit->getPosition().fuzzyEquals(home->centre + board->boardOrigin, 0.01f));
        EXPECT_EQ(unit->battle.actionPhase, kPhaseDecide);
    }
    // Three units at the start, less the fallen goblin, plus the two of wave 10: 3 - 1 + 2 = 4.
    EXPECT_EQ(board->units.size(), 4u) << "the fallen goblin left the board at the shift";

    // The last wave cleared: the clear sequence once, then ended.
    killSide(board, kSideEnemy);
    stepper->step();
    EXPECT_EQ(board->state, kBoardCleared);
    stepper->step(3);
    EXPECT_EQ(board->state, kBoardEnded);
    // Four frames have passed since the kill, so a clear sequence started again per frame would be
    // counted more than once.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "clear"), 1);
}

TEST_F(BoardLoopTest, ThePurgeOfTheFallenFreesNothingOthersHold)
{
    BattleBoard* board = openBoard();
    startFight(board);
    Unit* goblin = livingOf(board, kSideEnemy).front();
    // Another holder of the fallen unit (an effect, a summon's list).
    ember::Vector<Unit*> elsewhere;
    elsewhere.pushBack(goblin);
    goblin->takeDamage(goblin->hp);
    board->disposeUnit(goblin);
    // This frame lets the board leave the fight. Without it the wait below would find
    // kBoardFighting at once and end before the purge.
    stepper->step();
    stepper->runUntil([&] { return board->state == kBoardFighting; }, 600);
    ASSERT_EQ(board->state, kBoardFighting);
    EXPECT_FALSE(board->units.contains(goblin));
    EXPECT_TRUE(board->deadUnits.empty());
    // Off the board, and still whole for the other holder.
    EXPECT_EQ(goblin->getParent(), nullptr);
    // The one reference left is that of the list above, which also keeps the next read of the unit
    // valid.
    EXPECT_EQ(goblin->getReferenceCount(), 1u);
    EXPECT_EQ(goblin->classId, 51);
}

TEST_F(BoardLoopTest, EndingsBySideAndArena)
{
    struct Case
    {
        bool arena;
        std::int32_t fallenSide;
        std::int32_t ending;
        const char* call;
    };
    const Case cases[] = {
        {false, kSidePlayer, kBoardWipedOut, "lose"},
        {true, kSidePlayer, kBoardArenaLost, "arena lose"},
        {true, kSideEnemy, kBoardArenaWon, "arena win"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call);
        // The host outlives the cases, and the check at the end compares its whole list: one
        // ending call, not repeated in the second frame.
        host.calls.clear();
        game()->isArenaBattle = c.arena;
        BattleBoard* board = openBoard();
        if (c.arena) {
            // No opponent record: the arena side is placed by hand.
            board->spawnUnit(51, 0, 0, 0, kSpawnWaveEnemy, true);
        }
        startFight(board);
        killSide(board, c.fallenSide);
        stepper->step();
        EXPECT_EQ(board->state, c.ending);
        stepper->step();
        EXPECT_EQ(board->state, kBoardEnded);
        EXPECT_EQ(host.calls, std::vector<std::string>{c.call});
        stepper.reset();
    }
}

TEST_F(BoardLoopTest, UnitsFromClass98UpKeepNoSideInTheFight)
{
    BattleBoard* board = openBoard();
    // A turret on each side outlives its party.
    board->spawnUnit(kTurretClassId, 0, 1, 1, kSpawnWaveEnemy, true);
    // Taken before the second spawn, because back() then names the other turret.
    Unit* playerTurret = board->units.back();
    board->spawnUnit(kTurretClassId, 0, 2, 2, kSpawnWaveEnemy, true);
    playerTurret->side = kSidePlayer;
    startFight(board);
    killSide(board, kSideEnemy);
    // Set again after killSide, so both turrets stand when the board counts the sides.
    playerTurret->alive = true;
    board->units.back()->alive = true;
    stepper->step();
    EXPECT_EQ(board->state, kBoardWalking) << "the wave is cleared while the enemy turret stands";

    BattleBoard* lost = openBoard();
    lost->spawnUnit(kTurretClassId, 0, 1, 1, kSpawnWaveEnemy, true);
    lost->units.back()->side = kSidePlayer;
    startFight(lost);
    killSide(lost, kSidePlayer);
    lost->units.back()->alive = true;
    stepper->step();
    EXPECT_EQ(lost->state, kBoardWipedOut) << "the battle is lost while the player's turret stands";
}

TEST_F(BoardLoopTest, SlotCooldownsRecoverBySpeedAndDivisor)
{
    struct Case
    {
        std::int32_t speed;
        float divisor;
        float dt;
        float perFrame;
    };
    // Per frame a slot recovers (1 + log2(speed)) / divisor, with speed held between 1 and 14.
    // Speed 8 at divisor 2 gives (1 + 3) / 2 = 2; speed 40 counts as 14 and gives 4.807355; speed
    // 16 at divisor 0.5 gives twice that, 9.61471.
    const Case cases[] = {
        // A frame of 10 ms still counts a whole frame.
        {8, 2.0f, 0.010f, 2.0f},
        {8, 1.0f, 0.0166f, 4.0f},
        {1, 1.0f, 0.0166f, 1.0f},
        {14, 1.0f, 0.0166f, 4.807355f},
        {40, 1.0f, 0.0166f, 4.807355f},
        {16, 0.5f, 0.0166f, 9.61471f},
        // No logarithm of nothing: speed 0 or less counts as 1.
        {0, 1.0f, 0.0166f, 1.0f},
        {-3, 2.0f, 0.0166f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " divisor " << c.divisor << " dt " << c.dt);
        game()->battleSpeed = c.divisor;
        BattleBoard* board = openBoard();
        board->state = kBoardFighting;
        Unit* unit = livingOf(board, kSidePlayer).front();
        unit->currentSpeed = c.speed;
        unit->battle.slotCooldown[0] = 100.0f;
        unit->battle.charge = 0.0f;
        unit->battle.blockTimer = 30.0f;
        board->update(c.dt);
        EXPECT_NEAR(100.0f - unit->battle.slotCooldown[0], c.perFrame, 1e-4f);
        // Charge and block timer follow the divisor only; the unit's speed has no part in them.
        EXPECT_NEAR(unit->battle.charge, 1.0f / c.divisor, 1e-4f);
        EXPECT_NEAR(30.0f - unit->battle.blockTimer, 1.0f / c.divisor, 1e-4f);
        stepper.reset();
    }
}

TEST_F(BoardLoopTest, ClockTicksOncePer30GameFrames)
{
    struct Case
    {
        float divisor;
        int ticksPerSecond;
    };
    // At 60 frames a second, 30 game frames make 2 ticks a second; divisor 0.5 doubles that and
    // divisor 2 halves it.
    const Case cases[] = {{1.0f, 2}, {0.5f, 4}, {2.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "divisor " << c.divisor);
        game()->battleSpeed = c.divisor;
        game()->battleTime = 0;
        host.clockUpdates = 0;
        BattleBoard* board = openBoard();
        standStill(board);
        // The gate alone: calls of the periodic event.
        board->state = kBoardFighting;
        // Eight calls of 0.25 s stand for two seconds. At divisor 2 that is 2 ticks, one in four
        // calls; at 0.5 every call ticks.
        for (int call = 0; call < 8; ++call) board->oneSecondEvent(0.25f);
        EXPECT_EQ(game()->battleTime, 2 * c.ticksPerSecond);
        // And in time: ten seconds of frames.
        startFight(board);
        const int before = game()->battleTime;
        stepper->step(600);
        // One tick of slack, since the count may start anywhere between two ticks.
        EXPECT_NEAR(game()->battleTime - before, 10 * c.ticksPerSecond, 1);
        // Holds over both parts of the case because the two counters were zeroed together.
        EXPECT_EQ(host.clockUpdates, game()->battleTime);
        stepper.reset();
    }
}

TEST_F(BoardLoopTest, EtherGenerationStopsNearTheCapacity)
{
    user->rankLevel = 3; // capacity 800
    BattleBoard* board = openBoard();
    Unit* generator = livingOf(board, kSidePlayer).front();
    generator->specialSkill = kSpecialEtherGeneration;
    board->state = kBoardFighting;
    board->tickCounter = 1;

    struct Case
    {
        std::int32_t pool;
        bool gains;
    };
    // Generation stops 100 below the capacity: 800 - 100 = 700. A pool of 699 still gains, and may
    // end above 700.
    const Case cases[] = {{0, true}, {699, true}, {700, false}, {900, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.pool);
        board->playerEther = c.pool;
        const std::uint32_t draws = board->random.draws();
        const int balls = host.etherBalls;
        // Makes the next call a tick. It is set before every call, as the event uses the count up.
        board->tickCounter = 1;
        board->oneSecondEvent(0.25f);
        if (c.gains) {
            EXPECT_GE(board->playerEther, c.pool + 4);
            EXPECT_LE(board->playerEther, c.pool + 32);
            // A gain of 4 to 32 costs exactly one draw, so the generator's sequence shifts only
            // when ether is really made.
            EXPECT_EQ(board->random.draws(), draws + 1);
            EXPECT_EQ(host.etherBalls, balls + 1);
        } else {
            EXPECT_EQ(board->playerEther, c.pool);
            EXPECT_EQ(board->random.draws(), draws) << "a full pool draws nothing";
        }
    }
    // A boss of the enemy side gains 100 more, without a ball.
    generator->side = kSideEnemy;
    generator->classId = 90;
    board->enemyEther = 0;
    const int balls = host.etherBalls;
    board->tickCounter = 1;
    board->oneSecondEvent(0.25f);
    // The least gain of 4 plus the boss's 100.
    EXPECT_GE(board->enemyEther, 104);
    EXPECT_EQ(host.etherBalls, balls);
}

TEST_F(BoardLoopTest, EtherCapacityByRankAndArena)
{
    struct Case
    {
        bool arena;
        std::int32_t rank;
        std::int32_t capacity;
    };
    // Outside the arena the capacity is 500 + 100 * rank, so rank 7 gives 1200. In the arena it is
    // 2300 whatever the rank.
    const Case cases[] = {{false, 0, 500}, {false, 7, 1200}, {false, 17, 2200}, {true, 0, 2300}, {true, 17, 2300}};
    for (const Case& c : cases) {
        game()->isArenaBattle = c.arena;
        user->rankLevel = c.rank;
        EXPECT_EQ(user->getMaxEther(), c.capacity);
    }
}

TEST_F(BoardLoopTest, TimedUnitsLeaveWhenTheirLifeRunsOut)
{
    BattleBoard* board = openBoard();
    Unit* clone = livingOf(board, kSidePlayer).front();
    clone->battle.timed = true;
    // A count of 2 outlasts the first tick and ends the unit at the second, within the event
    // itself: no frame is run before the unit is found among the dead.
    clone->lifeCounter = 2;
    board->state = kBoardFighting;
    board->tickCounter = 1;
    board->oneSecondEvent(0.25f);
    EXPECT_TRUE(clone->alive);
    board->tickCounter = 1;
    board->oneSecondEvent(0.25f);
    EXPECT_FALSE(clone->alive);
    EXPECT_FALSE(clone->isValid());
    EXPECT_TRUE(board->deadUnits.contains(clone));
}

} // namespace
