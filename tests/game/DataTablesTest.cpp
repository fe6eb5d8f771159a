// Reading the four JSON tables: every member, repeated keys, malformed
// records, missing files, lookups that leave the tables alone, wave keys.
#include <gtest/gtest.h>

#include "GameTestSupport.h"

namespace {

using gametest::GameTest;
using gametest::jsonArray;
using gametest::toJson;

// Feeds all four readers of one DataTables object hand-written or serialised JSON, then fetches
// each record back by its key and compares its members with the values put in. The values within a
// record mostly differ, so a member read into its neighbour's place shows up.
TEST(DataTablesRead, EveryMemberOfEachTable)
{
    DataTables tables;
    // Growth values may be integers or fractions.
    const std::string unit =
        R"([{"classid":7,"hp":1,"att":2,"matt":3,"range":4,"def":5,"mdef":6,"move":7,"speed":8,"critical":9,)"
        R"("ratio":10,"cost":11,"up_hp":12,"up_att":1.5,"up_matt":0.25,"up_def":-1,"up_mdef":2e1,"up_cri":0,)"
        R"("up_speed":0.1,"star_hp":1,"star_att":2,"star_matt":3,"star_def":4,"star_mdef":5,"star_cri":6,)"
        R"("star_speed":7,"name":"sniper","extra":[1,2]}])";
    // The record also carries an "extra" array that no check below looks for; it must neither stop
    // the record from loading nor add to the count.
    EXPECT_EQ(tables.readUnitParams(unit).records, 1);
    const UnitParam* p = tables.findUnitParam(7);
    ASSERT_NE(p, nullptr);
    const std::int32_t ints[] = {p->classid, p->hp, p->att, p->matt, p->range, p->def, p->mdef, p->move,
                                 p->speed, p->critical, p->ratio, p->cost, p->star_hp, p->star_att,
                                 p->star_matt, p->star_def, p->star_mdef, p->star_cri, p->star_speed};
    // Same order as the list above and the same length, 19 values: std::equal is given only the
    // start of this array and would read past a shorter one.
    const std::int32_t expectedInts[] = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(std::equal(std::begin(ints), std::end(ints), std::begin(expectedInts)));
    const float growth[] = {p->up_hp, p->up_att, p->up_matt, p->up_def, p->up_mdef, p->up_cri, p->up_speed};
    // Compared exactly, so 0.1 in the JSON must become the very float that 0.1f is. The integer 12
    // and the exponent form 2e1 have to arrive as 12 and 20.
    const float expectedGrowth[] = {12.0f, 1.5f, 0.25f, -1.0f, 20.0f, 0.0f, 0.1f};
    EXPECT_TRUE(std::equal(std::begin(growth), std::end(growth), std::begin(expectedGrowth)));
    EXPECT_EQ(p->name, "sniper");

    // The quotes inside the name must survive being escaped in the JSON and read back.
    const ItemInfo item{30007, 3, 2, 40, 1, 2, 3, 4, 5, 6, 9, "staff \"seven\"", "w07.png"};
    EXPECT_EQ(tables.readItems(jsonArray(std::vector{item})).records, 1);
    ASSERT_NE(tables.findItem(30007), nullptr);
    const ItemInfo& i = *tables.findItem(30007);
    EXPECT_EQ(std::vector({i.ItemID, i.ItemType, i.WeaponType, i.ReqLv, i.HP, i.Att, i.Matt, i.Def, i.Mdef,
                           i.Speed, i.SpecialSkill}),
              std::vector({30007, 3, 2, 40, 1, 2, 3, 4, 5, 6, 9}));
    EXPECT_EQ(i.ItemName, "staff \"seven\"");
    EXPECT_EQ(i.ImageFileName, "w07.png");

    EXPECT_EQ(tables.readStages(R"([{"stageIndex":"2_3_010","unitLevel":12,"posList":[)"
                                R"({"tileX":0,"tileY":-4,"classID":51},{"tileX":2,"tileY":3,"classID":89}]}])")
                  .records,
              1);
    const StageInfo* wave = tables.findWave("2_3_010");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->unitLevel, 12);
    ASSERT_EQ(wave->posList.size(), 2u);
    EXPECT_EQ(wave->posList[0].tileY, -4);
    EXPECT_EQ(wave->posList[1].classID, 89);

    EXPECT_EQ(tables.readTexts(R"([{"index":5,"en":"Yes","kr":"Ne","jp":"Hai"}])").records, 1);
    // The language number picks the member: 0 is "en", 1 is "kr", 2 is "jp".
    EXPECT_EQ(tables.text(5, 0), "Yes");
    EXPECT_EQ(tables.text(5, 1), "Ne");
    EXPECT_EQ(tables.text(5, 2), "Hai");
}

// A repeated key replaces the earlier record instead of merging with it: 1_1_001 ends with level 3
// and one enemy of class 52, not three enemies. A wave with no enemies is still a record that can
// be found.
TEST(DataTablesRead, LastRecordOfAKeyWinsWholeAndEmptyWavesStay)
{
    DataTables tables;
    const TableReport report = tables.readStages(jsonArray(std::vector<StageInfo>{
        {"1_1_001", 1, {{0, 0, 51}, {1, 0, 51}}},
        {"1_1_002", 2, {}},
        {"1_1_001", 3, {{2, 2, 52}}},
    }));
    // The report counts records read, repeats included, while the table counts distinct keys: 3
    // against 2.
    EXPECT_EQ(report.records, 3);
    EXPECT_EQ(tables.waves().size(), 2u);
    const StageInfo* first = tables.findWave("1_1_001");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->unitLevel, 3);
    ASSERT_EQ(first->posList.size(), 1u);
    EXPECT_EQ(first->posList[0].classID, 52);
    ASSERT_NE(tables.findWave("1_1_002"), nullptr);
    EXPECT_TRUE(tables.findWave("1_1_002")->posList.empty());
}

// One broken record, with a label for the failure trace and the end of the message expected after
// "record 1 skipped: ".
struct MalformedCase
{
    const char* what;
    std::string record;
    const char* problem;
};

TEST(DataTablesRead, MalformedRecordIsSkippedAndNamedTheRestLoads)
{
    const std::string good = toJson(UnitParam{.classid = 1, .hp = 50, .name = "ok"});
    // Swaps one value in the serialised unit with classid 2. It cuts from the member's opening
    // quote to the next comma or closing brace, so "hp" with "1.5" gives "hp":1.5 and leaves the
    // rest alone. The old value must hold no comma or brace, and the member must exist: otherwise
    // both searches give npos and the last substr throws.
    auto withMember = [&](const std::string& member, const std::string& value) {
        std::string record = toJson(UnitParam{.classid = 2});
        const auto at = record.find("\"" + member + "\":");
        const auto end = record.find_first_of(",}", at);
        return record.substr(0, at) + "\"" + member + "\":" + value + record.substr(end);
    };
    // The integer bounds are missed by exactly one: 2147483647 and -2147483648 would still fit.
    // 1e300 is a valid double but far above the largest float, about 3.4e38. The record with only
    // a classid lacks many members, yet just the first, "hp", is reported.
    const MalformedCase cases[] = {
        {"fraction for an integer", withMember("hp", "1.5"), "\"hp\" is not a 32-bit integer"},
        {"string for an integer", withMember("att", "\"7\""), "\"att\" is not a 32-bit integer"},
        {"beyond 32 bits", withMember("cost", "2147483648"), "\"cost\" is not a 32-bit integer"},
        {"below 32 bits", withMember("def", "-2147483649"), "\"def\" is not a 32-bit integer"},
        {"number for a text", withMember("name", "5"), "\"name\" is not a string"},
        {"string for a growth", withMember("up_hp", "\"1\""), "\"up_hp\" is not a finite number"},
        {"growth beyond a float", withMember("up_att", "1e300"), "\"up_att\" is not a finite number"},
        {"missing member", R"({"classid":2})", "has no \"hp\""},
        {"not an object", "[1,2]", "is not an object"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        DataTables tables;
        // Records are numbered from 0, so the bad one after the good one is record 1. The path
        // passed here is what the message starts with.
        const TableReport report = tables.readUnitParams("[" + good + "," + c.record + "]", "data/units.json");
        EXPECT_TRUE(report.parsed);
        EXPECT_EQ(report.records, 1);
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_EQ(report.problems[0], std::string("data/units.json: record 1 skipped: ") + c.problem);
        EXPECT_NE(tables.findUnitParam(1), nullptr);
        EXPECT_EQ(tables.findUnitParam(2), nullptr);
    }

    DataTables tables;
    const TableReport waves = tables.readStages(
        R"([{"stageIndex":"1_1_001","unitLevel":1,"posList":{}},)"
        R"({"stageIndex":"1_1_002","unitLevel":1,"posList":[{"tileX":0,"tileY":0}]}])");
    // A single bad enemy entry drops its whole wave, not just that enemy. With no path given, the
    // messages name the table's default file.
    EXPECT_EQ(waves.records, 0);
    EXPECT_EQ(waves.problems, std::vector<std::string>({
                                  "data/stageInfoData.json: record 0 skipped: \"posList\" is not an array",
                                  "data/stageInfoData.json: record 1 skipped: \"posList\" entry 0 has no \"classID\"",
                              }));
}

// Valid JSON that is no array counts as unparsed too, and an array cut off after its first members
// yields no records at all. Each case gives one problem.
TEST(DataTablesRead, TextThatIsNoArrayOfRecordsReadsNothing)
{
    const char* texts[] = {"", "not json", "{\"index\":1}", "[{\"index\":1,", "[[[[[[[[[[[[[[[[[[[["};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        DataTables tables;
        const TableReport report = tables.readTexts(text);
        EXPECT_FALSE(report.parsed);
        EXPECT_EQ(report.records, 0);
        ASSERT_EQ(report.problems.size(), 1u);
        // rfind from position 0 matches only at the very start, so the file name is checked and
        // the parser's wording is left open.
        EXPECT_EQ(report.problems[0].rfind("data/localString.json: ", 0), 0u) << report.problems[0];
    }
}

// The find functions answer null for a missing key, the others an empty record or "error: <id>".
// The sizes at the end prove that none of these look-ups inserted an entry, as operator[] on a map
// would.
TEST(DataTablesRead, LookupsOfMissingKeysChangeNothing)
{
    DataTables tables;
    tables.readItems(jsonArray(std::vector<ItemInfo>{{.ItemID = 10001, .ItemType = 1}}));
    EXPECT_EQ(tables.findItem(10002), nullptr);
    EXPECT_EQ(tables.item(10002).ItemType, 0);
    EXPECT_EQ(tables.unitParam(3).hp, 0);
    EXPECT_TRUE(tables.wave("9_9_009").posList.empty());
    EXPECT_EQ(tables.text(77, 0), "error: 77");
    EXPECT_EQ(tables.text(-5, 1), "error: -5");
    EXPECT_EQ(tables.items().size(), 1u);
    EXPECT_TRUE(tables.unitParams().empty());
    EXPECT_TRUE(tables.waves().empty());
    EXPECT_TRUE(tables.texts().empty());
}

TEST(DataTablesRead, WaveKeys)
{
    struct Case
    {
        int region, stage, wave;
        const char* key;
    };
    // The wave is padded to three digits. In region 15 the stage is written as 1 whatever is
    // passed, and waves repeat after 100: 101 gives 001, 200 gives 100 and 250 gives 050. Region
    // 14 keeps its stage and wave.
    const Case cases[] = {
        {3, 2, 4, "3_2_004"},    {1, 1, 10, "1_1_010"},   {14, 8, 100, "14_8_100"}, {15, 1, 1, "15_1_001"},
        {15, 1, 100, "15_1_100"}, {15, 1, 101, "15_1_001"}, {15, 1, 200, "15_1_100"}, {15, 3, 250, "15_1_050"},
    };
    for (const Case& c : cases) EXPECT_EQ(waveKey(c.region, c.stage, c.wave), c.key);
}

class DataTablesLoad : public GameTest
{};

TEST_F(DataTablesLoad, AllFourFilesFromTheResourceFolder)
{
    DataTables tables;
    // Starts filled to show that a successful load clears an old message.
    std::string error = "stale";
    EXPECT_TRUE(tables.load(&error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(tables.unitParams().size(), 6u);
    EXPECT_EQ(tables.items().size(), 6u);
    EXPECT_EQ(tables.waves().size(), 1u);
    EXPECT_EQ(tables.texts().size(), gametest::FixtureTables::standard().texts.size());
}

// Two tables are broken at a time to show that loading goes on past the first failure and joins
// the messages with "; ", items before texts. Each kind of failure has its own wording.
TEST_F(DataTablesLoad, TableLeftEmptyFailsNamingItsFile)
{
    std::filesystem::remove(dir.file(kItemListFile));
    // This is a proper JSON array, but its only record has a string for its index, so the table
    // stays empty and the load fails.
    writeFile(kLocalStringFile, R"([{"index":"one"}])");
    DataTables tables;
    std::string error;
    EXPECT_FALSE(tables.load(&error));
    EXPECT_EQ(error, "data table data/itemList.json is missing; data table data/localString.json holds no valid record");
    // The good tables still load.
    EXPECT_EQ(tables.unitParams().size(), 6u);

    // Second round on the same objects: the error must now hold only the new messages, with
    // nothing left from the first load.
    writeFile(kLocalStringFile, "");
    writeFile(kItemListFile, "{");
    EXPECT_FALSE(tables.load(&error));
    EXPECT_EQ(error, "data table data/itemList.json could not be read as a JSON array; "
                     "data table data/localString.json is empty or unreadable");
}

} // namespace
