// Open and cleared stages and regions from the stage records, the region
// map's marks and the endless region's starting wave.
#include <gtest/gtest.h>

#include <vector>

#include "game/model/StageProgress.h"
#include "game/model/Stages.h"

namespace {

using Records = std::vector<std::int32_t>;
using Marks = std::vector<StageMark>;
// One-letter names let an expected row of marks be read in stage order, as in {C, E, C, L, L, L}.
constexpr StageMark C = StageMark::Cleared;
constexpr StageMark E = StageMark::Engage;
constexpr StageMark L = StageMark::Locked;

// Every stage of regions 1 to 14 not reached yet.
Records unreached()
{
    // The records form one flat list, region after region: region 1 takes indexes 0 to 4, region 2
    // starts at 5, and stage 8 of region 14 is at 84. The endless region has no entry.
    return Records(kStageCount - 1, kStageNotReached);
}

Records newGame()
{
    Records records = unreached();
    // 0 means opened with no wave done, which differs from not reached; it is what makes stage 1
    // playable.
    records[0] = 0;
    return records;
}

TEST(StageProgress, ClearedAndOpenStages)
{
    struct Case
    {
        int region, stage;
        std::int32_t record;
        bool cleared, open;
    };
    // A stage is cleared once its record reaches its own number of waves: 10 for 1-1, 12 for 1-4
    // and 100 for 14-8. Stages that do not exist, such as 1-6, are not cleared by any record here,
    // but isStageOpen sees only the record and still says open.
    const Case cases[] = {
        {1, 1, -1, false, false},  {1, 1, 0, false, true},   {1, 1, 9, false, true},
        {1, 1, 10, true, true},    {1, 4, 11, false, true},  {1, 4, 12, true, true},
        {14, 8, 99, false, true},  {14, 8, 100, true, true}, {1, 6, 500, false, true},
        {16, 1, 500, false, true}, {0, 1, 500, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isStageCleared(c.region, c.stage, c.record), c.cleared) << c.region << "-" << c.stage;
        EXPECT_EQ(isStageOpen(c.record), c.open) << c.record;
    }
}

TEST(StageProgress, RecordsAreReadOnlyWithinTheList)
{
    Records records = newGame();
    records[84] = 77;
    EXPECT_EQ(findStageRecord(records, 1, 1), 0);
    EXPECT_EQ(findStageRecord(records, 14, 8), 77);
    EXPECT_EQ(findStageRecord(records, 1, 6), kStageNotReached);
    EXPECT_EQ(findStageRecord(records, 15, 1), kStageNotReached);
    EXPECT_EQ(findStageRecord(records, 0, 1), kStageNotReached);
    EXPECT_EQ(findStageRecord(Records {}, 1, 1), kStageNotReached);
    // With 84 entries the last index is 83, so stage 14-8 at index 84 is past the end and must not
    // yield the 5 that fills the list.
    EXPECT_EQ(findStageRecord(Records(84, 5), 14, 8), kStageNotReached);
}

TEST(StageProgress, NewGameOpensOnlyTheFirstStage)
{
    const Records records = newGame();
    EXPECT_TRUE(isRegionOpen(records, 1));
    // The loop includes 15, the endless region, which has its own rule for opening.
    for (int region = 2; region <= 15; ++region) EXPECT_FALSE(isRegionOpen(records, region)) << region;
    EXPECT_FALSE(isRegionCleared(records, 1));
    EXPECT_EQ(getStageMarks(records, 1), Marks({E, L, L, L, L}));
    EXPECT_FALSE(isRegionOpen(records, 0));
    EXPECT_FALSE(isRegionOpen(records, 16));
    EXPECT_FALSE(isRegionOpen(Records {}, 1));
}

TEST(StageProgress, ClearedRegionsAndTheEngageStage)
{
    Records records = unreached();
    // Region 1 cleared, stage 1 of region 2 opened.
    for (int stage = 0; stage < 5; ++stage) records[stage] = 15;
    records[5] = 0;
    EXPECT_TRUE(isRegionCleared(records, 1));
    EXPECT_EQ(getStageMarks(records, 1), Marks({C, C, C, C, C}));
    EXPECT_TRUE(isRegionOpen(records, 2));
    // A record above 0 but below the waves is not cleared; the first such
    // stage is the one to engage even after a cleared later one.
    records[5] = 10;
    records[6] = 3;
    records[7] = 15;
    EXPECT_EQ(getStageMarks(records, 2), Marks({C, E, C, L, L, L}));
    EXPECT_FALSE(isRegionCleared(records, 2));

    // The endless region has no stages to mark and never counts as cleared here, so callers must
    // handle an empty list of marks.
    EXPECT_TRUE(getStageMarks(records, 15).empty());
    EXPECT_TRUE(getStageMarks(records, 16).empty());
    EXPECT_FALSE(isRegionCleared(records, 15));
    EXPECT_FALSE(isRegionCleared(records, 0));
}

TEST(StageProgress, TheEndlessRegionOpensWithTheLastStageOfRegion14)
{
    const std::pair<std::int32_t, bool> cases[]
        = {{-1, false}, {0, false}, {99, false}, {100, true}, {250, true}};
    for (const auto& [record, open] : cases) {
        // Only the record of 14-8 changes while the stages before it stay unreached, so that
        // record alone decides. The region opens exactly at the 100 waves that clear the stage: 99
        // keeps it closed.
        Records records = newGame();
        records[84] = record;
        EXPECT_EQ(isEndlessRegionOpen(records), open) << record;
        EXPECT_EQ(isRegionOpen(records, 15), open) << record;
    }
    // A list that stops before that stage keeps the region closed.
    EXPECT_FALSE(isEndlessRegionOpen(Records(84, 500)));
}

TEST(StageProgress, EndlessRegionStartsAtTheRecordsBlockOfTen)
{
    // The start is the record rounded down to a multiple of ten, plus one: 37 gives 30 + 1 = 31,
    // and 40 gives 41. Records below 10, negative ones included, start at wave 1, and the largest
    // 32-bit record gives 2147483640 + 1 without overflowing.
    const std::pair<std::int32_t, std::int32_t> cases[]
        = {{-5, 1}, {0, 1}, {9, 1}, {10, 11}, {19, 11}, {37, 31}, {40, 41}, {2147483647, 2147483641}};
    for (const auto& [record, wave] : cases) EXPECT_EQ(getEndlessStartWave(record), wave) << record;
}

} // namespace
