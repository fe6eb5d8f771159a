// Percent coding, integer texts and the UTF-16 cuts of typed texts.
#include <gtest/gtest.h>

#include "server/protocol/IntText.h"
#include "server/protocol/PercentCoding.h"
#include "server/protocol/Utf8Text.h"

namespace ranking {
namespace {

// Works byte by byte, so a character of three bytes becomes three escapes. A space becomes %20,
// never a plus sign, and a plus is itself coded as %2b. Each result is decoded again and must give
// back the same bytes.
TEST(PercentCodingTest, EncodesEveryByteOutsideTheUnreservedSetInLowerCaseHex)
{
    const struct
    {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"\xc3\xa9", "%c3%a9"},
        {"a b", "a%20b"},
        {"\"\\", "%22%5c"},
        {"\xea\xb9\x80", "%ea%b9%80"},
        {std::string("\0+", 2), "%00%2b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlEncode(c.text), c.encoded) << c.text;
        std::string decoded;
        EXPECT_TRUE(urlDecode(c.encoded, decoded));
        EXPECT_EQ(decoded, c.text);
    }
}

TEST(PercentCodingTest, DecodingTakesEitherCaseAndRefusesCutEscapes)
{
    std::string decoded;
    EXPECT_TRUE(urlDecode("%C3%A9+x", decoded));
    // The plus sign stays a plus; it is not read as a space.
    EXPECT_EQ(decoded, "\xc3\xa9+x");
    for (const char* bad : {"%", "%a", "abc%4", "%zz", "%g0"}) EXPECT_FALSE(urlDecode(bad, decoded)) << bad;
}

TEST(IntTextTest, WritesSingleSpacedDecimals)
{
    EXPECT_EQ(intsToString({12, -3, 0}), "12 -3 0");
    // Not reversible: the empty text written here reads back as a list holding one 0, as the next
    // test shows.
    EXPECT_EQ(intsToString({}), "");
    EXPECT_EQ(intsToString({-2147483647 - 1, 2147483647}), "-2147483648 2147483647");
}

// A failed read still adds a 0 and ends the list, so "1 " gives 1 0, and 5 x 6 gives 5 0 without
// reaching the 6. "1 2 3" gets no extra 0 because its last number runs to the end of the text.
TEST(IntTextTest, ReadsAsAStreamDoes)
{
    const struct
    {
        const char* text;
        IntList values;
        bool inRange;
    } cases[] = {
        {"1 2 3", {1, 2, 3}, true},
        {"", {0}, true},
        {"1 ", {1, 0}, true},
        {"5 x 6", {5, 0}, true},
        {"  +7\t-8\n", {7, -8, 0}, true},
        {"-2147483648 2147483647", {-2147483647 - 1, 2147483647}, true},
        {"4 -", {4, 0}, true},
        {"1 2147483648", {1}, false},
        {"-2147483649", {}, false},
        {"99999999999999999999999", {}, false},
    };
    for (const auto& c : cases) {
        IntList values;
        EXPECT_EQ(stringToInts(c.text, values), c.inRange) << c.text;
        // Checked after a refusal too: the numbers before the one out of range stay in the list.
        EXPECT_EQ(values, c.values) << c.text;
    }
}

TEST(IntTextTest, ReplyIntegersTakeTheLeadingNumber)
{
    const struct
    {
        const char* text;
        bool inRange;
        std::int32_t value;
    } cases[] = {
        {"20", true, 20},         {" -3", true, -3},
        {"12abc", true, 12},      {"", true, 0},
        {"abc", true, 0},         {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"-2147483649", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a text without a number must really write 0 and not leave the
        // variable alone.
        std::int32_t value = 99;
        EXPECT_EQ(readInt32(c.text, value), c.inRange) << c.text;
        // For refused texts the value in the table is only a filler and is not compared.
        if (c.inRange) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(Utf8TextTest, ChecksWellFormedness)
{
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("abc \xed\x95\x9c \xf0\x9f\x98\x80"));
    // In order: a byte UTF-8 never uses, an overlong form, a surrogate, a code point above
    // U+10FFFF, a sequence cut short and a continuation byte with no lead.
    for (const char* bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "a\x80"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
}

// The first character picks the limit for the whole name: 12 units when it is Hangul, 16 for a
// Latin letter or an emoji. An "a" before twenty Hangul therefore leaves room for 15 of them, and
// emoji take two units each, so 8 fit.
TEST(Utf8TextTest, NicknamesAreCutByTheirFirstCharacter)
{
    const std::string hangul = "\xed\x95\x9c"; // one unit, CJK
    const std::string emoji = "\xf0\x9f\x98\x80"; // a surrogate pair
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    const struct
    {
        std::string nickname;
        std::string cut;
    } cases[] = {
        {repeat("a", 20), repeat("a", 16)},
        {repeat(hangul, 20), repeat(hangul, 12)},
        {"a" + repeat(hangul, 20), "a" + repeat(hangul, 15)},
        {repeat(emoji, 9), repeat(emoji, 8)},
        // The cut falls inside a pair: the whole character goes.
        {repeat("a", 15) + emoji, repeat("a", 15)},
        {"\xff", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cutNickname(c.nickname), c.cut) << c.nickname;
    EXPECT_EQ(cutToUtf16Units(repeat("b", 80), kCommentUnitLimit), repeat("b", 70));
}

} // namespace
} // namespace ranking
