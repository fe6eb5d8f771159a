// The board's grid, the placing of the party, the enemies and the saved
// summons, the wave records and the arena opponent.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/ArenaRecords.h"

namespace {

using battletest::BattleTest;

class BoardSetupTest : public BattleTest
{
protected:
    static const MapTile* homeOf(const Unit* unit) { return static_cast<const MapTile*>(unit->battle.homeTile); }

    static Unit* unitWithId(BattleBoard* board, std::int32_t unitId)
    {
        for (Unit* unit : board->units) {
            if (unit->unitId == unitId) return unit;
        }
        return nullptr;
    }
};

TEST_F(BoardSetupTest, GridOf288TilesRowByRowWithThePlayingFieldLeft)
{
    BattleBoard* board = openBoard();
    ASSERT_EQ(board->tiles.size(), 288u);
    struct Case
    {
        int column, row;
        ember::Vec2 position;
        bool usable;
    };
    const Case cases[] = {
        {0, 0, {0, -660}, true},     {1, 0, {60, -630}, true},   {0, 1, {-60, -630}, true},
        {11, 11, {0, 0}, true},      {12, 0, {720, -300}, false}, {23, 11, {720, 360}, false},
        {11, 0, {660, -330}, true},  {12, 11, {60, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.column << "," << c.row);
        const MapTile* tile = board->tiles.at(c.row * 24 + c.column);
        EXPECT_EQ(tile->column, c.column);
        EXPECT_EQ(tile->row, c.row);
        EXPECT_EQ(tile->position, c.position);
        EXPECT_EQ(tile->centre, c.position);
        EXPECT_EQ(tile->usable, c.usable);
        EXPECT_EQ(board->findTile(c.column, c.row), tile);
        // A point inside the diamond finds the tile; the board's origin and
        // (for screen points) the camera shift it.
        const ember::Vec2 standing = tile->centre + board->boardOrigin;
        EXPECT_EQ(board->findTileAt(standing + ember::Vec2(58, 0), false), tile);
        EXPECT_EQ(board->findTileAt(standing + ember::Vec2(0, 29), false), tile);
        board->cameraPosition = ember::Vec2(-300, -200);
        EXPECT_EQ(board->findTileAt(standing + board->cameraPosition, true), tile);
        board->cameraPosition = ember::Vec2::ZERO;
    }
    EXPECT_EQ(board->findTile(24, 0), nullptr);
    EXPECT_EQ(board->findTile(0, -1), nullptr);
    // The diamond's corners belong to no tile below the grid.
    EXPECT_EQ(board->findTileAt(board->boardOrigin + ember::Vec2(0, -690), false), nullptr);
}

TEST_F(BoardSetupTest, PartyEnemiesAndLaterWavesStandOnTheirTiles)
{
    user->formations[0].push_back({1, 10009, 0, 0}); // no such unit in the roster
    user->formations[0].push_back({1, 10001, 5, 0}); // column -3: off the grid
    BattleBoard* board = openBoard();

    struct Case
    {
        std::int32_t unitId;
        std::int32_t side;
        int column, row;
    };
    // Formation (x, y) stands on (2 - x, 7 - y); enemy (x, y) on (x + 9,
    // y + 4). Enemy ids: each spawn point takes an id, and so does its unit.
    const Case cases[] = {
        {10001, kSidePlayer, 2, 7},
        {10002, kSidePlayer, 1, 5},
        {kFirstBoardUnitId + 1, kSideEnemy, 9, 4},
    };
    ASSERT_EQ(board->units.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unitId);
        Unit* unit = unitWithId(board, c.unitId);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->side, c.side);
        EXPECT_TRUE(unit->isValid());
        EXPECT_EQ(homeOf(unit)->column, c.column);
        EXPECT_EQ(homeOf(unit)->row, c.row);
        EXPECT_EQ(unit->getPosition(), homeOf(unit)->centre + board->boardOrigin);
        EXPECT_EQ(unit->getLocalZOrder(), static_cast<int>(3000 - unit->getPosition().y));
        EXPECT_EQ(unit->battle.displayedHp, unit->hp);
    }
    EXPECT_EQ(unitWithId(board, kFirstBoardUnitId + 1)->level, 7);
    EXPECT_EQ(board->playerAliveCount, 2);
    EXPECT_EQ(board->enemyAliveCount, 1);
    EXPECT_EQ(board->nextUnitId, kFirstBoardUnitId + 2);

    // The next wave's enemies stand on the next map piece.
    startFight(board);
    killSide(board, kSideEnemy);
    stepper->step();
    ASSERT_EQ(board->state, kBoardWalking);
    std::vector<Unit*> enemies = livingOf(board, kSideEnemy);
    ASSERT_EQ(enemies.size(), 2u);
    const ember::Vec2 shift(720, 360);
    EXPECT_EQ(enemies[0]->getPosition(), homeOf(enemies[0])->centre + board->boardOrigin + shift);
    EXPECT_EQ(homeOf(enemies[1])->column, 10);
    EXPECT_EQ(homeOf(enemies[1])->row, 6);
    EXPECT_EQ(enemies[1]->getPosition(), homeOf(enemies[1])->centre + board->boardOrigin + shift);
    EXPECT_EQ(enemies[1]->level, 8);
}

TEST_F(BoardSetupTest, WaveKeysLevelsAndLastWaves)
{
    struct Case
    {
        int region, stage, wave;
        const char* key;
        int totalWaves;
    };
    const Case cases[] = {
        {1, 1, 9, "1_1_009", 10},      {1, 4, 1, "1_4_001", 12},     {14, 8, 3, "14_8_003", 100},
        {15, 1, 100, "15_1_100", 100}, {15, 1, 101, "15_1_001", 110}, {15, 1, 13, "15_1_013", 20},
        {15, 1, 20, "15_1_020", 20},   {15, 1, 7, "15_1_007", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "region " << c.region << " stage " << c.stage << " wave " << c.wave);
        game()->currentMapIndex = c.region;
        game()->currentStage = c.stage;
        game()->currentWave = c.wave;
        BattleBoard* board = openBoard();
        EXPECT_EQ(board->waveKey, c.key);
        EXPECT_EQ(board->totalWaves, c.totalWaves);
        // Waves without a record are empty; the endless region's level comes
        // from the wave number.
        EXPECT_TRUE(board->currentWave.posList.empty() || c.region == 1);
        if (c.region == 15) {
            EXPECT_EQ(board->enemyLevel, 100 * c.wave + 9900);
        }
        stepper.reset();
    }
}

TEST_F(BoardSetupTest, LaterWavesGiveTheEnemyEtherFromRegion12)
{
    struct Case
    {
        int region;
        bool firstWave;
        int ether;
    };
    const Case cases[] = {{11, false, 0}, {12, false, 1200}, {14, false, 1400}, {14, true, 0}, {15, false, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "region " << c.region << (c.firstWave ? " first wave" : ""));
        game()->currentMapIndex = c.region;
        BattleBoard* board = openBoard();
        board->enemyEther = 0;
        board->spawnWave(c.firstWave);
        EXPECT_EQ(board->enemyEther, c.ether);
        stepper.reset();
    }
}

TEST_F(BoardSetupTest, ContinuedBattleKeepsTheSurvivorsAndTheirSummons)
{
    TempData& saved = *user->tempData;
    saved.valid = true;
    saved.boardEtherA = 140;
    saved.boardEtherB = 33;
    // Flag and value: skills switch and score; the link: the home tile.
    TempUnitEntry soldier{.flag = false, .unitId = 10001, .classId = 1, .side = 1, .hp = 30, .value = 12,
                          .level = 5};
    TempUnitEntry summon{.flag = true, .unitId = 50123, .classId = 51, .side = kSideSummoned, .hp = 44,
                         .level = 3, .linkedSide = 4, .linkedUnitId = 5};
    TempUnitEntry lost{.unitId = 50124, .classId = 51, .side = kSideSummoned, .hp = 9, .linkedSide = 30};
    saved.units = {soldier, summon, lost};
    BattleBoard* board = openBoard();

    EXPECT_EQ(board->playerEther, 140);
    EXPECT_EQ(board->battleGold, 33);
    // The scout has no entry: it fell in the battle being continued.
    EXPECT_EQ(unitWithId(board, 10002), nullptr);
    Unit* placed = unitWithId(board, 10001);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->hp, 30);
    EXPECT_EQ(placed->battle.displayedHp, 30);
    EXPECT_EQ(placed->battle.contribution, 12);
    EXPECT_FALSE(placed->skillsEnabled);

    // The summon comes back on its saved tile, with a new id; the one whose
    // tile is off the grid does not.
    std::vector<Unit*> summons;
    for (Unit* unit : board->units) {
        if (unit->battle.summoned) summons.push_back(unit);
    }
    ASSERT_EQ(summons.size(), 1u);
    EXPECT_EQ(summons[0]->side, kSidePlayer);
    EXPECT_EQ(summons[0]->hp, 44);
    EXPECT_EQ(summons[0]->level, 3);
    EXPECT_EQ(homeOf(summons[0])->column, 4);
    EXPECT_EQ(homeOf(summons[0])->row, 5);
    EXPECT_EQ(summons[0]->unitId, kFirstBoardUnitId);
}

TEST_F(BoardSetupTest, ContinuedBattleRestoresTheSavedBuffsAndACharmThatSendsItsUnitHome)
{
    TempData& saved = *user->tempData;
    saved.valid = true;
    TempUnitEntry soldier{.unitId = 10001, .classId = 1, .side = 1, .hp = 30, .level = 5,
                          .buffs = {{4, 30}, {3, 2}}};
    TempUnitEntry summon{.unitId = 50123, .classId = 51, .side = kSideSummoned, .hp = 44, .level = 3,
                         .linkedSide = 4, .linkedUnitId = 5, .buffs = {{2, 6}}};
    // An enemy charmed over to the party is saved with the summons.
    TempUnitEntry charmed{.unitId = 50124, .classId = 51, .side = kSideSummoned, .hp = 20, .level = 3,
                          .linkedSide = 4, .linkedUnitId = 6, .buffs = {{5, 3}}};
    saved.units = {soldier, summon, charmed};
    BattleBoard* board = openBoard();

    Unit* placed = unitWithId(board, 10001);
    ASSERT_NE(placed, nullptr);
    // Ticks capped at 20.
    EXPECT_EQ(placed->side, kSidePlayer);
    ASSERT_NE(board->getBuff(placed, 4), nullptr);
    EXPECT_EQ(board->getBuff(placed, 4)->duration, 20);
    EXPECT_EQ(board->getBuff(placed, 3)->duration, 2);
    Unit* summoned = unitWithId(board, kFirstBoardUnitId);
    ASSERT_NE(summoned, nullptr);
    EXPECT_TRUE(board->hasBuff(summoned, 2));

    // The charm comes back with its ticks, the unit still on the side it
    // was saved on; when the charm runs out it goes home, a summon no more.
    Unit* goblin = unitWithId(board, kFirstBoardUnitId + 1);
    ASSERT_NE(goblin, nullptr);
    EXPECT_EQ(goblin->side, kSidePlayer);
    EXPECT_TRUE(goblin->battle.summoned);
    ASSERT_NE(board->getBuff(goblin, kBuffCharm), nullptr);
    EXPECT_EQ(board->getBuff(goblin, kBuffCharm)->duration, 3);
    for (int tick = 0; tick < 3; ++tick) board->tickBuffs(goblin);
    EXPECT_FALSE(board->hasBuff(goblin, kBuffCharm));
    EXPECT_EQ(goblin->side, kSideEnemy);
    EXPECT_FALSE(goblin->battle.summoned);
}

TEST_F(BoardSetupTest, ASavedBuffOfNoKnownTypeIsLeftOffWithALogLine)
{
    TempData& saved = *user->tempData;
    saved.valid = true;
    saved.units = {TempUnitEntry{.unitId = 10001, .classId = 1, .side = 1, .hp = 30, .level = 5,
                                 .buffs = {{0, 5}, {22, 5}, {-3, 5}, {4, 5}}}};
    testing::internal::CaptureStdout();
    BattleBoard* board = openBoard();
    const std::string log = testing::internal::GetCapturedStdout();
    Unit* placed = unitWithId(board, 10001);
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->buffs.size(), 1u) << "only the defence buff";
    EXPECT_EQ(asBuff(placed->buffs.at(0))->type, 4);
    for (const char* type : {"type 0,", "type 22,", "type -3,"}) EXPECT_NE(log.find(type), std::string::npos) << log;
}

TEST_F(BoardSetupTest, ArenaOpponentStandsOppositeWithoutWaves)
{
    auto opponent = std::make_shared<ArenaPlayerInfo>();
    UnitRecord rival = battletest::record(3, 777, 9);
    rival.memoryOnly[0] = 1;
    rival.memoryOnly[1] = 2;
    UnitRecord stray = battletest::record(3, 778, 9);
    stray.memoryOnly[0] = 40; // off the grid
    opponent->units = {rival, stray};
    game()->arenaOpponent = opponent;
    game()->isArenaBattle = true;
    BattleBoard* board = openBoard();

    EXPECT_TRUE(board->waveKey.empty());
    EXPECT_EQ(board->totalWaves, 0);
    // The map region is the one draw of the set-up.
    EXPECT_EQ(board->random.draws(), 1u);
    std::vector<Unit*> enemies = livingOf(board, kSideEnemy);
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0]->classId, 3);
    EXPECT_EQ(enemies[0]->level, 9);
    EXPECT_EQ(homeOf(enemies[0])->column, 10);
    EXPECT_EQ(homeOf(enemies[0])->row, 6);
    game()->arenaOpponent.reset();
}

} // namespace
