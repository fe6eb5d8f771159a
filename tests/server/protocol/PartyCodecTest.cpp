// The party texts: formation with comment and country code, and the placed
// units' records.
#include <gtest/gtest.h>

#include "server/protocol/PartyCodec.h"

namespace ranking {
namespace {

// Differing values, a negative growth and partly filled lists make a dropped or shifted field show
// up when a decoded unit is compared with this one.
UnitBlock sampleUnit()
{
    UnitBlock unit;
    unit.classId = 7;
    unit.unitId = 10003;
    unit.level = 42;
    unit.killCount = 9;
    unit.column = 1;
    unit.row = 3;
    unit.growthTenths = {12, -3, 0, 1, 2, 3, 4};
    unit.classLevels[6] = 5;
    unit.skills = {2101, 2150};
    unit.equipment[2] = {3, 4, 305, 2, 10, 40, 0, 0, 0, 15, 1, 7};
    unit.conditions = {1101, 1102, 0, 0, 0};
    unit.actions = {2001, 2102, 0, 0, 0};
    unit.name = "\xea\xb9\x80"; // a byte above 127 travels as a negative number
    return unit;
}

TEST(PartyCodecTest, RankDataTravelsAsCountsTriplesAndTexts)
{
    const RankData data {{{2, 5, 2}}, "Hi", "kr"};
    // One slot and its three numbers, in another order than written above; then 3 for "Hi" and its
    // closing 0, with the bytes 72 105 0; then "kr" in the same way.
    EXPECT_EQ(intsToString(encodeRankData(data)), "1 2 2 5 3 72 105 0 3 107 114 0");
    // Even empty texts travel: no slots, then twice a length of 1 and the closing 0.
    EXPECT_EQ(intsToString(encodeRankData({})), "0 1 0 1 0");
    EXPECT_EQ(intsToString(encodeSaveData({})), "0");

    EXPECT_EQ(decodeRankDataText("1 2 2 5 3 72 105 0 3 107 114 0"), data);
    EXPECT_EQ(decodeRankDataText("0 1 0 1 0"), RankData {});
    // Off the board: decodes, but no formation board can show it.
    EXPECT_FALSE(fitsBoard(data));
    EXPECT_TRUE(fitsBoard(RankData {{{2, 3, 25}}, "", ""}));
}

TEST(PartyCodecTest, GrowthTravelsInTruncatedTenths)
{
    // Tenfold is 12.5, cut to 12, so a growth can come back smaller than it was sent: 1.25 returns
    // as 1.2.
    EXPECT_EQ(growthToWire(1.25f), 12);
    EXPECT_FLOAT_EQ(growthFromWire(12), 1.2f);
    // The float nearest 2.3 lies slightly below it, so cutting its exact tenfold would give 22;
    // the product has to be rounded to float first.
    EXPECT_EQ(growthToWire(2.3f), 23);
    // Cut towards zero: -9.9 becomes -9, not -10.
    EXPECT_EQ(growthToWire(-0.99f), -9);
    // Far outside the range of an int, where a plain conversion would be undefined.
    EXPECT_EQ(growthToWire(1e30f), 0);
}

TEST(PartyCodecTest, SaveDataRoundTripsWithSignedNameBytes)
{
    const UnitBlock unit = sampleUnit();
    const IntList list = encodeSaveData({unit});
    // The name: its length plus one, the byte 0xEA as -22, and the closing 0.
    const IntList nameTail = {4, -22, -71, -128, 0};
    ASSERT_GE(list.size(), nameTail.size());
    // The name closes the unit's record, so with one unit it is the end of the list. Bytes above
    // 127 travel less 256: 0xEA is 234 - 256 = -22, 0xB9 is -71 and 0x80 is -128.
    EXPECT_TRUE(std::equal(nameTail.begin(), nameTail.end(), list.end() - 5));

    std::vector<UnitBlock> decoded;
    ASSERT_TRUE(decodeSaveData(list, decoded));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], unit);
    // Plain char may be signed, so the byte is compared as unsigned.
    EXPECT_EQ(static_cast<unsigned char>(decoded[0].name[0]), 0xEA);
}

TEST(PartyCodecTest, AUnitAtLevelTenThousandIsReadAndLeftOut)
{
    UnitBlock high = sampleUnit();
    high.level = 10000;
    // Three skills instead of two give this record another length than its neighbour's. The next
    // unit decodes correctly only if the decoder reads through the whole record before leaving it
    // out.
    high.skills = {1, 2, 3};
    UnitBlock next = sampleUnit();
    next.unitId = 10004;
    std::vector<UnitBlock> decoded;
    ASSERT_TRUE(decodeSaveData(encodeSaveData({high, next}), decoded));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], next);
}

TEST(PartyCodecTest, ListsThatRunPastTheirEndOrThePartyLimitsAreRefused)
{
    const IntList unit = encodeSaveData({sampleUnit()});
    // A text's announced length includes its closing 0, so kMaxTextBytes + 2 announces a text one
    // byte over the limit. In "comment past the end" five numbers are announced and two follow.
    const struct
    {
        const char* what;
        IntList rankData;
    } rankCases[] = {
        {"slots past the end", {2, 1, 0, 0, 1, 0, 1, 0}},
        {"thirteen slots", {13}},
        {"negative count", {-1, 1, 0, 1, 0}},
        {"comment past the end", {0, 5, 72, 0}},
        {"no country code", {0, 1, 0}},
        {"comment too long", {0, PartyLimits::kMaxTextBytes + 2}},
    };
    for (const auto& c : rankCases) {
        RankData data;
        EXPECT_FALSE(decodeRankData(c.rankData, data)) << c.what;
    }

    // Drops the closing 0 of the name, the last number of the record.
    IntList cut(unit.begin(), unit.end() - 1);
    IntList tooManySkills = unit;
    // Index 39 is the skill count: it follows the unit count, six single fields, seven growth
    // values and 25 class levels. A change to the record's layout before the skills moves it.
    tooManySkills[1 + 6 + 7 + 25] = PartyLimits::kMaxSkills + 1;
    IntList twoAnnounced = unit;
    // Announces a second unit where the list ends after the first.
    twoAnnounced[0] = 2;
    for (const IntList* list : {&cut, &tooManySkills, &twoAnnounced}) {
        std::vector<UnitBlock> units;
        EXPECT_FALSE(decodeSaveData(*list, units));
    }
    // The valid text from the first test, except that its last number does not fit a 32-bit
    // integer.
    EXPECT_FALSE(decodeRankDataText("1 2 2 5 3 72 105 0 3 107 114 99999999999"));
}

TEST(PartyCodecTest, BoardCheckCoversClassesAndTiles)
{
    // The first number may be 0 to 2, the second 0 to 3 and the third 1 to 25. Each refused slot
    // breaks just one of these limits, by one, so a failure points at a single check.
    const struct
    {
        ArenaFormationSlot slot;
        bool fits;
    } cases[] = {
        {{0, 0, 1}, true},   {{2, 3, 25}, true}, {{3, 0, 1}, false},  {{0, 4, 1}, false},
        {{-1, 0, 1}, false}, {{0, 0, 0}, false}, {{0, 0, 26}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitsBoard(RankData {{c.slot}, "", ""}), c.fits) << c.slot.column << "," << c.slot.row;
        // The same slot goes through the check for placed units, which has to agree with the one
        // for formations.
        UnitBlock unit = sampleUnit();
        unit.column = c.slot.column;
        unit.row = c.slot.row;
        unit.classId = c.slot.classId;
        EXPECT_EQ(fitsBoard(std::vector<UnitBlock> {unit}), c.fits);
    }
}

} // namespace
} // namespace ranking
