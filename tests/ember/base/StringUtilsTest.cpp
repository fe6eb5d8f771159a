/*
 * Tests printf-style formatting, UTF-8/UTF-16 conversion and character classification in
 * StringUtils. The string-level conversions run from tables whose output variable starts as
 * "untouched", so a row shows both the result and what a failure leaves behind. The pointer-level
 * converters are tested apart, because they also report where they stopped. Expected values sit
 * mostly on the edges of the encoding rules, where an off-by-one would show.
 */
#include <gtest/gtest.h>

#include <string>

#include "ember/base/StringUtils.h"

using namespace ember;

TEST(StringUtilsFormat, FormatsArguments)
{
    EXPECT_EQ(StringUtils::format("%d-%s-%.2f", 42, "abc", 1.5), "42-abc-1.50");
    EXPECT_EQ(StringUtils::format("plain"), "plain");
}

TEST(StringUtilsFormat, CutsOutputToBufferSize)
{
    // The result is cut, not rejected: 200000 characters go in and the first 102399, which is 100
    // * 1024 - 1, come back.
    const std::string longText(200000, 'x');
    const std::string result = StringUtils::format("%s", longText.c_str());
    EXPECT_EQ(result.size(), 102399u);
    EXPECT_EQ(result, longText.substr(0, 102399));
}

TEST(StringUtilsFormat, NullFormatGivesEmptyString)
{
    // The printf family has undefined behaviour on a null format, so null has to be caught before
    // any formatting.
    const char* noFormat = nullptr;
    EXPECT_EQ(StringUtils::format(noFormat), "");
}

struct Utf8Case
{
    const char* name;
    std::string utf8;
    bool ok;
    std::u16string utf16;
};

TEST(StringUtilsUtf, UTF8ToUTF16Cases)
{
    // For the pair, F0 9F 98 80 is U+1F600. Subtracting 0x10000 leaves 0xF600, whose upper ten
    // bits (0x3D) give D83D and whose lower ten (0x200) give DE00. The utf16 column is ignored in
    // rows where ok is false.
    const Utf8Case cases[] = {
        {"ascii", "Hi", true, u"Hi"},
        {"two-byte", "\xC3\xA9", true, u"\u00E9"},
        {"three-byte", "\xE3\x81\x82", true, u"\u3042"},
        {"four-byte becomes a pair", "\xF0\x9F\x98\x80", true, std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"largest code point", "\xF4\x8F\xBF\xBF", true, std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}},
        {"overlong NUL", std::string("\xC0\x80", 2), false, u""},
        {"overlong three-byte", "\xE0\x80\xAF", false, u""},
        {"surrogate", "\xED\xA0\x80", false, u""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, u""},
        {"lone trailing byte", "\x80", false, u""},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false, u""},
        {"truncated sequence", "a\xE3\x81", false, u""},
        {"bad trailing byte", "\xC3\x41", false, u""},
        {"empty", "", true, u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The marker text shows that a failed conversion leaves the output as it was, even for
        // "a\xE3\x81", where a valid letter comes first. The empty input succeeds and must replace
        // the marker with an empty string.
        std::u16string out = u"untouched";
        EXPECT_EQ(StringUtils::UTF8ToUTF16(c.utf8, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.utf16 : u"untouched");
    }
}

TEST(StringUtilsUtf, UTF16ToUTF8Cases)
{
    struct Case
    {
        const char* name;
        std::u16string utf16;
        bool ok;
        std::string utf8;
    };
    // A surrogate counts only as a high one followed directly by a low one. The three failing rows
    // break that in different ways: a low one alone, a high one at the end, and a high one before
    // a letter.
    const Case cases[] = {
        {"ascii", u"Hi", true, "Hi"},
        {"two-byte", u"\u00E9", true, "\xC3\xA9"},
        {"three-byte", u"\uFFFD", true, "\xEF\xBF\xBD"},
        {"pair", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, true, "\xF0\x9F\x98\x80"},
        {"lone low surrogate", std::u16string{char16_t(0xDC00)}, false, ""},
        {"high surrogate at end", std::u16string{u'a', char16_t(0xD83D)}, false, ""},
        {"high surrogate then letter", std::u16string{char16_t(0xD83D), u'a'}, false, ""},
        {"empty", u"", true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string out = "untouched";
        EXPECT_EQ(StringUtils::UTF16ToUTF8(c.utf16, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.utf8 : "untouched");
    }
}

TEST(StringUtilsUtf, RoundTripsEveryScalarValue)
{
    std::u16string all;
    // Steps by 1 below 0x800, which covers the one- and two-byte forms completely, then samples by
    // 97 to keep the run short. As 97 is odd, the low bits keep changing between samples.
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 97))
    {
        // Surrogates are not scalar values. Pushed alone, one would make the whole conversion
        // below fail.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (cp <= 0xFFFF)
        {
            all.push_back(static_cast<char16_t>(cp));
        }
        else
        {
            // Builds the pair by hand, so the expected text doesn't depend on the converter under
            // test.
            all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    std::string utf8;
    ASSERT_TRUE(StringUtils::UTF16ToUTF8(all, utf8));
    std::u16string back;
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(utf8, back));
    EXPECT_EQ(back, all);
}

TEST(StringUtilsUtf, ConverterReportsResultAndStopsAtOffendingSequence)
{
    const unsigned char input[] = {'a', 'b', 0xED, 0xA0, 0x80, 'c'};
    char16_t output[8] = {};
    const unsigned char* source = input;
    char16_t* target = output;
    // ED A0 80 would encode the surrogate U+D800. Both pointers stop just before it: two bytes
    // read, two units written, and the valid 'c' behind it is not reached.
    EXPECT_EQ(StringUtils::convertUTF8ToUTF16(&source, input + sizeof input, &target, output + 8),
              StringUtils::ConversionResult::sourceIllegal);
    EXPECT_EQ(source, input + 2);
    EXPECT_EQ(target, output + 2);

    // A pair needs two units of room.
    const unsigned char emoji[] = {0xF0, 0x9F, 0x98, 0x80};
    source = emoji;
    target = output;
    // With room for one unit the converter must not write half a pair. The source stays on the
    // lead byte, so a caller can resume with a larger target.
    EXPECT_EQ(StringUtils::convertUTF8ToUTF16(&source, emoji + 4, &target, output + 1),
              StringUtils::ConversionResult::targetExhausted);
    EXPECT_EQ(source, emoji);

    const char16_t units[] = {u'x', char16_t(0xD83D)};
    const char16_t* unitSource = units;
    unsigned char bytes[8];
    unsigned char* byteTarget = bytes;
    // A high surrogate as the last unit counts as unfinished input, not illegal input. The 'x'
    // before it is already written, and the source points at the surrogate so that more units
    // could follow.
    EXPECT_EQ(StringUtils::convertUTF16ToUTF8(&unitSource, units + 2, &byteTarget, bytes + 8),
              StringUtils::ConversionResult::sourceExhausted);
    EXPECT_EQ(unitSource, units + 1);
    EXPECT_EQ(byteTarget, bytes + 1);
}

TEST(StringUtilsUtf, LegalSequenceRules)
{
    struct Case
    {
        std::string bytes;
        bool legal;
    };
    // The second byte has a narrower range after some lead bytes: from A0 after E0 and from 90
    // after F0 (lower is overlong), up to 9F after ED (higher is a surrogate), up to 8F after F4
    // (higher exceeds U+10FFFF). The rows sit on both sides of several of these limits.
    const Case cases[] = {
        {"A", true},           {"\xC2\x80", true},     {"\xC1\xBF", false},         {"\xE0\xA0\x80", true},
        {"\xE0\x9F\xBF", false}, {"\xED\x9F\xBF", true}, {"\xED\xA0\x80", false},     {"\xF0\x90\x80\x80", true},
        {"\xF0\x8F\xBF\xBF", false}, {"\xF4\x8F\xBF\xBF", true}, {"\xF5\x80\x80\x80", false}, {"\x80", false},
        {"\xC3\xC3", false},   {"\xF8\x88\x80\x80\x80", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(StringUtils::isLegalUTF8Sequence(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.legal);
    }
    // Length zero is illegal even though the pointer refers to a valid character.
    EXPECT_FALSE(StringUtils::isLegalUTF8Sequence(reinterpret_cast<const unsigned char*>("A"), 0));
}

TEST(StringUtilsCharacterClasses, UnicodeSpace)
{
    for (char32_t c : {9, 13, 32, 133, 160, 5760, 8192, 8202, 8232, 8233, 8239, 8287, 12288})
    {
        EXPECT_TRUE(StringUtils::isUnicodeSpace(c)) << static_cast<unsigned>(c);
    }
    // 8 and 14 lie just outside the range 9 to 13, and 8203 just past 8202, the last accepted
    // value of its block.
    for (char32_t c : {0, 8, 14, 65, 0x200B, 8203, 0xFEFF})
    {
        EXPECT_FALSE(StringUtils::isUnicodeSpace(c)) << static_cast<unsigned>(c);
    }
}

TEST(StringUtilsCharacterClasses, CJK)
{
    for (char16_t c : {0x2E80, 0x2FDF, 0x3042, 0x30FF, 0x4E00, 0x9FBF, 0xAC00, 0xD7AF, 0xF900, 0xFE4F})
    {
        EXPECT_TRUE(StringUtils::isCJKUnicode(c)) << int(c);
    }
    // 2E7F, 2FE0, 9FC0 and FE50 are direct neighbours of accepted values above, so they pin the
    // range ends. FF21, a fullwidth letter, doesn't count as CJK here.
    for (char16_t c : {0x41, 0x2E7F, 0x2FE0, 0x9FC0, 0xFE50, 0xFF21})
    {
        EXPECT_FALSE(StringUtils::isCJKUnicode(c)) << int(c);
    }
}
