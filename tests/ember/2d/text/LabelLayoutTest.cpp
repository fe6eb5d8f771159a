// Label layout against a character map with known metrics: every glyph is
// 10 x 20 points with an advance of 10, so every position is hand-computed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/text/Label.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {
namespace {

class LabelLayoutTest : public test::TextSceneTest
{
protected:
    // Cells of 10 x 20 from the blank (32) to 127.
    Label* gridLabel()
    {
        Label* label = Label::createWithCharMap(test::solidTexture(160, 120), 10, 20, ' ');
        EXPECT_NE(label, nullptr);
        return label;
    }

    static std::string lineIndices(Label* label)
    {
        std::string lines;
        for (const Label::LetterInfo& info : label->getLettersInfo())
            lines += info.valid ? static_cast<char>('0' + info.lineIndex) : '-';
        return lines;
    }
};

TEST_F(LabelLayoutTest, LinesFollowNewlinesWordsAndTheWrapSwitch)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        float width;
        bool wrap;
        std::string lines;
        std::vector<float> lineWidths;
    } cases[] = {
        {"newline", u"A\nB", 0, true, "0-1", {10, 10}},
        // The word rule measures from the second letter: the cut falls
        // before the letter whose right edge passes 25 + 10.
        {"long word cut", u"ABCDEFG", 35, true, "0001111", {30, 40}},
        {"space ends a full line", u"AB CD", 25, true, "00011", {30, 20}},
        {"no width, no wrap", u"ABCDEF", 0, true, "000000", {60}},
        {"wrap off", u"ABCD", 25, false, "0000", {40}},
        {"words move whole", u"AB ABC", 45, true, "000111", {30, 30}},
    };
    for (const Case& c : cases) {
        Label* label = gridLabel();
        label->enableWrap(c.wrap);
        label->setDimensions(c.width, 0);
        std::string utf8(c.text.begin(), c.text.end());
        label->setString(utf8);
        label->updateContent();
        EXPECT_EQ(lineIndices(label), c.lines) << c.what;
        EXPECT_EQ(label->getLinesWidth(), c.lineWidths) << c.what;
    }
}

// Hangul, kana and marks in a bitmap font whose every letter, the space
// too, is 10 points wide with an advance of 10: a line of width 45 holds
// four letters, one of width 35 three. Every CJK character, Hangul
// syllables included, is a word of its own, whatever stands beside it.
TEST_F(LabelLayoutTest, EveryCJKCharacterIsAWordOfItsOwn)
{
    writeFile("page.tga", test::tgaImage(16, 16, 255, 255, 255, 255));
    std::string fnt = "info face=\"grid\" size=20 padding=0,0,0,0\n"
                      "common lineHeight=20 base=16\n"
                      "page id=0 file=\"page.tga\"\n";
    for (char16_t c : std::u16string(u" .ABCDEF가나다라마바あいう。「」"))
        fnt += "char id=" + std::to_string(static_cast<int>(c)) +
               " x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=10\n";
    const std::string fntPath = writeFile("grid.fnt", fnt);

    struct Case
    {
        const char* what;
        const char* text;
        float width;
        std::string lines;
    } cases[] = {
        {"Korean breaks between any two syllables", "가나 다라마", 45, "000011"},
        {"a full stop after Hangul may start a line", "가 나다.", 45, "00001"},
        {"a Latin word moves whole with its full stop", "A BC.", 45, "00111"},
        {"Japanese breaks between letters", "あいうあい", 35, "00011"},
        {"a Japanese full stop may start a line", "あいう。", 35, "0001"},
        {"an opening bracket may end a line", "あい「う」", 35, "00011"},
        {"a CJK letter ends a Latin word", "AB가나", 35, "0001"},
        {"Hangul breaks as the line fills", "가나다라마바", 35, "000111"},
        {"an over-long Latin word", "ABCDEF", 35, "000111"},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithBMFont(fntPath, c.text);
        ASSERT_NE(label, nullptr);
        label->setDimensions(c.width, 0);
        label->updateContent();
        EXPECT_EQ(lineIndices(label), c.lines) << c.what;
    }
}

TEST_F(LabelLayoutTest, PositionsContentSizeAndBackspace)
{
    Label* label = gridLabel();
    label->setString("AB\nC");
    label->updateContent();
    const auto& letters = label->getLettersInfo();
    EXPECT_FLOAT_EQ(letters[1].positionX, 10.0f);
    EXPECT_FLOAT_EQ(letters[3].positionY, -20.0f);
    EXPECT_EQ(label->getContentSize(), Size(20, 40));
    EXPECT_FLOAT_EQ(label->getLetterOffsetY(), 40.0f);

    // A backspace keeps the letter after the next one on the same x.
    label->setString("A\bBC");
    label->updateContent();
    EXPECT_FLOAT_EQ(label->getLettersInfo()[2].positionX, 10.0f);
    EXPECT_FLOAT_EQ(label->getLettersInfo()[3].positionX, 10.0f);
}

TEST_F(LabelLayoutTest, AlignmentOffsets)
{
    struct Case
    {
        TextHAlignment h;
        TextVAlignment v;
        float offsetX;
        float offsetY;
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 60},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 30, 40},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 60, 20},
    };
    for (const Case& c : cases) {
        Label* label = gridLabel();
        label->setDimensions(100, 60);
        label->setAlignment(c.h, c.v);
        label->setString("ABCD");
        label->updateContent();
        ASSERT_EQ(label->getLinesOffsetX().size(), 1u);
        EXPECT_FLOAT_EQ(label->getLinesOffsetX()[0], c.offsetX);
        EXPECT_FLOAT_EQ(label->getLetterOffsetY(), c.offsetY);
    }
}

TEST_F(LabelLayoutTest, ClampHidesLettersOutsideTheBox)
{
    struct Case
    {
        Label::Overflow overflow;
        float height;
        ssize_t quads;
    } cases[] = {
        {Label::Overflow::NONE, 20, 4},
        {Label::Overflow::CLAMP, 20, 3},   // D's centre (35) is beyond 25
        {Label::Overflow::CLAMP, 10, 3},   // cut to the 10-point band, D still out
    };
    for (const Case& c : cases) {
        Label* label = gridLabel();
        label->enableWrap(false);
        label->setOverflow(c.overflow);
        label->setDimensions(25, c.height);
        label->setString("ABCD");
        label->updateContent();
        ASSERT_EQ(label->getBatchNodes().size(), 1u);
        EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), c.quads)
            << static_cast<int>(c.overflow) << " " << c.height;
    }
}

TEST_F(LabelLayoutTest, ResizeHeightAndShrinkRules)
{
    Label* label = gridLabel();
    label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    label->setDimensions(25, 80);
    EXPECT_EQ(label->getDimensions(), Size(25, 0));
    label->setString("ABCDEF");
    label->updateContent();
    EXPECT_EQ(lineIndices(label), "001122");
    EXPECT_EQ(label->getContentSize(), Size(25, 60));

    // A character map cannot shrink.
    Label* digits = gridLabel();
    digits->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(digits->getOverflow(), Label::Overflow::NONE);
}

TEST_F(LabelLayoutTest, UnknownCharactersArePlaceholdersWithoutQuads)
{
    Label* label = gridLabel();
    label->setString("A\xc3\xa9" "B"); // é is not in the map
    label->updateContent();
    EXPECT_EQ(lineIndices(label), "0-0");
    EXPECT_FLOAT_EQ(label->getLettersInfo()[2].positionX, 10.0f);
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 2);
}

} // namespace
} // namespace ember
