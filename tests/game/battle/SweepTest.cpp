// The skills that sweep the board: the hurricane's waypoints (90 apart from
// the caster through its target to the board's edge), its hits (at every
// waypoint within 90 of an enemy, never its own side), the hit list that
// names each enemy it hit once, and its end when the fight stops; the
// earthquake's smoke and pin on every enemy but the steady ones, and its
// rock chains with their counts and early stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "SkillTestSupport.h"

namespace {

using battletest::SkillTest;

constexpr std::int32_t kHurricane = 2162;
constexpr std::int32_t kEarthquake = 2169;

class SweepTest : public SkillTest
{
protected:
    // A tile's standing point moved by (dx, dy).
    ember::Vec2 at(int column, int row, float dx, float dy) const
    {
        return standingPoint(column, row) + ember::Vec2(dx, dy);
    }

    int hits() const
    {
        const std::vector<std::string> all = sounds();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [](const std::string& sound) {
            return sound.rfind("sound/se_hitEffect", 0) == 0;
        }));
    }

    HurricaneObject* hurricaneOnBoard() const
    {
        for (ember::Node* child : board->getChildren()) {
            if (auto* hurricane = dynamic_cast<HurricaneObject*>(child)) return hurricane;
        }
        return nullptr;
    }

    // Steps until the hurricane has left the board (or `most` frames).
    void runOutHurricane(int most = 600)
    {
        for (int frame = 0; frame < most && hurricaneOnBoard(); ++frame) stepper->step();
        ASSERT_EQ(hurricaneOnBoard(), nullptr);
    }

    // Steps while `going` holds (or `most` frames), adding to `taken` the
    // hits each unit of it takes: one a frame at most, as the hurricane
    // reaches one waypoint a step.
    void countHits(std::map<Unit*, int>& taken, const std::function<bool()>& going, int most = 600)
    {
        for (int frame = 0; frame < most && going(); ++frame) {
            std::map<Unit*, std::int32_t> before;
            for (const auto& [unit, count] : taken) before[unit] = unit->hp;
            stepper->step();
            for (auto& [unit, count] : taken) count += unit->hp < before[unit] ? 1 : 0;
        }
    }

    static std::vector<Unit*> listed(const HurricaneObject& hurricane)
    {
        return {hurricane.hitList.begin(), hurricane.hitList.end()};
    }
};

TEST_F(SweepTest, AHurricaneRunsOnFromItsTargetToTheBoardsEdge)
{
    struct Case
    {
        const char* what;
        int fromColumn, fromRow;
        int throughColumn, throughRow;
        float dx, dy;
        std::size_t count;
    };
    const Case cases[] = {
        {"across the rows", 1, 10, 10, 1, 10.0f, 0.0f, 13},
        {"down the middle", 2, 2, 6, 6, 0.0f, 5.0f, 12},
        {"along a row", 6, 6, 5, 6, 0.0f, 5.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        soldier->setPosition(at(c.fromColumn, c.fromRow, c.dx, c.dy));
        goblin->setPosition(at(c.throughColumn, c.throughRow, c.dx, c.dy));
        soldier->battle.target = goblin;
        board->drawHurricane(soldier, kHurricane);
        HurricaneObject* hurricane = hurricaneOnBoard();
        ASSERT_NE(hurricane, nullptr);
        EXPECT_EQ(hurricane->path.size(), c.count);
        EXPECT_EQ(hurricane->getPosition(), soldier->getPosition());
        ember::Vec2 last = soldier->getPosition();
        for (const ember::Vec2& waypoint : hurricane->path) {
            EXPECT_NE(board->getTileAtPoint(waypoint), nullptr);
            EXPECT_NEAR(boardDistance(last, waypoint), 90.0f, 0.01f);
            last = waypoint;
        }
        hurricane->removeFromParent();
    }
    // A target 45 away: the first waypoint lies as far beyond it again.
    const ember::Vec2 from = at(3, 5, 0.0f, 10.0f);
    soldier->setPosition(from);
    goblin->setPosition(from + ember::Vec2(45.0f, 0.0f));
    board->drawHurricane(soldier, kHurricane);
    HurricaneObject* hurricane = hurricaneOnBoard();
    ASSERT_NE(hurricane, nullptr);
    ASSERT_EQ(hurricane->path.size(), 7u);
    EXPECT_NEAR(hurricane->path.front().x, from.x + 90.0f, 0.01f);
    EXPECT_NEAR(hurricane->path.front().y, from.y, 0.01f);
}

TEST_F(SweepTest, AHurricaneHitsAtEveryWaypointWithin90AndSparesItsOwnSide)
{
    // One line east from the caster, waypoints every 90: an ally 30 from
    // the first; the target 315 on, 45 from the waypoints at 270 and 360;
    // an enemy 60 beside the waypoint at 630, 108 from the two around it.
    const ember::Vec2 from = at(1, 10, 10.0f, 0.0f);
    soldier->setPosition(from);
    scout->setPosition(from + ember::Vec2(120.0f, 0.0f));
    goblin->setPosition(from + ember::Vec2(315.0f, 0.0f));
    Unit* beside = addUnit(51, kSideEnemy, 6, 5);
    beside->setPosition(from + ember::Vec2(630.0f, 60.0f));
    soldier->battle.target = goblin;

    board->drawHurricane(soldier, kHurricane);
    HurricaneObject* hurricane = hurricaneOnBoard();
    ASSERT_NE(hurricane, nullptr);
    EXPECT_EQ(hurricane->power, 150);
    ASSERT_EQ(hurricane->path.size(), 13u);
    EXPECT_TRUE(hurricane->hitList.empty());

    std::map<Unit*, int> taken = {{scout, 0}, {goblin, 0}, {beside, 0}};
    // Past the target: five waypoints reached.
    countHits(taken, [&] { return hurricane->path.size() > 8; });
    EXPECT_EQ(taken[goblin], 2);
    EXPECT_EQ(listed(*hurricane), std::vector<Unit*> {goblin});
    // Past the enemy beside the path, one waypoint before the last.
    countHits(taken, [&] { return hurricane->path.size() > 1; });
    EXPECT_EQ(listed(*hurricane), (std::vector<Unit*> {goblin, beside}));
    countHits(taken, [&] { return hurricaneOnBoard() != nullptr; });
    ASSERT_EQ(hurricaneOnBoard(), nullptr);

    EXPECT_EQ(taken[goblin], 2);
    EXPECT_EQ(taken[beside], 1);
    EXPECT_EQ(taken[scout], 0);
    EXPECT_EQ(scout->hp, 1000);
    EXPECT_EQ(hits(), 3);
    EXPECT_EQ(goblin->lastAttacker, soldier);
    EXPECT_EQ(beside->lastAttacker, soldier);
}

TEST_F(SweepTest, ACasterAimingAtItselfSendsItsHurricaneAtItsNearestEnemy)
{
    // The enemy 315 on, between two waypoints, takes a hit from each.
    const ember::Vec2 from = at(1, 10, 10.0f, 0.0f);
    soldier->setPosition(from);
    goblin->setPosition(from + ember::Vec2(315.0f, 0.0f));
    soldier->battle.target = soldier;
    board->drawHurricane(soldier, kHurricane);
    runOutHurricane();
    EXPECT_EQ(hits(), 2);
    EXPECT_LT(goblin->hp, 1000);
}

TEST_F(SweepTest, NoHurricaneWithoutATargetOrAWaypoint)
{
    soldier->battle.target = nullptr;
    board->drawHurricane(soldier, kHurricane);
    EXPECT_EQ(hurricaneOnBoard(), nullptr);
    // Aimed off the board from its edge.
    soldier->setPosition(at(11, 5, 0.0f, 5.0f));
    goblin->setPosition(at(12, 5, 0.0f, 5.0f));
    soldier->battle.target = goblin;
    board->drawHurricane(soldier, kHurricane);
    EXPECT_EQ(hurricaneOnBoard(), nullptr);
}

TEST_F(SweepTest, AHurricaneEndsWithoutHittingOnceTheFightStops)
{
    soldier->setPosition(at(1, 10, 10.0f, 0.0f));
    goblin->setPosition(at(2, 9, 10.0f, 0.0f));
    soldier->battle.target = goblin;
    board->drawHurricane(soldier, kHurricane);
    ASSERT_NE(hurricaneOnBoard(), nullptr);
    board->state = kBoardSetUp;
    runOutHurricane(30);
    EXPECT_EQ(hits(), 0);
    board->state = kBoardFighting;
}

TEST_F(SweepTest, TheHurricaneFadesBy40AStepAndGoesOnUnseen)
{
    soldier->setPosition(at(1, 10, 10.0f, 0.0f));
    goblin->setPosition(at(10, 1, 10.0f, 0.0f));
    soldier->battle.target = goblin;
    board->drawHurricane(soldier, kHurricane);
    HurricaneObject* hurricane = hurricaneOnBoard();
    ASSERT_NE(hurricane, nullptr);
    // At the n-th waypoint n - 1 fades of 40 have run: none left from the
    // eighth on, and it travels on.
    for (std::size_t left = 12; left >= 4; --left) {
        for (int frame = 0; frame < 30 && hurricane->path.size() > left; ++frame) stepper->step();
        ASSERT_EQ(hurricaneOnBoard(), hurricane);
        ASSERT_EQ(hurricane->path.size(), left);
        const int reached = 13 - static_cast<int>(left);
        EXPECT_EQ(hurricane->getOpacity(), std::max(255 - 40 * (reached - 1), 0))
            << "at waypoint " << reached;
    }
    // Unseen, it still hits: its target, moved 30 off the line, is within
    // 90 of the twelfth waypoint only.
    goblin->setPosition(goblin->getPosition() + ember::Vec2(0.0f, 30.0f));
    runOutHurricane();
    EXPECT_EQ(hits(), 1);
}

TEST_F(SweepTest, TheEarthquakePinsEveryEnemyButTheSteadyOnesUnderUncountedSmoke)
{
    Unit* steady = addUnit(51, kSideEnemy, 8, 8);
    steady->specialSkill = 4;
    Unit* homeless = addUnit(51, kSideEnemy, 9, 9);
    homeless->battle.homeTile = nullptr;
    board->liveParticleCount = 10;
    const std::size_t sprites = board->effectSprites.size();
    const std::int32_t contribution = soldier->battle.contribution;

    board->drawEarthquake(soldier, kEarthquake);

    // The smoke takes places beyond the budget, one for each enemy shaken.
    EXPECT_EQ(board->liveParticleCount, 12);
    for (Unit* shaken : {goblin, homeless}) {
        EXPECT_EQ(runningBuffs(shaken), std::vector<std::int32_t> {kBuffStun});
        EXPECT_EQ(shaken->lastAttacker, soldier);
    }
    EXPECT_TRUE(runningBuffs(steady).empty());
    EXPECT_EQ(steady->lastAttacker, nullptr);
    EXPECT_EQ(soldier->battle.contribution, contribution + 2);
    // The ground cracks only under the enemy with a home tile.
    EXPECT_EQ(board->effectSprites.size(), sprites + 1);
    EXPECT_EQ(sounds(), std::vector<std::string> {"sound/se_meteorBomb.wav"});
    // Rocks fall on the shaken only.
    stepper->step(200);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_LT(homeless->hp, 1000);
    EXPECT_EQ(steady->hp, 1000);
}

TEST_F(SweepTest, AnEarthquakeOverAnEmptyBoardStillSounds)
{
    goblin->alive = false;
    board->drawEarthquake(soldier, kEarthquake);
    EXPECT_EQ(board->liveParticleCount, 0);
    EXPECT_EQ(sounds(), std::vector<std::string> {"sound/se_meteorBomb.wav"});
}

TEST_F(SweepTest, EachChainDropsItsRocksOneAfterAnother)
{
    for (int rocks : {2, 3, 4}) {
        SCOPED_TRACE(rocks);
        goblin->hp = 1000;
        services.calls.clear();
        board->random.script({static_cast<double>(rocks)});
        board->drawEarthquake(soldier, kEarthquake);
        stepper->step(200);
        EXPECT_EQ(hits(), rocks);
        board->removeBuff(goblin, kBuffStun);
    }
}

TEST_F(SweepTest, AChainStopsOnceEitherSideFalls)
{
    // A steady enemy keeps the wave going and takes no rocks.
    addUnit(51, kSideEnemy, 11, 0)->specialSkill = 4;
    for (bool targetFalls : {true, false}) {
        SCOPED_TRACE(targetFalls ? "the target falls" : "the caster falls");
        board->random.script({3.0});
        board->drawEarthquake(soldier, kEarthquake);
        for (int frame = 0; frame < 200 && hits() < 2; ++frame) stepper->step();
        ASSERT_EQ(hits(), 2);
        // The third rock is already falling when the second lands.
        Unit* falling = targetFalls ? goblin : soldier;
        falling->alive = false;
        stepper->step(200);
        EXPECT_EQ(hits(), 2);
        falling->alive = true;
        goblin->hp = 1000;
        services.calls.clear();
        board->removeBuff(goblin, kBuffStun);
    }
}

} // namespace
