// Helpers of the result tests: a scripted draw source, and a save-slot
// fixture with a battle just ended, its saved progress and a way to make the
// save files' writes fail.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "../SaveTestSupport.h"
#include "game/result/BattleRewards.h"

namespace gametest {

// Answers draws from a script, checking each against the range asked for.
class ScriptedDraws
{
public:
    explicit ScriptedDraws(std::vector<int> values) : _values(values.begin(), values.end()) {}

    RewardDraw source()
    {
        return [this](int low, int high) {
            asked.emplace_back(low, high);
            if (_values.empty()) {
                ADD_FAILURE() << "a draw in [" << low << ", " << high << "] beyond the script";
                return low;
            }
            const int value = _values.front();
            _values.pop_front();
            EXPECT_TRUE(value >= low && value <= high) << value << " drawn in [" << low << ", " << high << "]";
            return value;
        };
    }

    bool finished() const { return _values.empty(); }

    // The ranges asked for, in order.
    std::vector<std::pair<int, int>> asked;

private:
    std::deque<int> _values;
};

// Fills every pack with the robe (20001) at level 1: the last of the five
// groups (group 2, armour), its first item, and a miss on every level tier.
inline int robeDraw(int /*low*/, int high)
{
    return high == 4 ? 4 : 1;
}

inline constexpr std::int32_t kRobe = 20001;

// A draw source that fails the test when asked.
inline RewardDraw noDraws()
{
    return [](int low, int high) {
        ADD_FAILURE() << "an unexpected draw in [" << low << ", " << high << "]";
        return low;
    };
}

class RewardTest : public SaveTest
{
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        user = UserData::getInstance();
    }

    void TearDown() override
    {
        unblockWrites();
        SaveTest::TearDown();
    }

    // What a battle leaves in GameData when its result screen opens.
    void endBattle(int region, int stage, std::int32_t wave, bool cleared, std::int32_t packs = 0,
                   std::int32_t seconds = 300)
    {
        game()->setCurrentMapIndex(region);
        game()->currentStage = stage;
        game()->currentWave = wave;
        game()->stageCleared = cleared;
        game()->itemPackCount = packs;
        game()->battleTime = seconds;
    }

    // The battle's saved progress: its tallies and the surviving units'
    // battle points, written as the battle writes it.
    void saveProgress(std::int32_t ether, std::int32_t coins,
                      const std::vector<std::pair<std::int32_t, std::int32_t>>& unitPoints = {})
    {
        TempData& progress = *user->tempData;
        progress = TempData{};
        progress.valid = true;
        progress.region = game()->currentMapIndex;
        progress.stage = game()->currentStage;
        progress.wave = game()->currentWave;
        progress.boardEtherA = ether;
        progress.boardEtherB = coins;
        progress.itemPackCount = game()->itemPackCount;
        for (const auto& [unitId, points] : unitPoints) {
            progress.units.push_back({.unitId = unitId, .classId = user->getUnitRecord(unitId).classId,
                                      .side = 1, .hp = 10, .value = points, .level = 1});
        }
        ASSERT_TRUE(progress.save());
    }

    void blockWrites(const std::string& path, SaveWritePoint point) { writes.block(path, point); }
    void unblockWrites() { writes.unblock(); }
    SaveSlot slotOnDisk() const { return gametest::slotOnDisk(); }

    TempData progressOnDisk() const
    {
        TempData progress;
        progress.load();
        return progress;
    }

    TempReward rewardListOnDisk() const
    {
        TempReward list;
        list.load();
        return list;
    }

    UserData* user = nullptr;
    gametest::SaveWriteBlock writes;
};

} // namespace gametest
