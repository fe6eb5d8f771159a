// The groups a stage rewards and the draws of an item and its level, from
// scripted draws.
#include <gtest/gtest.h>

#include <vector>

#include "RewardTestSupport.h"
#include "game/model/RewardDraws.h"

namespace {

using gametest::ScriptedDraws;
using Ranges = std::vector<std::pair<int, int>>;

TEST(RewardDraws, GroupsOfAStage)
{
    const std::vector<std::int32_t> deep = {4, 9, 13};
    struct Case
    {
        int stageIndex;
        std::vector<std::int32_t> groups;
    };
    const Case cases[] = {
        {0, {3, 4, 5, 1, 2}},
        // Region 11's second stage; region 12's first keeps its own order.
        {60, {5, 8, 12, 1, 2}},
        {65, {7, 6, 8, 1, 2}},
        {84, {3, 11, 13, 1, 2}},
        {85, {4, 9, 13, 1, 2}},
        {86, {1, 2}},
        {-1, {1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(getRewardGroups(c.stageIndex, deep), c.groups) << c.stageIndex;
}

TEST(RewardDraws, ItemIds)
{
    const std::vector<std::int32_t> groups = {11, 12, 13, 1, 2, 3};
    struct Case
    {
        const char* what;
        float ratio;
        std::vector<int> script;
        std::int32_t itemId;
        Ranges asked;
    };
    const Case cases[] = {
        // Group 11 holds weapons 94 to 107, group 12 weapons 107 to 111.
        {"group 11, first", 1.0f, {0, 1}, 30094, {{0, 5}, {1, 14}}},
        {"group 11, last", 1.0f, {0, 14}, 30107, {{0, 5}, {1, 14}}},
        {"group 12, first", 1.0f, {1, 1}, 30107, {{0, 5}, {1, 5}}},
        {"group 12, last", 1.0f, {1, 5}, 30111, {{0, 5}, {1, 5}}},
        // Accessories are kept on a one-in-five draw only, else drawn again.
        {"group 13 kept", 1.0f, {2, 0, 1}, 40001, {{0, 5}, {0, 4}, {1, 47}}},
        {"group 13 lost, then kept", 1.0f, {2, 3, 2, 0, 47}, 40047, {{0, 5}, {0, 4}, {0, 5}, {0, 4}, {1, 47}}},
        {"group 13 lost, then group 1", 1.0f, {2, 4, 3, 17}, 10017, {{0, 5}, {0, 4}, {0, 5}, {1, 17}}},
        {"group 2", 1.0f, {4, 20}, 20020, {{0, 5}, {1, 20}}},
        // A weak result reaches only the first items: 31 x 0.1 = 3.1.
        {"group 3, ratio 0.1", 0.1f, {5, 3}, 30003, {{0, 5}, {1, 3}}},
        // 31 x 0.05 = 1.55: below two, the first item without a draw.
        {"group 3, ratio 0.05", 0.05f, {5}, 30001, {{0, 5}}},
    };
    for (const Case& c : cases) {
        ScriptedDraws draws(c.script);
        EXPECT_EQ(rollRewardItemId(groups, c.ratio, draws.source()), c.itemId) << c.what;
        EXPECT_EQ(draws.asked, c.asked) << c.what;
        EXPECT_TRUE(draws.finished()) << c.what;
    }

    // Nothing to draw from: no draw and no item.
    ScriptedDraws none({});
    EXPECT_EQ(rollRewardItemId(std::vector<std::int32_t>{13}, 1.0f, none.source()), 0);
    EXPECT_EQ(rollRewardItemId({}, 1.0f, none.source()), 0);
}

TEST(RewardDraws, ADrawWritesNoLogLine)
{
    ScriptedDraws draws({0, 14});
    testing::internal::CaptureStdout();
    const std::int32_t itemId = rollRewardItemId(std::vector<std::int32_t>{11, 12, 13}, 1.0f, draws.source());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(itemId, 30107);
    EXPECT_EQ(log, "");
}

TEST(RewardDraws, Levels)
{
    struct Case
    {
        std::int32_t totalWaves;
        std::vector<int> script;
        std::int32_t level;
        Ranges asked;
    };
    const Case cases[] = {
        // Below 30 waves no draw is made.
        {29, {}, 1, {}},
        {30, {0}, 2, {{0, 5}}},
        {30, {5}, 1, {{0, 5}}},
        {70, {0}, 3, {{0, 10}}},
        {70, {1, 0}, 2, {{0, 10}, {0, 5}}},
        {1998, {0}, 8, {{0, 25}}},
        {1997, {0}, 7, {{0, 20}}},
        // The endless stage starts at the top tier and falls tier by tier.
        {3757, {0}, 10, {{0, 50}}},
        {3757, {50, 25, 0}, 8, {{0, 50}, {0, 25}, {0, 25}}},
        {3757, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1,
         {{0, 50}, {0, 25}, {0, 25}, {0, 20}, {0, 20}, {0, 15}, {0, 15}, {0, 10}, {0, 5}}},
    };
    for (const Case& c : cases) {
        ScriptedDraws draws(c.script);
        EXPECT_EQ(rollRewardLevel(c.totalWaves, draws.source()), c.level) << c.totalWaves;
        EXPECT_EQ(draws.asked, c.asked) << c.totalWaves;
        EXPECT_TRUE(draws.finished()) << c.totalWaves;
    }
}

} // namespace
