// The save stream's values: strings, growth, gold, a reader that never
// reads past its data, and the check that seals a stream.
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

// Reads three values and the end mark; the reader's problem ("" when none).
std::string readSealed(const std::vector<std::uint8_t>& bytes)
{
    SaveReader reader(bytes);
    for (int i = 0; i < 3; ++i) reader.next();
    reader.endMark();
    return reader.problem();
}

TEST(SaveStream, TheEndMarkIsSealedWithACheckOverTheBytesBeforeIt)
{
    SaveWriter writer;
    for (const std::int32_t value : {7, -3, 1'000'000}) writer.put(value);
    writer.putEndMark();
    const std::vector<std::uint8_t> sealed = writer.bytes();
    // The values, the end mark, the check mark, the CRC-32 of all before it.
    ASSERT_EQ(sealed, gametest::sealedStreamBytes({7, -3, 1'000'000, kStreamEndMark}));

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool reads;
    };
    std::vector<Case> cases = {{"as written", sealed, true}};
    // Zero padding after the check, as a decrypted file has it.
    cases.push_back({"padded", sealed, true});
    cases.back().bytes.resize(sealed.size() + 12, 0);
    // Every single changed bit of the values or the end mark is found.
    for (std::size_t bit = 0; bit < 16 * 8; ++bit) {
        std::vector<std::uint8_t> flipped = sealed;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        cases.push_back({"a flipped bit", flipped, false});
    }
    std::vector<std::uint8_t> wrongCheck = sealed;
    wrongCheck.back() ^= 0x40;
    cases.push_back({"a changed check", wrongCheck, false});
    // A file from before the check: the end mark, then only padding.
    std::vector<std::uint8_t> older = streamBytes({7, -3, 1'000'000, kStreamEndMark});
    cases.push_back({"older file", older, true});
    older.resize(32, 0);
    cases.push_back({"older file, padded", older, true});
    // A damaged check mark vouches for nothing; the values before it stand
    // as in an older file.
    std::vector<std::uint8_t> markLost = sealed;
    markLost[16] ^= 0x01;
    cases.push_back({"check mark lost", markLost, true});
    // A check mark with no room for its check is no check.
    cases.push_back({"mark without check", streamBytes({7, -3, 1'000'000, kStreamEndMark, kStreamCheckMark}), true});

    for (const Case& c : cases) {
        const std::string problem = readSealed(c.bytes);
        EXPECT_EQ(problem.empty(), c.reads) << c.what << ": " << problem;
    }
    EXPECT_NE(readSealed(wrongCheck).find("check"), std::string::npos);
}

// Values a file gained later go between the end mark and the check: a
// reader of the end mark alone has stopped before them, a newer one finds
// none in an older file, and the check covers them.
TEST(SaveStream, ValuesAfterTheEndMarkComeWithTheCheck)
{
    const Values tail{42, -1};
    SaveWriter writer;
    for (const std::int32_t value : {7, -3, 1'000'000}) writer.put(value);
    writer.putEndMark(tail);
    const std::vector<std::uint8_t> withTail = writer.bytes();
    const Values ended{7, -3, 1'000'000, kStreamEndMark};
    ASSERT_EQ(withTail, gametest::sealedStreamBytes(ended, tail));
    const std::size_t tailStart = ended.size() * 4;

    const auto readTail = [](const std::vector<std::uint8_t>& bytes, Values& read) {
        SaveReader reader(bytes);
        for (int i = 0; i < 3; ++i) reader.next();
        reader.endMark();
        read = reader.tail();
        return reader.problem();
    };
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool reads;
        Values tail;
    };
    std::vector<Case> cases = {
        {"as written", withTail, true, tail},
        {"padded", withTail, true, tail},
        {"older file", gametest::sealedStreamBytes(ended), true, {}},
        {"before the check", streamBytes(ended), true, {}},
        {"without their check", {withTail.begin(), withTail.end() - 8}, false, {}},
        {"cut short", {withTail.begin(), withTail.begin() + static_cast<long>(tailStart) + 12}, false, {}},
        {"too many", gametest::sealedStreamBytes(ended, Values(kMaxStreamTailValues, 0)), false, {}},
    };
    cases[1].bytes.resize(withTail.size() + 12, 0);
    // A count past the bound, with the values and the check all there.
    cases.back().bytes[tailStart + 4] = static_cast<std::uint8_t>(kMaxStreamTailValues + 1);
    // Every changed bit after the tail mark is found (a changed mark only
    // hides the values: the file reads as one from before the check).
    for (std::size_t bit = (tailStart + 4) * 8; bit < withTail.size() * 8; ++bit) {
        std::vector<std::uint8_t> flipped = withTail;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        cases.push_back({"a flipped bit", flipped, false, {}});
    }
    std::vector<std::uint8_t> markLost = withTail;
    markLost[tailStart] ^= 0x01;
    cases.push_back({"tail mark lost", markLost, true, {}});
    for (const Case& c : cases) {
        Values read;
        const std::string problem = readTail(c.bytes, read);
        EXPECT_EQ(problem.empty(), c.reads) << c.what << ": " << problem;
        if (c.reads) {
            EXPECT_EQ(read, c.tail) << c.what;
        }
    }

    // No more values than a stream keeps.
    SaveWriter many;
    many.putEndMark(Values(kMaxStreamTailValues + 5, 1));
    const std::vector<std::uint8_t> manyBytes = many.bytes();
    SaveReader manyRead(manyBytes);
    manyRead.endMark();
    EXPECT_FALSE(manyRead.failed()) << manyRead.problem();
    EXPECT_EQ(manyRead.tail(), Values(kMaxStreamTailValues, 1));
}

} // namespace
