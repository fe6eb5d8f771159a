// The texts that name macro codes, and how skill codes are shown.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "game/model/MacroNames.h"

namespace {

using gametest::GameTest;

TEST(MacroNames, TextIdsOfCodes)
{
    // Text ids run on within a stretch of codes but not across stretches: 1101 gives 30002 and
    // 1107 gives 30008, but 1108 jumps to 30161. A code without an entry gives 30001, and so do
    // the skill codes 2101 and 2102.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 30001},
        {1101, 30002},
        {1107, 30008},
        {1108, 30161},
        {1112, 30165},
        {1113, 30001},
        {1201, 30009},
        {1230, 30038},
        {1231, 30001},
        {1301, 30039},
        {1310, 30048},
        {1311, 30158},
        {1312, 30049},
        {1321, 30058},
        {1322, 30159},
        {1323, 30059},
        {1324, 30185},
        {1325, 30186},
        {1326, 30001},
        {1401, 30060},
        {1437, 30096},
        {1438, 30176},
        {1442, 30180},
        {1443, 30001},
        {1500, 30001},
        {1501, 30097},
        {1502, 30098},
        {1503, 30166},
        {1506, 30169},
        {1507, 30175},
        {1601, 30099},
        {1602, 30100},
        {1603, 30170},
        {1604, 30181},
        {1605, 30171},
        {1606, 30172},
        {1607, 30183},
        {1608, 30184},
        {1701, 30101},
        {1702, 30102},
        {1703, 30107},
        {1704, 30187},
        {2001, 30103},
        {2004, 30106},
        {2005, 30001},
        {2101, 30001},
        {2102, 30001},
        {-5, 30001},
        {-2147483647 - 1, 30001},
        {2147483647, 30001},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(getMacroNameText(code), text) << code;
}

// A suite of its own, because GoogleTest does not let TEST and TEST_F share one suite name.
class MacroNameTest : public GameTest
{};

TEST_F(MacroNameTest, NamesAndTheDisplayRule)
{
    // With only these texts written, 1102 below has none and shows its text id, 30003, as an
    // error.
    writeTablesWithTexts({{30001, "None", "", ""},
                          {30002, "Always", "", ""},
                          {30103, "Attack", "", ""},
                          {20001, "Power Strike", "", ""}});

    EXPECT_EQ(getMacroName(1101), "Always");
    EXPECT_EQ(getMacroName(0), "None");
    EXPECT_EQ(getMacroName(2102), "None");
    EXPECT_EQ(getMacroName(1102), "error: 30003");

    // The display name differs for skill codes: 2102 shows text 20001, "Power Strike", although
    // getMacroName() answers "None" for it. 2101 and 2191 find no such name and show "None".
    const std::pair<std::int32_t, const char*> shown[]
        = {{1101, "Always"},       {2001, "Attack"}, {2101, "None"},
           {2102, "Power Strike"}, {2191, "None"},   {0, "None"}};
    for (const auto& [code, text] : shown) EXPECT_EQ(getMacroDisplayName(code), text) << code;
}

} // namespace
