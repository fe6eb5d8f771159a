// Helpers of the battle tests: a party and a small stage of the tests' own,
// the save slot in a temp folder, a host that records what the board asks
// of the screen, and a board stepped headless.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "game/GameTestSupport.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/BattleHost.h"
#include "game/battle/replay/BattleStepper.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"

namespace battletest {

// Records the board's calls on its screen. The start banner ends at once
// (it adds to the readiness count when asked) unless told otherwise.
struct RecordingHost : BattleHost
{
    void updateTimeLabel() override { ++clockUpdates; }
    void setWaveLabel(std::int32_t wave, std::int32_t total) override
    {
        calls.push_back("wave " + std::to_string(wave) + "/" + std::to_string(total));
    }
    void refreshPotionBoxes() override { calls.push_back("potions"); }
    void showBattleStartBar() override
    {
        calls.push_back("banner");
        if (board && bannerEndsAtOnce) ++board->readinessCount;
    }
    void drawEtherBall(const ember::Vec2&) override { ++etherBalls; }
    void battleEndClear() override { calls.push_back("clear"); }
    void battleEndLose() override { calls.push_back("lose"); }
    void battleArenaWin() override { calls.push_back("arena win"); }
    void battleArenaLose() override { calls.push_back("arena lose"); }
    void saveBattleProgress() override { calls.push_back("save"); }

    BattleBoard* board = nullptr;
    bool bannerEndsAtOnce = true;
    int clockUpdates = 0;
    int etherBalls = 0;
    std::vector<std::string> calls;
};

inline UnitRecord record(std::int32_t classId, std::int32_t unitId, std::int32_t level)
{
    UnitRecord made;
    made.classId = classId;
    made.unitId = unitId;
    made.level = level;
    made.classLevels[classId - 1] = level;
    return made;
}

// The battle screen of the scene the director runs; null (a failure) when
// it runs none.
inline BattleScene* runningBattleScreen(const ember::Director* director)
{
    const ember::Scene* running = director->getRunningScene();
    for (ember::Node* child : running ? running->getChildren() : ember::Vector<ember::Node*>()) {
        if (auto* screen = dynamic_cast<BattleScene*>(child)) return screen;
    }
    ADD_FAILURE() << "no battle screen";
    return nullptr;
}

// Region 1, stage 1 from wave 9: two waves, 9 (one goblin) and 10 (two).
class BattleTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gametest::FixtureTables tables = gametest::FixtureTables::standard();
        tables.stages = {
            {"1_1_009", 7, {{0, 0, 51}}},
            {"1_1_010", 8, {{0, 0, 51}, {1, 2, 51}}},
        };
        tables.texts.push_back({21260, "Greenmarch", "Greenmarch", "Greenmarch"});
        tables.texts.push_back({21341, "Abyss", "Abyss", "Abyss"});
        tables.texts.push_back({21356, "Friendly Match", "Friendly Match", "Friendly Match"});
        tables.texts.push_back({21357, "Ranking Match", "Ranking Match", "Ranking Match"});
        tables.texts.push_back({30161, "Ally in danger", "Ally in danger", "Ally in danger"});
        for (const auto& [id, text] : {std::pair{30663, "Before"}, std::pair{30664, "Change"}, std::pair{30665, "Now"},
                                       std::pair{30117, "Paused"}, std::pair{30660, "Resume"},
                                       std::pair{30661, "Retreat"}, std::pair{30662, "Retreat?"}}) {
            tables.texts.push_back({id, text, text, text});
        }
        writeTables(tables);
        setSaveFolder(dir.file("save"));
        user = UserData::getInstance();
        user->roster = {record(1, 10001, 5), record(3, 10002, 5)};
        user->currentFormation = 0;
        user->formations[0] = {{1, 10001, 0, 0}, {3, 10002, 1, 2}};
        user->rankLevel = 2;
        user->quickSlotItem = {};
        user->quickSlotCount = {};
        user->tempData = std::make_unique<TempData>();
        game()->currentMapIndex = 1;
        game()->currentStage = 1;
        game()->currentWave = 9;
        game()->battleSpeed = 1.0f;
    }

    void TearDown() override
    {
        stepper.reset();
        UserData::destroyInstance();
        setSaveFolder("");
        GameTest::TearDown();
    }

    // A board on the stepper, its host recording. Build it after changing
    // the tables, the slot or GameData.
    BattleBoard* openBoard(std::uint32_t seed = 7, BoardArt::Mode art = BoardArt::Mode::StandIn,
                           float frameSeconds = 1.0f / 60.0f)
    {
        stepper = std::make_unique<BattleStepper>(seed, frameSeconds);
        BattleBoard* board = BattleBoard::create(art);
        EXPECT_NE(board, nullptr);
        host.board = board;
        board->battleScene = &host;
        stepper->enter(board);
        return board;
    }

    // The battle screen on the stepper, as the loading screen opens it (the
    // board under it talks to the screen, not to `host`).
    BattleScene* openScreen(std::uint32_t seed = 7, BoardArt::Mode art = BoardArt::Mode::StandIn,
                            BattleStart start = BattleStart::New)
    {
        stepper = std::make_unique<BattleStepper>(seed);
        BattleScene* screen = stepper->openBattle(start, art);
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Steps until the board fights (its banner has ended).
    void runToFight(BattleBoard* board)
    {
        stepper->runUntil([&] { return board->state == kBoardFighting; }, 1000);
        ASSERT_EQ(board->state, kBoardFighting);
    }

    // The first banner ends: the fight starts at the next frame.
    void startFight(BattleBoard* board)
    {
        ++board->readinessCount;
        stepper->step();
        ASSERT_EQ(board->state, kBoardFighting);
    }

    static std::vector<Unit*> livingOf(BattleBoard* board, std::int32_t side)
    {
        std::vector<Unit*> found;
        for (Unit* unit : board->units) {
            if (unit->isValid() && unit->alive && unit->side == side) found.push_back(unit);
        }
        return found;
    }

    // Every unit's macro slots emptied: the units stand where they are and
    // the test drives the fight itself.
    static void standStill(BattleBoard* board)
    {
        for (Unit* unit : board->units) {
            for (int slot = 0; slot < kMacroSlotCount; ++slot) unit->macroConditions[slot] = unit->macroActions[slot] = 0;
        }
    }

    // The test kills, without a fight.
    static void killSide(BattleBoard* board, std::int32_t side)
    {
        for (Unit* unit : livingOf(board, side)) unit->takeDamage(unit->hp);
    }

    UserData* user = nullptr;
    RecordingHost host;
    std::unique_ptr<BattleStepper> stepper;
};

} // namespace battletest
