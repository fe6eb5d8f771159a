// Bitmap-font descriptions in their text and binary forms, and the atlas a
// bitmap font makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TextTestSupport.h"
#include "ember/2d/text/BMFontConfiguration.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/FontFNT.h"
#include "ember/2d/text/Label.h"

namespace ember {
namespace {

// Little-endian pieces of a binary description.
std::string le(std::uint32_t value, int bytes)
{
    std::string out;
    // Lowest byte first: 40000 is 0x9C40, so two bytes give 0x40, 0x9C. Bits above the requested
    // width are dropped.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}
std::string block(int type, const std::string& content)
{
    // One type byte, then the content's length in four bytes. The length leaves out these five
    // header bytes.
    return std::string(1, static_cast<char>(type)) + le(static_cast<std::uint32_t>(content.size()), 4) + content;
}
std::string charRecord(std::uint32_t id, int x, int y, int w, int h, int xOffset, int yOffset, int xAdvance)
{
    // A record is 20 bytes: the code in four, then eight fields of two. The offsets and the
    // advance may be negative, so they are cast to 16 bits first: -1 is stored as 0xFFFF and the
    // reader has to restore the sign.
    return le(id, 4) + le(x, 2) + le(y, 2) + le(w, 2) + le(h, 2) + le(static_cast<std::uint16_t>(xOffset), 2) +
           le(static_cast<std::uint16_t>(yOffset), 2) + le(static_cast<std::uint16_t>(xAdvance), 2) + le(0, 2);
}
std::string binaryFont(const std::string& kerning)
{
    // The size fills the first two bytes and the four padding values start at byte 7. The zero
    // runs are built by count, because a zero inside a plain literal would end the string.
    std::string info = le(40000, 2) + std::string(5, '\0') + "\x01\x02\x03\x04" + std::string(3, '\0');
    // The page name carries its closing zero byte. The kerning block comes last and may be empty.
    // Code 70000 is there because it does not fit in 16 bits.
    return "BMF\x03" + block(1, info) + block(2, le(18, 2) + std::string(13, '\0')) +
           block(3, std::string("page.tga") + '\0') +
           block(4, charRecord(65, 0, 0, 10, 12, -1, 2, 9) + charRecord(70000, 10, 0, 4, 4, 0, 0, 5)) + kerning;
}

class BitmapFontTest : public test::TextSceneTest
{
};

TEST_F(BitmapFontTest, TextFormLines)
{
    // The lines test tolerance: the count says 95 but three characters follow, one of them after
    // the kerning line, and the last line has no line break.
    const std::string fnt = writeFile("text.fnt",
                                      "info face=\"x\" size=-20 bold=0 padding=1,2,3,4\n"
                                      "common lineHeight=24 base=20\n"
                                      "page id=0 file=\"first.png\"\n"
                                      "page id=1 file=\"sub/last.png\"\n"
                                      "chars count=95\n"
                                      "char id=65 x=0 y=0 width=10 height=12 xoffset=-1 yoffset=2 xadvance=9\n"
                                      "char id=70000 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                                      "kerning first=65 second=66 amount=-3\n"
                                      "char id=66 x=10 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=8");
    BMFontConfiguration* config = BMFontConfiguration::create(fnt);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->fontSize, -20);
    EXPECT_EQ(config->commonHeight, 24);
    // The four padding values run from top to left, so the first is top and the fourth is left.
    EXPECT_EQ(config->padding.top, 1);
    EXPECT_EQ(config->padding.left, 4);
    // Of two page lines the last one counts, and its name is resolved against the description's
    // own folder.
    EXPECT_EQ(config->atlasName, (scratch / "sub/last.png").string());
    // The description keeps 70000; dropping codes beyond 16 bits is left to the atlas.
    EXPECT_EQ(config->characterSet, (std::set<unsigned>{65, 66, 70000}));
    const BMFontDef& a = config->fontDefDictionary.at(65);
    EXPECT_EQ(a.rect, Rect(0, 0, 10, 12));
    EXPECT_EQ(a.xOffset, -1);
    EXPECT_EQ(a.yOffset, 2);
    EXPECT_EQ(a.xAdvance, 9);
    EXPECT_EQ(config->kerningDictionary.at(BMFontConfiguration::kerningKey(65, 66)), -3);
}

TEST_F(BitmapFontTest, BinaryFormBlocks)
{
    // Three pairs of ten bytes: two codes and a signed 16-bit amount. (65, 66) and (66, 65) are
    // separate entries, so the key has to respect the order.
    const std::string kerning = block(5, le(65, 4) + le(66, 4) + le(static_cast<std::uint16_t>(-2), 2) + le(66, 4) +
                                             le(65, 4) + le(1, 2) + le(65, 4) + le(65, 4) + le(4, 2));
    // No file is written under this path here. It serves to find the folder of the page image.
    BMFontConfiguration* config = BMFontConfiguration::createWithData(binaryFont(kerning), (scratch / "b.fnt").string());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->fontSize, 40000); // unsigned 16 bits
    EXPECT_EQ(config->commonHeight, 18);
    EXPECT_EQ(config->padding.top, 1);
    EXPECT_EQ(config->padding.left, 4);
    EXPECT_EQ(config->atlasName, (scratch / "page.tga").string());
    EXPECT_EQ(config->kerningDictionary.size(), 3u);
    EXPECT_EQ(config->kerningDictionary.at(BMFontConfiguration::kerningKey(65, 66)), -2);
    EXPECT_EQ(config->fontDefDictionary.at(65).xOffset, -1);
    // The four signature bytes alone make a valid description without characters, not a refusal.
    EXPECT_EQ(BMFontConfiguration::createWithData("BMF\x03", "x.fnt")->characterSet.size(), 0u);
}

TEST_F(BitmapFontTest, MalformedDescriptionsAreRefused)
{
    const std::string whole = binaryFont("");
    // The first row cuts into the character block, which claims 40 bytes and has 33 left. The
    // second adds a type byte and one of four length bytes to a complete file. The huge size would
    // be -16 as a signed number and could slip past a signed comparison. The zero-byte row passes
    // its length of 10, since otherwise the string would end at once and repeat the empty row.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"block claims more than the file holds", whole.substr(0, whole.size() - 7)},
        {"block header cut", whole + "\x04\x01"},
        {"huge block size", std::string("BMF\x03") + "\x04" + le(0xFFFFFFF0u, 4) + "xx"},
        {"leading zero byte", std::string("\0info face", 10)},
        {"empty", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BMFontConfiguration::createWithData(c.bytes, "bad.fnt"), nullptr) << c.what;
}

TEST_F(BitmapFontTest, AtlasSkipsCodesBeyondSixteenBitsAndKerns)
{
    writeFile("page.tga", test::tgaImage(32, 32, 255, 255, 255, 255));
    const std::string kerning = block(5, le(65, 4) + le(65, 4) + le(static_cast<std::uint16_t>(-2), 2));
    const std::string fnt = writeFile("b.fnt", binaryFont(kerning));
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(fnt);
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 18.0f);
    // Of the two characters 'A' remains. Cut down to 16 bits, 70000 would have turned up as 4464,
    // a letter nobody defined.
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 1u);
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    EXPECT_EQ(a.xAdvance, 9);
    // One entry per letter, holding the kerning with the letter before it: -2 for the pair AA, 0
    // for AB, which has no entry, and 0 for the first letter.
    EXPECT_EQ(atlas->getFont()->getHorizontalKerningForTextUTF16(u"AAB"), (std::vector<int>{0, -2, 0}));
    // Gives back the reference that fetching the atlas took.
    FontAtlasCache::releaseFontAtlas(atlas);

    // A missing page image makes no font.
    const std::string noPage = writeFile("nopage.fnt", "common lineHeight=10\npage id=0 file=\"none.png\"\n"
                                                       "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n");
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(noPage), nullptr);
    Label* label = Label::createWithBMFont(noPage, "A");
    EXPECT_EQ(label, nullptr);
}

TEST_F(BitmapFontTest, ADescriptionWithoutASizeLaysOutUnscaled)
{
    writeFile("page.tga", test::tgaImage(32, 32, 255, 255, 255, 255));
    // The info line has no size, so the layout has no original size to scale by and must use the
    // numbers as they are.
    const std::string fnt = writeFile("nosize.fnt", "info face=\"x\"\ncommon lineHeight=10\npage id=0 file=\"page.tga\"\n"
                                                    "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n");
    Label* label = Label::createWithBMFont(fnt, "AA");
    ASSERT_NE(label, nullptr);
    label->updateContent();
    // Two advances of 5 give a width of 10; the height is one line of 10.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 10.0f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 10.0f);
    ASSERT_EQ(label->getLettersInfo().size(), 2u);
    // The second letter starts at the first one's advance, 5, and not at its image width, 4.
    EXPECT_FLOAT_EQ(label->getLettersInfo()[1].positionX, 5.0f);
}

} // namespace
} // namespace ember
