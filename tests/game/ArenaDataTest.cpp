// The arena's lists of the current formation, their text form, and the
// entries that refill with time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SaveTestSupport.h"
#include "game/save/ArenaData.h"
#include "game/save/SaveRecordStream.h"
#include "game/save/SaveStream.h"
#include "server/protocol/IntText.h"

namespace {

using gametest::SaveTest;
using ranking::intsToString;
using ranking::stringToInts;
using Values = std::vector<std::int32_t>;

class ArenaDataTest : public SaveTest
{
protected:
    // The comment and nation set here are spelled out letter by letter in the expected lists, and
    // formation 2 is the one the tests fill.
    void SetUp() override
    {
        SaveTest::SetUp();
        data = UserData::getInstance();
        data->arenaComment = "Hi";
        data->nation = "kr";
        data->currentFormation = 2;
    }

    UserData* data = nullptr;
};

TEST_F(ArenaDataTest, RankDataLeavesOutUnitsNotInTheRoster)
{
    data->formations[2] = {{1, 10001, 1, 2}, {2, 10099, 3, 4}, {2, 10003, 5, 6}};
    // The count covers kept units only: 10099 is dropped, leaving 2. Each unit gives three values
    // without its id, and each string its length including the closing zero, so "Hi" becomes 3,
    // 'H', 'i', 0.
    EXPECT_EQ(data->buildRankData(), (Values{2, 1, 1, 2, 2, 5, 6, 3, 'H', 'i', 0, 3, 'k', 'r', 0}));

    // The save data carries each kept unit whole, in the save file's order
    // from the growth on.
    const Values saveData = data->buildSaveData();
    SaveWriter expected;
    expected.put(2);
    for (const auto& [unitId, tileX, tileY] : {std::tuple{10001, 1, 2}, std::tuple{10003, 5, 6}}) {
        const UnitRecord unit = data->getUnitRecord(unitId);
        for (const std::int32_t value : {unit.classId, unit.unitId, unit.level, unit.killCount, tileX, tileY}) {
            expected.put(value);
        }
        // The body comes from the save file's own writer, so this comparison follows a change of
        // layout. The fixed size below does not: 1 + 2 * 108 = 217 values.
        writeUnitBody(expected, unit);
    }
    EXPECT_EQ(saveData, expected.values());
    // Class, id, level, kills, tiles, growth, 25 levels, 5 skills and their
    // count, 48 item values, 10 macro codes and the name "Aldo".
    EXPECT_EQ(saveData.size(), 1u + 2 * (6 + 7 + 25 + 6 + 48 + 10 + 6));

    // An empty formation.
    data->formations[2].clear();
    // Without units the rank data still carries the comment and nation, while the save data
    // shrinks to its count.
    EXPECT_EQ(data->buildRankData(), (Values{0, 3, 'H', 'i', 0, 3, 'k', 'r', 0}));
    EXPECT_EQ(data->buildSaveData(), Values{0});
}

TEST_F(ArenaDataTest, ListsAsText)
{
    EXPECT_EQ(intsToString({12, -3, 0}), "12 -3 0");
    EXPECT_EQ(intsToString({}), "");
    EXPECT_EQ(intsToString({7}), "7");

    struct Case
    {
        std::string text;
        Values values;
    };
    // Where a number is expected but none can be read, a 0 is added and reading stops: "1 2 " ends
    // in an extra 0, and "5 x 6" loses its 6.
    const Case cases[] = {
        {"1 2 3", {1, 2, 3}},      {"", {0}},           {"1 2 ", {1, 2, 0}},
        {"5 x 6", {5, 0}},         {"  -7\n8", {-7, 8}}, {"2147483647", {2147483647}},
    };
    for (const Case& c : cases) {
        // The 99 already in the list must survive, since parsing appends to the list instead of
        // replacing it.
        Values parsed{99};
        EXPECT_TRUE(stringToInts(c.text, parsed)) << '"' << c.text << '"';
        Values expected{99};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(parsed, expected) << '"' << c.text << '"';
    }
    // Another player's rank data comes back as it went.
    data->formations[2] = {{1, 10001, 1, 2}};
    Values parsed;
    EXPECT_TRUE(stringToInts(intsToString(data->buildRankData()), parsed));
    EXPECT_EQ(parsed, data->buildRankData());
}

TEST_F(ArenaDataTest, EntriesRefillWithTime)
{
    const std::int32_t stamp = arenaTimeStamp();
    EXPECT_EQ(stamp, 1'000'000);
    struct Case
    {
        std::string name;
        std::int32_t count;
        std::int64_t age;
        std::int32_t newCount, wait;
        std::int64_t newAge;
        bool saved;
    };
    // An entry takes 600: an age of 1250 grants two, leaves an age of 50 and a wait of 550. An age
    // of 100'000 is worth 166 entries, but the count stops at 8 and the remainder of 400 stays as
    // the age.
    const Case cases[] = {
        {"two entries and some", 5, 1250, 7, 550, 50, true},
        {"not yet one", 5, 599, 5, 1, 599, false},
        {"exactly one", 5, 600, 6, 600, 0, true},
        {"more than fills", 2, 100'000, 8, 0, 400, true},
        {"full", 8, 5000, 8, 0, 0, false},
        {"none and a day", 0, 86'400, 8, 0, 0, true},
        // A clock set back grants nothing and starts the wait anew.
        {"stamp in the future", 3, -1250, 3, 600, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data->arenaEnterCount = c.count;
        data->arenaEnterTime = static_cast<std::int32_t>(stamp - c.age);
        // A value no case expects, so an update that leaves the wait untouched shows up.
        data->arenaEnterWait = -1;
        data->gold = 0;
        // Gold tells whether the update saved: the file holds 0 and memory 1, so the slot reads 1
        // afterwards only if it was written again.
        data->save(kSaveKindSlot);
        data->gold = 1;
        data->updateArenaEnterCount();
        EXPECT_EQ(data->arenaEnterCount, c.newCount);
        // A count that starts full is not held to any wait.
        if (c.count < kMaxArenaEntries) {
            EXPECT_EQ(data->arenaEnterWait, c.wait);
        }
        EXPECT_EQ(stamp - data->arenaEnterTime, c.newAge);
        const SaveFileBytes file = readSaveFile(slotPath());
        EXPECT_EQ(decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).slot.gold, c.saved ? 1.0 : 0.0);
    }

    // The stamp follows the test's clock, so a reset 30 later must give 1'000'030.
    now += 30;
    data->resetArenaEnterTime();
    EXPECT_EQ(data->arenaEnterTime, 1'000'030);
}

} // namespace
