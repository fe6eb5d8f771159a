// Typing a text by UTF-16 units without ever showing half a character.
#include <gtest/gtest.h>

#include "ember/base/StringUtils.h"
#include "game/world/TypedText.h"

namespace {

std::u16string utf16(const std::string& utf8)
{
    std::u16string out;
    EXPECT_TRUE(ember::StringUtils::UTF8ToUTF16(utf8, out));
    return out;
}

TEST(TypedText, KoreanComesOneSyllablePerTick)
{
    const std::u16string text = utf16("\xEC\x95\x88\xEB\x85\x95!"); // 안녕!
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(nextTypedLength(text, 0), 1u);
    EXPECT_EQ(typedPrefix(text, 1), "\xEC\x95\x88");
    EXPECT_EQ(typedPrefix(text, 2), "\xEC\x95\x88\xEB\x85\x95");
    EXPECT_EQ(nextTypedLength(text, 3), 3u);
    EXPECT_EQ(nextTypedLength(text, 9), 3u);
    EXPECT_EQ(typedPrefix(text, 9), "\xEC\x95\x88\xEB\x85\x95!");
}

TEST(TypedText, ACharacterBeyondTheBasicPlaneComesWhole)
{
    const std::u16string text = utf16("a\xF0\x9F\x98\x80" "b"); // a😀b
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(nextTypedLength(text, 1), 3u);
    EXPECT_EQ(typedPrefix(text, 3), "a\xF0\x9F\x98\x80");
    // Asked for the first half of the pair, it shows the text before it.
    EXPECT_EQ(typedPrefix(text, 2), "a");
    // A lone surrogate in the text is left out, not passed on.
    const std::u16string broken = {u'x', char16_t(0xD83D), u'y', char16_t(0xDE00)};
    EXPECT_EQ(typedPrefix(broken, 4), "xy");
    EXPECT_EQ(nextTypedLength(broken, 1), 2u);
}

} // namespace
