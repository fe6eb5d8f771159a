// Font atlases and their cache over real FreeType fonts: keys and shared
// references, pages that fill and roll over, outline pages, definitions of
// spaces and control characters, glyphs that cannot fit a page, purges.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "TextTestSupport.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/FontFreeType.h"
#include "ember/2d/text/GB2312Codes.h"
#include "ember/2d/text/Label.h"
#include "ember/base/AutoreleasePool.h"

namespace ember {
namespace {

// Asks the shared font atlas cache for atlases of a real font and checks what they hold: letter
// definitions, pages, line heights and reference counts. A successful getFontAtlasTTF hands the
// caller a reference that releaseFontAtlas gives back, and the cache drops an atlas with its last
// reference. Because the cache outlives a single test, an atlas left unreleased would still be
// found by later tests that ask for the same key. Labels reach the same atlases through their own
// font settings. The last test stands apart and checks character code conversion.
class FontAtlasTest : public test::LatinFontTest
{
};

TEST_F(FontAtlasTest, KeysFollowSizeOutlineAndDistanceField)
{
    struct Case
    {
        float size;
        int outline;
        bool distanceField;
        // What the key holds before the font path: "df " for a distance field, the size with two
        // decimals, then the outline width.
        std::string prefix;
    } cases[] = {
        {24.0f, 0, false, "24.00 0 "},
        {12.5f, 2, false, "12.50 2 "},
        {24.0f, 0, true, "df 24.00 0 "},
        // An outline wins over the distance field.
        {24.0f, 2, true, "24.00 2 "},
    };
    for (const Case& c : cases) {
        TTFConfig config(font, c.size, GlyphCollection::DYNAMIC, nullptr, c.distanceField, c.outline);
        EXPECT_EQ(FontAtlasCache::keyForTTF(config), c.prefix + font) << c.prefix;
    }
    // A path longer than any fixed key buffer still makes a whole key.
    TTFConfig longPath(std::string(600, 'a') + ".ttf", 10.0f);
    // The prefix is 8 characters and the path 600 + 4, so a complete key has 612; a cut one would
    // let two long paths share an atlas.
    EXPECT_EQ(FontAtlasCache::keyForTTF(longPath).size(), std::string("10.00 0 ").size() + 604);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(longPath), nullptr);
}

TEST_F(FontAtlasTest, SameKeySharesOneAtlasUntilTheLastRelease)
{
    const TTFConfig config(font, 20.0f);
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(first, nullptr);
    // Counted after the first request, so the new entry is included. The checks compare with this
    // number and do not depend on what else the cache holds.
    const size_t entries = FontAtlasCache::size();
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(config);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // The count goes from 2 to 1, so the entry stays; the second release takes it to 0 and removes
    // the entry. Both calls return true.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasCache::size(), entries);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasCache::size(), entries - 1);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontAtlasTest, KnownCharactersPrepareNothingAndSpacesAdvance)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 20.0f));
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"Ab "));
    // The result tells whether new letters had to be made. Both are known from the call above,
    // whatever their order in the string.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"bA"));

    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    EXPECT_GT(a.width, 0.0f);
    EXPECT_GT(a.xAdvance, 0);
    FontLetterDefinition space;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    // A space has a valid definition without ink: the lookup succeeds and the pen moves on, but
    // there is nothing to draw.
    EXPECT_EQ(space.width, 0.0f);
    EXPECT_GT(space.xAdvance, 0);
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasTest, FullPageRollsOverAndTheLabelGetsASecondBatch)
{
    // Big glyphs fill a 512 x 512 page after a few dozen characters.
    Label* label = Label::createWithTTF("", font, 90.0f);
    ASSERT_NE(label, nullptr);
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c) text += c;
    for (char c = 'a'; c <= 'z'; ++c) text += c;
    for (char c = '0'; c <= '9'; ++c) text += c;
    label->setString(text);
    // Lays the text out now instead of at the next draw, so the pages and batch nodes exist when
    // they are counted below.
    label->updateContent();
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_GE(atlas->getPageCount(), 2);
    // A batch draws from one texture, so the label needs one batch node for each page.
    EXPECT_EQ(static_cast<int>(label->getBatchNodes().size()), atlas->getPageCount());
    FontLetterDefinition last;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'9', last));
    // V counts within the letter's own page, so it stays inside 512 even when earlier pages are
    // full.
    EXPECT_LE(last.V + last.height, 512.0f);
}

TEST_F(FontAtlasTest, OutlinePagesCarryTwoChannelsAndATallerLine)
{
    FontAtlas* plain = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 20.0f));
    FontAtlas* outlined = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 20.0f, GlyphCollection::DYNAMIC, nullptr, false, 2));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), PixelFormat::AI88);
    EXPECT_EQ(plain->getTexture(0)->getPixelFormat(), PixelFormat::A8);
    // The outline of 2 pixels is added above and below the line: 2 x 2 = 4.
    EXPECT_FLOAT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 4.0f);
    outlined->prepareLetterDefinitions(u"O");
    plain->prepareLetterDefinitions(u"O");
    FontLetterDefinition thick, thin;
    ASSERT_TRUE(outlined->getLetterDefinitionForChar(u'O', thick));
    ASSERT_TRUE(plain->getLetterDefinitionForChar(u'O', thin));
    // At least 2 pixels more on the left and on the right. Rounding to whole pixels may add to
    // that, hence no exact comparison.
    EXPECT_GE(thick.width, thin.width + 4.0f);
    FontAtlasCache::releaseFontAtlas(plain);
    FontAtlasCache::releaseFontAtlas(outlined);
}

TEST_F(FontAtlasTest, GlyphLargerThanAPageIsLeftOut)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 700.0f));
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(u"W");
    // The letter keeps an entry even though it has no place on a page. Its zero width marks it as
    // having nothing to draw, and no further page is opened for it.
    const FontLetterDefinition* w = atlas->findLetterDefinition(u'W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->width, 0.0f);
    EXPECT_EQ(atlas->getPageCount(), 1);
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasTest, ScalingKeepsPageCoordinates)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 20.0f));
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(u"H");
    FontLetterDefinition before, after;
    atlas->getLetterDefinitionForChar(u'H', before);
    // Changes the stored definitions in place, so whoever shares this atlas sees the new sizes. U
    // and V must stay, since they address pixels of a texture that is not redrawn.
    atlas->scaleFontLetterDefinition(0.5f);
    atlas->getLetterDefinitionForChar(u'H', after);
    EXPECT_EQ(after.U, before.U);
    EXPECT_EQ(after.V, before.V);
    EXPECT_FLOAT_EQ(after.width, before.width * 0.5f);
    // The advance is a whole number and the fraction is cut off: 15 would become 7, not 8.
    EXPECT_EQ(after.xAdvance, static_cast<int>(before.xAdvance * 0.5f));
    // As the last release, this also takes the halved letters out of the cache, so the next
    // request for size 20 starts from unscaled ones.
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasTest, PurgeRebuildsLabelsFromFreshAtlases)
{
    Label* label = Label::createWithTTF("Hi", font, 20.0f);
    // Four cells of 10 x 20 pixels, starting at '0'. This atlas comes from a texture, not a font
    // file, and the purge must leave it in place.
    Label* other = Label::createWithCharMap(test::solidTexture(40, 20), 10, 20, '0');
    ASSERT_NE(label, nullptr);
    ASSERT_NE(other, nullptr);
    label->updateContent();
    FontAtlas* before = label->getFontAtlas();
    FontAtlas* charMap = other->getFontAtlas();
    // Without this reference the old atlas could be freed and a new one made at the same address,
    // which would defeat the comparison of pointers.
    before->retain(); // to compare with after the purge

    FontAtlasCache::purgeCachedData();

    EXPECT_NE(label->getFontAtlas(), nullptr);
    EXPECT_NE(label->getFontAtlas(), before);
    // The label and the cache have both let go; the reference taken above is the one left.
    EXPECT_EQ(before->getReferenceCount(), 1u);
    EXPECT_EQ(other->getFontAtlas(), charMap);
    // The old layout refers to the old atlas, so the label has to lay its text out again before
    // its batches can be counted.
    EXPECT_TRUE(label->isContentDirty());
    label->updateContent();
    EXPECT_EQ(label->getBatchNodes().size(), 1u);
    // Released directly, as the reference was taken with retain and not from the cache.
    before->release();
}

TEST_F(FontAtlasTest, FontsThatCannotLoadGiveNoAtlas)
{
    const std::string notAFont = writeFile("broken.ttf", "this is not a font");
    const std::string empty = writeFile("empty.ttf", "");
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig(notAFont, 12.0f)), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig(empty, 12.0f)), nullptr);
}

TEST_F(FontAtlasTest, SizesOfZeroAndBelowGiveTheOnePixelFont)
{
    // FreeType makes its one-pixel font of any size below one pixel: the
    // same font as size 1, with letters on a page.
    FontAtlas* smallest = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 1.0f));
    ASSERT_NE(smallest, nullptr);
    ASSERT_TRUE(smallest->prepareLetterDefinitions(u"Ab"));
    FontLetterDefinition expected;
    ASSERT_TRUE(smallest->getLetterDefinitionForChar(u'A', expected));
    EXPECT_GT(expected.width, 0.0f);
    EXPECT_GT(expected.xAdvance, 0);

    for (float size : {0.0f, 0.001f, -0.5f, -12.0f, -1e30f}) {
        SCOPED_TRACE(size);
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, size));
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLineHeight(), smallest->getLineHeight());
        EXPECT_TRUE(atlas->prepareLetterDefinitions(u"Ab"));
        EXPECT_NE(atlas->getTexture(0), nullptr);
        FontLetterDefinition a;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
        EXPECT_EQ(a.width, expected.width);
        EXPECT_EQ(a.height, expected.height);
        EXPECT_EQ(a.xAdvance, expected.xAdvance);
        FontAtlasCache::releaseFontAtlas(atlas);
    }
    FontAtlasCache::releaseFontAtlas(smallest);
}

TEST_F(FontAtlasTest, SizesBeyond4096PixelsOrNotFiniteGiveNoAtlas)
{
    struct Case
    {
        float size;
        bool made;
    };
    // 4096 itself is still allowed. NaN needs its own case because a comparison such as size >
    // 4096 is false for it; minus infinity is refused although large finite negative sizes are
    // accepted.
    const Case cases[] = {
        {4096.0f, true},
        {4097.0f, false},
        {60000.0f, false},
        {1e30f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
        {-std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases) {
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, c.size));
        EXPECT_EQ(atlas != nullptr, c.made) << c.size;
        if (atlas) FontAtlasCache::releaseFontAtlas(atlas);
    }
}

TEST_F(FontAtlasTest, AFontAliveAtAFreeTypeShutdownRendersNothingAfterIt)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 20.0f));
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"A"));
    // Ends the library for the whole process while the atlas still holds a font made with it.
    // Using and releasing that font afterwards must still work.
    FontFreeType::shutdownFreeType();
    EXPECT_FALSE(FontFreeType::isLibraryInitialised());

    // Its face went with the library: new letters get neither ink nor
    // advance, and there is no kerning; the letters made before stay.
    atlas->prepareLetterDefinitions(u"B");
    FontLetterDefinition letter;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'B', letter));
    EXPECT_TRUE(atlas->getFont()->getHorizontalKerningForTextUTF16(u"AV").empty());
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(u'A', letter));
    FontAtlasCache::releaseFontAtlas(atlas);

    // A font made after it starts the library again.
    FontAtlas* fresh = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, 21.0f));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->prepareLetterDefinitions(u"B"));
    EXPECT_TRUE(fresh->getLetterDefinitionForChar(u'B', letter));
    FontAtlasCache::releaseFontAtlas(fresh);
}

// Glyphs taller than the font's line (a combining sign, bracket pieces)
// among ordinary ones, at many sizes, so that some land on a page's last
// row: each is placed wholly inside a page.
TEST_F(FontAtlasTest, EveryGlyphPlacedLiesWithinItsPage)
{
    std::u16string text;
    const std::u16string tall = u"\u0489\u239B\u239C\u239E\u239F\u23A1\u23A2\u23A4\u23A5\u23A7\u23A8\u23AA"
                                u"\u23AB\u23AC\u2320\u2321\u2502\u2503";
    const std::u16string ordinary = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (size_t i = 0; i < ordinary.size(); ++i) {
        text += ordinary[i];
        // Puts a tall glyph after each third ordinary one: U+0489 follows 'C', where i = 2. The 62
        // letters offer 20 such places for 18 tall glyphs, so the size check guards the last two.
        if (i % 3 == 2 && i / 3 < tall.size()) text += tall[i / 3];
    }
    // Each size packs the rows differently, so 51 sizes give many chances for a tall glyph to meet
    // the bottom of a page.
    for (float size = 30.0f; size <= 130.0f; size += 2.0f) {
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(font, size));
        ASSERT_NE(atlas, nullptr);
        atlas->prepareLetterDefinitions(text);
        for (const auto& [letter, d] : atlas->getLetterDefinitions()) {
            if (!d.validDefinition || d.width <= 0.0f) continue;
            char what[48];
            std::snprintf(what, sizeof what, "U+%04X at size %g", static_cast<unsigned>(letter),
                          static_cast<double>(size));
            // A sum of exactly 512 is fine: the glyph then ends in the last column, 511.
            EXPECT_LE(d.U + d.width, 512.0f) << what;
            EXPECT_LE(d.V + d.height, 512.0f) << what;
            EXPECT_LT(d.textureID, atlas->getPageCount()) << what;
        }
        FontAtlasCache::releaseFontAtlas(atlas);
    }
}

TEST(GB2312CodesTest, EachCharacterHasItsOwnCode)
{
    // One converter serves the calls below, so anything a failed character left behind in it would
    // show in the code that follows.
    GB2312Codes codes;
    EXPECT_EQ(codes.code(u'A'), 0x41u);
    EXPECT_EQ(codes.code(u'\u4E2D'), 0xD6D0u); // 中
    // A character GBK lacks gets no code or a stand-in; the next one's code
    // does not move.
    codes.code(u'\xD83D'); // a lone surrogate
    codes.code(u'\uAC00');
    EXPECT_EQ(codes.code(u'\u6587'), 0xCEC4u); // 文
}

} // namespace
} // namespace ember
