// The save stream's values: strings, growth, gold, and a reader that never
// reads past its data.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "SaveTestSupport.h"
#include "game/save/SaveStream.h"

namespace {

using gametest::streamBytes;
using Values = std::vector<std::int32_t>;

TEST(SaveStream, ValuesAreLittleEndian)
{
    SaveWriter writer;
    writer.put(2016);
    writer.put(-2);
    EXPECT_EQ(writer.bytes(), (std::vector<std::uint8_t>{0xE0, 0x07, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(SaveStream, Strings)
{
    struct Case
    {
        std::string text;
        Values values;
    };
    const Case cases[] = {
        {"abc", {4, 97, 98, 99, 0}},
        {"", {1, 0}},
        // Bytes from 0x80 are sign-extended.
        {"\xC3\xA9", {3, -61, -87, 0}},
    };
    for (const Case& c : cases) {
        SaveWriter writer;
        writer.putString(c.text);
        EXPECT_EQ(writer.values(), c.values) << c.text;
        const auto bytes = writer.bytes();
        SaveReader reader(bytes);
        EXPECT_EQ(reader.string(), c.text);
        EXPECT_FALSE(reader.failed());
    }

    // A length of 0 is an empty string; the string ends at its first 0.
    const auto empty = streamBytes({0, 7});
    SaveReader emptyReader(empty);
    EXPECT_EQ(emptyReader.string(), "");
    EXPECT_EQ(emptyReader.next(), 7);
    const auto early = streamBytes({4, 'h', 0, 'x', 0, 9});
    SaveReader earlyReader(early);
    EXPECT_EQ(earlyReader.string(), "h");
    EXPECT_EQ(earlyReader.next(), 9);

    // Over-long strings are cut on writing (at a character start) and
    // refused on reading.
    SaveWriter writer;
    writer.putString(std::string(kMaxSavedStringBytes - 1, 'a') + "\xC3\xA9");
    EXPECT_EQ(writer.values().front(), kMaxSavedStringBytes);
    const auto tooLong = streamBytes({kMaxSavedStringBytes + 2});
    SaveReader tooLongReader(tooLong);
    tooLongReader.string();
    EXPECT_TRUE(tooLongReader.failed());
}

TEST(SaveStream, GrowthIsKeptInTenths)
{
    SaveWriter writer;
    for (const float growth : {3.14f, -0.25f, 0.0f, 1e30f}) writer.putGrowth(growth);
    EXPECT_EQ(writer.values(), (Values{31, -2, 0, 2'000'000'000}));

    // A value read back is written back unchanged, however often it is
    // saved: the tenfold is taken in single precision.
    for (std::int32_t tenths = -200000; tenths <= 200000; ++tenths) {
        const auto bytes = streamBytes({tenths});
        SaveReader reader(bytes);
        SaveWriter again;
        again.putGrowth(reader.growth());
        ASSERT_EQ(again.values().front(), tenths);
    }
}

TEST(SaveStream, GoldSplitsAtOneBillion)
{
    struct Case
    {
        double gold;
        std::int32_t low, high;
        double readBack;
    };
    const Case cases[] = {
        {2'500'000'123.0, 500'000'123, 2, 2'500'000'123.0},
        {0.0, 0, 0, 0.0},
        {999'999'999.9, 999'999'999, 0, 999'999'999.0},
        // Negative gold reads back as 0.
        {-5.0, -5, 0, 0.0},
        // Beyond what the high part can carry it is capped.
        {1e300, 0, 2'000'000'000, 2e18},
    };
    for (const Case& c : cases) {
        const auto [low, high] = splitGold(c.gold);
        EXPECT_EQ(low, c.low) << c.gold;
        EXPECT_EQ(high, c.high) << c.gold;
        EXPECT_EQ(joinGold(low, high), c.readBack) << c.gold;
    }
}

TEST(SaveStream, ReaderStopsAtTheEndOfItsData)
{
    const auto bytes = streamBytes({3, 10, 20});
    // Two bytes more than the values: a partial value is not read.
    std::vector<std::uint8_t> ragged = bytes;
    ragged.push_back(1);
    ragged.push_back(2);
    SaveReader reader(ragged);
    EXPECT_EQ(reader.count(5, "test"), 3);
    EXPECT_EQ(reader.next(), 10);
    EXPECT_EQ(reader.next(), 20);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.next(), 0);
    EXPECT_TRUE(reader.failed());
    EXPECT_NE(reader.problem().find("ends"), std::string::npos);
    // Once failed, it stays failed and reads nothing.
    EXPECT_EQ(reader.next(), 0);
    EXPECT_EQ(reader.position(), 3u);

    struct CountCase
    {
        std::int32_t value;
        bool accepted;
    };
    for (const CountCase c : {CountCase{0, true}, {5, true}, {6, false}, {-1, false}, {INT_MIN, false}}) {
        const auto one = streamBytes({c.value});
        SaveReader counter(one);
        counter.count(5, "test");
        EXPECT_EQ(counter.failed(), !c.accepted) << c.value;
    }

    const auto marked = streamBytes({kStreamEndMark, 2015});
    SaveReader marks(marked);
    marks.endMark();
    EXPECT_FALSE(marks.failed());
    marks.endMark();
    EXPECT_TRUE(marks.failed());
}

} // namespace
