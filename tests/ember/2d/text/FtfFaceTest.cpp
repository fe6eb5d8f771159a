// The "ftf" glyph loader on fonts built byte by byte: header checks, point
// lists worked out by hand, references with transforms and edits, snapping,
// and malformed programs refused.
#include <gtest/gtest.h>

#include "FtfTestFont.h"
#include "TextTestSupport.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/ftf/FtfFace.h"

namespace ember {
namespace {

using test::be;
using test::outlinePart;
using test::reference;

// Glyph 1: a triangle of one part without anchors.
const std::string kTriangle = outlinePart(false, 0, {{0, 0}, {512, 0}, {0, -512}}, "\x01\x01\x81");
// Glyph 4: one anchor at (100, 0) and two outline points hung on it.
const std::string kAnchored = outlinePart(false, 1, {{100, 0}, {1, 0}, {0, 1}}, std::string("\x00\x01\x81", 3),
                                          std::string("\x00\x00", 2));

test::FtfFontBuilder sampleFont()
{
    test::FtfFontBuilder font;
    font.glyphs = {
        "",                                              // 0: empty
        kTriangle,                                       // 1
        reference(false, 1),                             // 2: identity
        reference(false, 1, 0x10, be(10, 2)),            // 3: dx 10
        kAnchored,                                       // 4
        reference(false, 4, 0x40, be(0, 2)),             // 5: weight 0
        reference(false, 1, 0x80, "\x05\x40" + be(128, 2)), // 6: modifier for part 5 of 1
        reference(false, 7),                             // 7: itself
        reference(false, 99),                            // 8: no such glyph
        std::string("\x80\x00\x00\x05\x00\x01", 6),      // 9: cut short
        outlinePart(false, 1, {{0, 0}, {1, 1}}, std::string("\x00\x81", 2), "\x03"), // 10: anchor 3 of 1
    };
    return font;
}

std::unique_ptr<ftf::FtfFace> open(const std::string& bytes, ftf::Error* error)
{
    return ftf::FtfFace::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, error);
}

ftf::Metrics sixteenPixels()
{
    ftf::Metrics metrics;
    metrics.pixelsX = metrics.pixelsY = 16;
    metrics.advanceWidth = 1024;
    return metrics;
}

TEST(FtfFaceTest, HeaderChecks)
{
    struct Case
    {
        const char* what;
        std::uint16_t grid;
        std::uint8_t shift;
        std::uint32_t version;
        std::uint16_t format;
        ftf::Error error;
    } cases[] = {
        {"grid 1024, shift 10", 1024, 10, 0x10000, 0x4654, ftf::Error::None},
        {"grid not a power of two", 1000, 10, 0x10000, 0x4654, ftf::Error::InvalidPpem},
        {"grid and shift disagree", 1024, 9, 0x10000, 0x4654, ftf::Error::InvalidPpem},
        {"unknown version", 1024, 10, 0x20000, 0x4654, ftf::Error::InvalidVersion},
        {"ordinary glyphs", 1024, 10, 0x10000, 0, ftf::Error::NotFtf},
    };
    for (const Case& c : cases) {
        test::FtfFontBuilder font = sampleFont();
        font.grid = c.grid;
        font.shift = c.shift;
        font.version = c.version;
        font.glyphFormat = c.format;
        ftf::Error error = ftf::Error::None;
        const auto face = open(font.build(), &error);
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(face != nullptr, c.error == ftf::Error::None) << c.what;
    }
}

TEST(FtfFaceTest, PointListsWorkedOutByHand)
{
    ftf::Error error;
    const std::string bytes = sampleFont().build();
    const auto face = open(bytes, &error);
    ASSERT_NE(face, nullptr);
    struct Case
    {
        unsigned glyph;
        std::vector<std::int32_t> x, y;
        std::vector<std::uint8_t> tags;
        std::vector<int> contours;
    } cases[] = {
        {0, {}, {}, {}, {}},
        // 16 pixels per 1024 units: (512, 0) is 8 pixels = 512 in 26.6; y flips.
        {1, {0, 512, 0}, {0, 0, 512}, {1, 1, 1}, {2}},
        {2, {0, 512, 0}, {0, 0, 512}, {1, 1, 1}, {2}},
        {3, {10, 522, 10}, {0, 0, 512}, {1, 1, 1}, {2}},
        // Anchor at 100; the points are weight x 16 x offset / 1024 from it.
        {4, {101, 100}, {0, -1}, {1, 1}, {1}},
        {5, {}, {}, {}, {}},
        {6, {0, 512, 0}, {0, 0, 512}, {1, 1, 1}, {2}},
    };
    for (const Case& c : cases) {
        ftf::Outline outline;
        ASSERT_EQ(face->loadGlyph(c.glyph, sixteenPixels(), outline), ftf::Error::None) << c.glyph;
        EXPECT_EQ(outline.x, c.x) << c.glyph;
        EXPECT_EQ(outline.y, c.y) << c.glyph;
        EXPECT_EQ(outline.tags, c.tags) << c.glyph;
        EXPECT_EQ(outline.contourEnds, c.contours) << c.glyph;
        EXPECT_EQ(outline.advanceX, 1024) << c.glyph;
    }
}

TEST(FtfFaceTest, ModifiersEditTheReferencedParts)
{
    test::FtfFontBuilder font = sampleFont();
    // Glyph 11: glyph 1 with part 0 reversed, x scaled by 2 (kind 2), its
    // point 1 moved by (4, 0) and a point inserted after point 2.
    font.glyphs.push_back(reference(false, 1, 0x80,
                                    std::string("\x00", 1) + "\x52" + be(128, 2) + "\x91" + be(4, 2) + "\xD2" +
                                        be(8, 2) + be(0, 2)));
    ftf::Error error;
    const std::string bytes = font.build();
    const auto face = open(bytes, &error);
    ASSERT_NE(face, nullptr);
    ftf::Outline outline;
    ASSERT_EQ(face->loadGlyph(11, sixteenPixels(), outline), ftf::Error::None);
    // Points after the edits: (0,0), (516,0), (0,-512), (8,0); x doubled,
    // emitted in reverse, so the old end of contour now closes the second
    // point and the last point closes the part.
    EXPECT_EQ(outline.x, (std::vector<std::int32_t>{16, 0, 1032, 0}));
    EXPECT_EQ(outline.y, (std::vector<std::int32_t>{0, 512, 0, 0}));
    EXPECT_EQ(outline.contourEnds, (std::vector<int>{1, 3}));
}

TEST(FtfFaceTest, SnappingByPixelSize)
{
    test::FtfFontBuilder font = sampleFont();
    font.snapModes = "\x80"; // every point of an anchored part to a pixel centre in x
    ftf::Error error;
    const std::string bytes = font.build();
    const auto face = open(bytes, &error);
    ASSERT_NE(face, nullptr);
    ftf::Outline outline;
    ASSERT_EQ(face->loadGlyph(4, sixteenPixels(), outline), ftf::Error::None);
    // The anchor (100) snaps to 96 and each offset (1, 0) to 32 before they
    // are added.
    EXPECT_EQ(outline.x, (std::vector<std::int32_t>{128, 128}));
    // Parts without anchors are not snapped.
    ASSERT_EQ(face->loadGlyph(1, sixteenPixels(), outline), ftf::Error::None);
    EXPECT_EQ(outline.x, (std::vector<std::int32_t>{0, 512, 0}));

    std::uint8_t x = 0, y = 0;
    font.snapModes = std::string("\x01\x02", 2);
    font.exceptions = "\x4A"; // bit 6, threshold 10
    font.exceptionFirst = 4;
    const std::string moreBytes = font.build();
    const auto withExceptions = open(moreBytes, &error);
    withExceptions->snapModes(4, 9, 9, x, y);
    EXPECT_EQ(x, 0x28);
    EXPECT_EQ(y, 0);
    withExceptions->snapModes(4, 30, 30, x, y);
    EXPECT_EQ(x, 2); // above the table's last size: its last byte
    withExceptions->snapModes(1, 1, 1, x, y);
    EXPECT_EQ(x, 1); // below the first size: the first byte
}

TEST(FtfFaceTest, MalformedProgramsAreRefused)
{
    test::FtfFontBuilder font = sampleFont();
    // 12..51: a chain of references 40 deep; 52..81: each glyph refers to
    // the next twice, 2^30 decodes if nothing stopped it.
    const int chainStart = static_cast<int>(font.glyphs.size());
    for (int g = chainStart; g < chainStart + 40; ++g) font.glyphs.push_back(reference(false, g + 1));
    font.glyphs.push_back(kTriangle);
    const int fanStart = static_cast<int>(font.glyphs.size());
    for (int g = fanStart; g < fanStart + 30; ++g)
        font.glyphs.push_back(reference(true, g + 1) + reference(false, g + 1));
    font.glyphs.push_back("");
    ftf::Error error;
    const std::string bytes = font.build();
    const auto face = open(bytes, &error);
    ASSERT_NE(face, nullptr);
    struct Case
    {
        unsigned glyph;
        ftf::Error error;
    } cases[] = {
        {7, ftf::Error::ReferenceCycle},
        {8, ftf::Error::InvalidGlyphIndex},
        {9, ftf::Error::InvalidComposite},
        {10, ftf::Error::InvalidOutline},
        {static_cast<unsigned>(chainStart), ftf::Error::ReferencesTooDeep},
        {static_cast<unsigned>(fanStart), ftf::Error::TooComplex},
        {5000, ftf::Error::InvalidGlyphIndex},
    };
    for (const Case& c : cases) {
        ftf::Outline outline;
        EXPECT_EQ(face->loadGlyph(c.glyph, sixteenPixels(), outline), c.error) << c.glyph;
        EXPECT_TRUE(outline.x.empty()) << c.glyph;
    }
    // A chain within the limit decodes.
    ftf::Outline outline;
    EXPECT_EQ(face->loadGlyph(static_cast<unsigned>(chainStart + 20), sixteenPixels(), outline), ftf::Error::None);
    EXPECT_EQ(outline.x.size(), 3u);

    // Tables pointing outside the file.
    for (size_t cut : {size_t(0), size_t(11), size_t(40), bytes.size() / 2})
        EXPECT_EQ(open(bytes.substr(0, cut), &error), nullptr) << cut;
}

class FtfFontTest : public test::TextSceneTest
{
};

TEST_F(FtfFontTest, FreeTypeFontsDrawFtfGlyphs)
{
    test::FtfFontBuilder font = sampleFont();
    font.characters = {{'A', 1}, {'B', 4}, {'C', 7}};
    const std::string path = writeFile("ftf.ttf", font.build());
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(path, 32.0f));
    ASSERT_NE(atlas, nullptr) << "FreeType refused the font";
    atlas->prepareLetterDefinitions(u"AC");
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    // A triangle of 16 x 16 pixels at 32 pixels per em, plus the edge.
    EXPECT_FLOAT_EQ(a.width, 18.0f);
    EXPECT_FLOAT_EQ(a.height, 18.0f);
    EXPECT_EQ(a.xAdvance, 32);
    // The self-referencing glyph is refused: no ink, no advance.
    FontLetterDefinition c;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'C', c));
    FontAtlasCache::releaseFontAtlas(atlas);
}

} // namespace
} // namespace ember
