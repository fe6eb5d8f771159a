// The gate's rules over plain values: the board's texts, the message pages
// a stage unlocks, paging with wrap-around, the item shop's stock, the
// gold display's steps, the hire board's draws and the filling of texts.
#include <gtest/gtest.h>

#include <deque>

#include "game/GameTestSupport.h"
#include "game/gate/GateBoardText.h"
#include "game/gate/GatePages.h"
#include "game/gate/HireDraws.h"
#include "game/gate/ItemShopStock.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/TextFormat.h"
#include "game/ui/GoldDisplay.h"

namespace {

// Answers draws from a script, in order, and notes each range asked.
struct ScriptedDraw
{
    std::deque<int> answers;
    std::vector<std::string> ranges;

    // The returned function keeps a pointer to this script, so the script must outlive each use of
    // it. A call notes its range first and then takes the front answer, so a test can check both
    // how many draws were made and in what order.
    UniformDraw draw()
    {
        return [this](int low, int high) {
            ranges.push_back(std::to_string(low) + ".." + std::to_string(high));
            EXPECT_FALSE(answers.empty()) << "an unscripted draw " << low << ".." << high;
            // front() on an empty deque is undefined, so an unscripted draw fails the test and
            // then answers with the lowest value of its range, letting the drawing code run on to
            // its end.
            if (answers.empty()) return low;
            const int answer = answers.front();
            answers.pop_front();
            EXPECT_GE(answer, low);
            EXPECT_LE(answer, high);
            return answer;
        };
    }
};

TEST(GateBoardText, BestTimesAndRecords)
{
    // Minutes never roll over into hours: 3661 seconds is 61 minutes and 1 second, "61:01". Zero
    // is a real time, while a negative one means none and reads as dashes.
    const std::pair<std::int32_t, const char*> times[] = {
        {125, "2:05"}, {-1, "--:--"}, {0, "0:00"}, {59, "0:59"}, {60, "1:00"}, {3661, "61:01"}, {-7, "--:--"},
    };
    for (const auto& [seconds, text] : times) EXPECT_EQ(formatBestTime(seconds), text) << seconds;
    EXPECT_EQ(formatStageRecord(7, 10), "7/10");
    EXPECT_EQ(formatStageRecord(-1, 10), "-1/10");
    EXPECT_EQ(formatDeepWaveRecord(37), "37/???");
}

TEST(GateBoardText, OnlyTheCampaignsStagesHaveAGate)
{
    // The last stage differs by region: 1-5 has a gate and 1-6 has none, 14-8 has one and 14-9 has
    // none, and region 15 still has one at stage 7. Stage 0, region 0 and region 16 lie just
    // outside.
    const std::tuple<int, int, bool> cases[] = {
        {1, 1, true},  {1, 5, true},   {1, 6, false}, {1, 0, false}, {14, 8, true},
        {14, 9, false}, {15, 1, true}, {15, 7, true}, {16, 1, false}, {0, 1, false},
    };
    for (const auto& [region, stage, gate] : cases) {
        EXPECT_EQ(isGateStage(region, stage), gate) << region << "-" << stage;
    }
}

TEST(GatePages, MessagesUnlockByStage)
{
    // The count is not one page per stage. Indices 11 and 12 share 17 pages, and the count rests
    // at 29 from 24 through 76 before 77 brings the last page. A negative index counts as 0.
    const std::pair<int, int> cases[] = {
        {-3, 2}, {0, 2},   {1, 4},   {2, 5},   {3, 7},   {4, 9},   {5, 11},  {6, 12},  {10, 16},
        {11, 17}, {12, 17}, {13, 18}, {23, 28}, {24, 29}, {50, 29}, {76, 29}, {77, 30}, {85, 30},
    };
    for (const auto& [stageIndex, pages] : cases) EXPECT_EQ(getDialogPageCount(stageIndex), pages) << stageIndex;
    // The first argument is the stored count and the second the stage index, and the larger result
    // wins: index 3 alone gives 7 pages, so a stored 9 stays, while index 24 raises it to 29.
    EXPECT_EQ(unlockedDialogPages(0, 0), 2);
    EXPECT_EQ(unlockedDialogPages(9, 3), 9) << "never below the stored count";
    EXPECT_EQ(unlockedDialogPages(9, 24), 29);
}

TEST(GatePages, PagesTurnWithWrapAround)
{
    // Part pages round up, so 10 entries fill one page and the 11th opens a second. No entries
    // give 0 pages, a count the wrapping below has to accept.
    const std::pair<int, int> counts[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {128, 13}};
    for (const auto& [entries, pages] : counts) EXPECT_EQ(pageCountFor(entries, 10), pages) << entries;

    struct Case
    {
        int page, count, next, previous;
    };
    // Pages count from 1. With a single page, or with none, both directions stay on page 1, so an
    // empty list never yields page 0.
    const Case cases[] = {
        {1, 13, 2, 13}, {13, 13, 1, 12}, {7, 13, 8, 6}, {1, 2, 2, 2}, {2, 2, 1, 1}, {1, 1, 1, 1}, {1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapToNextPage(c.page, c.count), c.next) << c.page << "/" << c.count;
        EXPECT_EQ(wrapToPreviousPage(c.page, c.count), c.previous) << c.page << "/" << c.count;
    }
}

TEST(ItemShopStock, ShelvesByShopGroupAndColumn)
{
    // The id is built from the group's base and the column counted from 1: group 1 starts at
    // 20001, so its column 7 gives 20008.
    EXPECT_EQ(getShopStockItemId(0, 0), 10001);
    EXPECT_EQ(getShopStockItemId(1, 7), 20008);
    EXPECT_EQ(getShopStockItemId(4, 4), 30064);
    EXPECT_EQ(getShopStockItemId(6, 5), 30089);
    EXPECT_EQ(getShopStockItemId(6, 6), 30006) << "not 30090";
    EXPECT_EQ(getShopStockItemId(7, 7), 30108);
    for (const auto& [group, column] : {std::pair{-1, 0}, {8, 0}, {0, -1}, {0, 8}}) {
        EXPECT_EQ(getShopStockItemId(group, column), 0) << group << " " << column;
    }

    // Neighbouring columns share an id, the even one selling a single piece and the odd one ten.
    // Column 3 is therefore ten of 5002.
    const std::pair<std::int32_t, std::int32_t> offers[] = {{5001, 1}, {5001, 10}, {5002, 1}, {5002, 10},
                                                            {5003, 1}, {5003, 10}, {5004, 1}, {5004, 10}};
    for (int column = 0; column < kShopColumns; ++column) {
        const ConsumableOffer offer = getConsumableOffer(column);
        EXPECT_EQ(std::make_pair(offer.itemId, offer.count), offers[column]) << column;
    }

    // Stages are numbered through all regions from 0. Region 1 has five stages, so 2-1 is index 5,
    // and 14-8 is 84. Region 15 shares index 85 for all its stages, and stages out of range are
    // held to 0 and 85.
    const std::tuple<int, int, int> indices[] = {{1, 1, 0}, {2, 1, 5}, {14, 8, 84}, {15, 1, 85}, {15, 9, 85},
                                                 {14, 99, 85}, {1, 0, 0}, {1, -5, 0}};
    for (const auto& [region, stage, index] : indices) {
        EXPECT_EQ(getShopStageIndex(region, stage), index) << region << "-" << stage;
    }
}

TEST(GoldDisplay, CountsTowardTheGoldInShrinkingSteps)
{
    struct Case
    {
        double shown, gold, next;
    };
    // The step depends on the gap and stays below it until the gap is 14 or less: a gap of 100
    // moves by 14, 101 by 100 and 1001 by 1000. Ten million is the largest step here, and counting
    // down uses the same sizes.
    const Case cases[] = {
        {0, 0, 0},          {0, 14, 14},         {0, 15, 14},        {0, 100, 14},       {0, 101, 100},
        {0, 1001, 1000},    {0, 50'000'000, 10'000'000},             {100, 0, 86},       {14, 0, 0},
        {1'000'000, 0, 900'000},                 {20'000'001, 0, 10'000'001},           {5, 3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(stepShownGold(c.shown, c.gold), c.next) << c.shown << " -> " << c.gold;

    // From 0 to 12345 in a few frames, never past it.
    double shown = 0;
    int frames = 0;
    // The frame limit ends the loop if a step ever stops moving, so such a fault shows as a failed
    // check and not as a hang.
    while (shown != 12345 && frames < 100) {
        const double next = stepShownGold(shown, 12345);
        EXPECT_LE(next, 12345);
        shown = next;
        ++frames;
    }
    EXPECT_EQ(shown, 12345);
    EXPECT_LT(frames, 30);
}

TEST(HireDraws, HigherClassesComeWithDeeperRegions)
{
    struct Case
    {
        const char* what;
        int region;
        std::vector<int> answers;
        std::int32_t maxClass;
        std::vector<std::string> ranges;
    };
    // An answer of 0 is the hit. In region 5 the draw from 0..5 misses with 1, then the one from
    // 0..2 hits and gives class 6. When each draw misses, the highest class stays 5, and a hit
    // ends the drawing, as the noted ranges show.
    const Case cases[] = {
        {"region 1: no draw", 1, {}, 5, {}},
        {"region 3: no draw", 3, {}, 5, {}},
        {"region 4, one in three", 4, {0}, 6, {"0..2"}},
        {"region 4 otherwise", 4, {2}, 5, {"0..2"}},
        {"region 5, one in six", 5, {0}, 8, {"0..5"}},
        {"region 5 falls to the last chance", 5, {1, 0}, 6, {"0..5", "0..2"}},
        {"region 15, one in 101", 15, {0}, 25, {"0..100"}},
        {"region 15, none comes up", 15, {1, 1, 1, 1, 1, 1, 1, 1}, 5,
         {"0..100", "0..90", "0..70", "0..40", "0..20", "0..10", "0..5", "0..2"}},
        {"region 12, one in 91", 12, {0}, 21, {"0..90"}},
        {"region 11 skips 13 and 12", 11, {5, 0}, 15, {"0..70", "0..40"}},
        {"region 7", 7, {3, 1, 0}, 8, {"0..20", "0..10", "0..5"}},
    };
    for (const Case& c : cases) {
        ScriptedDraw script{{c.answers.begin(), c.answers.end()}, {}};
        EXPECT_EQ(drawHireMaxClass(c.region, script.draw()), c.maxClass) << c.what;
        EXPECT_EQ(script.ranges, c.ranges) << c.what;
    }

    // A whole candidate: its highest class, the class, the name, the line.
    ScriptedDraw script{{0, 25, 200, 1}, {}};
    // The 0 lifts the highest class to 25, which sets the upper end of the class draw. The name
    // text is 40000 plus its draw, 200, and the speech text 32000 plus its draw, 1.
    const HireCandidateDraw candidate = drawHireCandidate(13, script.draw());
    EXPECT_EQ(candidate.classId, 25);
    EXPECT_EQ(candidate.nameText, 40200);
    EXPECT_EQ(candidate.speechText, 32001);
    EXPECT_EQ(script.ranges, (std::vector<std::string>{"0..100", "1..25", "1..200", "1..50"}));
}

using MacroShopCodes = gametest::GameTest;

TEST_F(MacroShopCodes, OfferedAreTheUnownedConditionCodes)
{
    const std::vector<std::int32_t> all = game()->conditionCodes;
    ASSERT_EQ(all.size(), 128u);
    EXPECT_EQ(getOfferedMacroCodes(all, {}), all);
    // Seven owned numbers take away only five of the 128 codes, so owned values that are not
    // condition codes must not disturb the result.
    const std::vector<std::int32_t> offered = getOfferedMacroCodes(all, {0, 1101, 1102, 1103, 1104, 1105, 2001});
    ASSERT_EQ(offered.size(), 123u);
    EXPECT_EQ(offered.front(), 1106);
    EXPECT_EQ(offered.back(), 1704);
    EXPECT_TRUE(getOfferedMacroCodes(all, all).empty());
}

TEST(TextFormat, FillsItsPlacesInOrderAndNothingElse)
{
    // Values are used in order, and a place waits unless the next value has its kind. In "%d
    // before %s" the text is next, so %d stays as written and %s takes it. A doubled percent sign
    // becomes one, and unknown letters or a lone sign stay.
    const std::string formats[] = {"Buy %s for %d?", "%s: %d%% off", "%d before %s", "100%", "%x %n %s", "%s %d %d", "%"};
    const std::string expected[] = {"Buy axe for 900?", "axe: 900% off", "%d before axe", "100%", "%x %n axe",
                                    "axe 900 %d", "%"};
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        EXPECT_EQ(formatText(formats[i], {std::string("axe"), std::int64_t{900}}), expected[i]) << formats[i];
    }
    EXPECT_EQ(formatText("HP +%d", {std::int64_t{-3}}), "HP +-3");
    EXPECT_EQ(formatText("%s wins", {std::int64_t{7}}), "%s wins") << "a number for a text's place waits";
    EXPECT_EQ(formatText("%s and %s", {}), "%s and %s");
}

} // namespace
