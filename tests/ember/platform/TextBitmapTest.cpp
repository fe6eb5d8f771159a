/*
 * Checks the bitmaps that Device::getTextureDataForText draws from a string, a FontDefinition and
 * an alignment, and the lookup from font names to font files. Tests draw through render(), which
 * gathers the bytes and the size outputs in a Bitmap, then judge the result by its pixels or by
 * inkOf(), the bounding box of everything not fully transparent. Many expectations compare two
 * renderings with each other, so they don't depend on exact glyph shapes. The fixture fails a test
 * early when DejaVu Sans is not where it is expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TempDir.h"
#include "ember/platform/Device.h"
#include "ember/platform/FontDefinition.h"
#include "ember/platform/linux/SystemFontLinux.h"

namespace ember {
namespace {

// The lookup has to return these paths exactly, so a system that keeps the fonts in another folder
// fails in SetUp.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The low hex digit is the horizontal place (1 left, 2 right, 3 centre) and the high digit the
// vertical one (1 top, 2 bottom, 3 centre). So 0x31 is halfway down at the left edge.
constexpr int kTopLeft = 0x11;
constexpr int kTopRight = 0x12;
constexpr int kTopCentre = 0x13;
constexpr int kBottomLeft = 0x21;
constexpr int kCentreLeft = 0x31;
constexpr int kCentre = 0x33;

struct Bitmap
{
    Data data;
    // No drawing can have this size, so a failed call that leaves its outputs alone is visible.
    // The loops in inkOf() then run zero times and count no ink.
    int width = -7;
    int height = -7;
    bool premultiplied = false;

    // Rows follow each other without padding, top row first, four bytes a pixel with alpha last.
    // At a width of 100, pixel (3, 2) starts at byte (2 * 100 + 3) * 4 = 812. Nothing checks the
    // range, so x and y must lie inside the bitmap.
    const unsigned char* pixel(int x, int y) const { return data.getBytes() + (y * width + x) * 4; }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }
};

struct Ink
{
    // Without ink, inkOf() leaves right and bottom at -1 and left and top at the bitmap's size, so
    // the edges mean something only when pixels is above 0.
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive
    int pixels = 0;
    int width() const { return right - left + 1; }
    // Twice the centre, which stays a whole number: ink from column 3 to 8 gives 11 instead of
    // 5.5.
    int centreX2() const { return left + right; }
};

FontDefinition definition(int size = 20)
{
    FontDefinition def;
    def._fontName = "DejaVu Sans";
    def._fontSize = size;
    return def;
}

Bitmap render(const char* text, const FontDefinition& def, int alignment = kTopLeft)
{
    Bitmap bitmap;
    bitmap.data = Device::getTextureDataForText(text, def, alignment, bitmap.width, bitmap.height, bitmap.premultiplied);
    return bitmap;
}

// Any alpha above 0 counts, so the faint pixels of a smoothed edge widen the box too. The edges
// start outside the bitmap on the wrong side, so the first inked pixel sets all four.
Ink inkOf(const Bitmap& bitmap)
{
    Ink ink;
    ink.left = bitmap.width;
    ink.top = bitmap.height;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.alpha(x, y) > 0)
            {
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

class TextBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing font gives
        // this one message and not a row of puzzling size mismatches.
        ASSERT_EQ(system_font::findFontFile("DejaVu Sans"), kDejaVuSans) << "fonts-dejavu-core is needed";
    }
};

TEST_F(TextBitmapTest, FontNamesFindTheirFiles)
{
    struct Case
    {
        std::string name;
        std::string file;
    };
    const Case cases[] = {
        {"DejaVu Sans", kDejaVuSans},
        {"dejavu sans", kDejaVuSans},
        {"fonts/DejaVuSans.ttf", kDejaVuSans},          // folder and extension dropped
        {"DejaVuSans-Bold", kDejaVuSansBold},           // a font file's name
        {"DejaVu Sans Bold", kDejaVuSansBold},          // a full name
        {kDejaVuSansBold, kDejaVuSansBold},             // an existing file as it is
        {"fonts/No Such Font 4711.otf", system_font::defaultFontFile()},
        {"", system_font::defaultFontFile()},
    };
    // Two rows above expect the default file. Were it empty, a lookup that finds nothing would
    // pass them.
    ASSERT_FALSE(system_font::defaultFontFile().empty());
    for (const Case& c : cases) EXPECT_EQ(system_font::findFontFile(c.name), c.file) << c.name;
}

TEST_F(TextBitmapTest, ZeroBoxGivesTheTextsOwnSizeInPremultipliedColour)
{
    FontDefinition def = definition();
    // Premultiplied channels are scaled by alpha, so a fully covered pixel becomes about (128, 64,
    // 0, 128). Hence the checks below: red and green never exceed alpha, and blue stays 0.
    def._fontFillColor = Color3B(255, 128, 0);
    def._fontAlpha = 128;
    const Bitmap bitmap = render("Hello", def);
    ASSERT_FALSE(bitmap.data.isNull());
    EXPECT_TRUE(bitmap.premultiplied);
    EXPECT_EQ(bitmap.data.getSize(), static_cast<std::int64_t>(bitmap.width) * bitmap.height * 4);
    // One line of a 20 pixel font; five letters of about half an em each.
    EXPECT_GE(bitmap.height, 20);
    EXPECT_LE(bitmap.height, 26);
    EXPECT_GE(bitmap.width, 45);
    EXPECT_LE(bitmap.width, 65);

    const Ink ink = inkOf(bitmap);
    EXPECT_GT(ink.pixels, 100);
    // The ink has to come close to both sides, which shows that the bitmap is cut to the text: at
    // most three empty columns on the left and two on the right.
    EXPECT_LE(ink.left, 3);
    EXPECT_GE(ink.right, bitmap.width - 3);
    int maxAlpha = 0;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
        {
            const unsigned char* p = bitmap.pixel(x, y);
            EXPECT_LE(p[0], p[3]);
            EXPECT_LE(p[1], p[3]);
            EXPECT_EQ(p[2], 0);
            maxAlpha = std::max(maxAlpha, static_cast<int>(p[3]));
        }
    // Some pixel lies wholly inside a letter, so the peak is the font's alpha itself, neither 255
    // nor a value rounded down.
    EXPECT_EQ(maxAlpha, 128);
}

TEST_F(TextBitmapTest, AlignmentPlacesTheTextInTheBox)
{
    const FontDefinition loose = definition();
    const Bitmap text = render("Ag", loose);
    ASSERT_FALSE(text.data.isNull());
    // The free space in a 100 by 40 box gives the expected offsets. A text of 27 by 23 leaves 73
    // and 17, so the centre starts at (36, 8), halves rounded down. Without free space all
    // alignments would look alike and the test would prove nothing.
    const int room = 100 - text.width;
    const int headroom = 40 - text.height;
    ASSERT_GT(room, 0);
    ASSERT_GT(headroom, 0);

    struct Case
    {
        int alignment;
        int dx, dy;
    };
    const Case cases[] = {
        {kTopLeft, 0, 0},         {kTopRight, room, 0},           {kTopCentre, room / 2, 0},
        {kBottomLeft, 0, headroom}, {kCentreLeft, 0, headroom / 2}, {kCentre, room / 2, headroom / 2},
    };
    FontDefinition boxed = definition();
    boxed._dimensions = Size(100, 40);
    for (const Case& c : cases)
    {
        const Bitmap bitmap = render("Ag", boxed, c.alignment);
        ASSERT_EQ(bitmap.width, 100);
        ASSERT_EQ(bitmap.height, 40);
        // The same picture, moved by the alignment offset; nothing elsewhere.
        int mismatches = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
            {
                // Go back from the box to the pixel of the unboxed text that should have landed
                // here. Outside that text the box must be fully transparent.
                const int sx = x - c.dx, sy = y - c.dy;
                const bool inside = sx >= 0 && sy >= 0 && sx < text.width && sy < text.height;
                const int expected = inside ? text.alpha(sx, sy) : 0;
                if (bitmap.alpha(x, y) != expected) ++mismatches;
            }
        // One failure for each alignment instead of up to 4000, named by its code in hex, such as
        // 33 for the centre.
        EXPECT_EQ(mismatches, 0) << std::hex << c.alignment;
    }
}

TEST_F(TextBitmapTest, LinesAlignWithinTheText)
{
    FontDefinition def = definition();
    // The first line has to be the wider one, since it sets the text width and so gives the single
    // W room to move.
    const Bitmap left = render("iiiiiiii\nW", def, kTopLeft);
    const Bitmap right = render("iiiiiiii\nW", def, kTopRight);
    const Bitmap centre = render("iiiiiiii\nW", def, kTopCentre);
    ASSERT_EQ(left.width, right.width);
    // Ink of the short second line only.
    auto secondLine = [](const Bitmap& b) {
        // Cuts off the upper half of the rows, counting on both lines being equally high. A 100 by
        // 46 bitmap skips 23 rows, 9200 bytes, and copies the other 23.
        Bitmap copy;
        copy.width = b.width;
        copy.height = b.height / 2;
        copy.data.copy(b.data.getBytes() + static_cast<std::int64_t>(b.width) * 4 * copy.height,
                       static_cast<std::int64_t>(b.width) * 4 * copy.height);
        return inkOf(copy);
    };
    EXPECT_LT(secondLine(left).centreX2(), secondLine(centre).centreX2());
    EXPECT_LT(secondLine(centre).centreX2(), secondLine(right).centreX2());
    // centreX2() is a doubled centre, so it compares with the whole width, not half of it. The
    // tolerance of 3 is one and a half pixels.
    EXPECT_NEAR(secondLine(centre).centreX2(), left.width, 3);
}

TEST_F(TextBitmapTest, StrokeWidensTheInk)
{
    FontDefinition def = definition(30);
    // A fixed box with centred text keeps the letters in place, so the ink edges with and without
    // a stroke can be subtracted directly.
    def._dimensions = Size(120, 60);
    const Ink plain = inkOf(render("Hi", def, kCentre));

    def._stroke._strokeEnabled = true;
    def._stroke._strokeSize = 4.0f;
    def._stroke._strokeColor = Color3B(0, 0, 255);
    const Bitmap stroked = render("Hi", def, kCentre);
    const Ink ink = inkOf(stroked);
    EXPECT_GT(ink.pixels, plain.pixels);
    // Half the stroke width lies outside the glyph edges.
    EXPECT_NEAR(plain.left - ink.left, 2, 1);
    EXPECT_NEAR(ink.right - plain.right, 2, 1);
    EXPECT_NEAR(plain.top - ink.top, 2, 1);

    // The outline keeps its own colour; the fill covers its inner half.
    int strokeOnly = 0;
    for (int y = 0; y < stroked.height; ++y)
        for (int x = 0; x < stroked.width; ++x)
        {
            const unsigned char* p = stroked.pixel(x, y);
            // Opaque, full blue and no red: outline that the fill has not covered. Such pixels
            // would be missing if the fill were drawn over the whole stroke.
            if (p[3] == 255 && p[2] == 255 && p[0] == 0) ++strokeOnly;
        }
    EXPECT_GT(strokeOnly, 20);

    // A zero-sized stroke draws nothing extra.
    def._stroke._strokeSize = 0.0f;
    EXPECT_EQ(inkOf(render("Hi", def, kCentre)).pixels, plain.pixels);
}

TEST_F(TextBitmapTest, WrappingAtTheBoxWidthAddsLines)
{
    const char* text = "one two three four five six";
    FontDefinition def = definition();
    // Without a box the text stays on one line, and the height of that line is the unit for
    // counting lines below.
    const Bitmap single = render(text, def);

    // A height of 0 leaves the height open, so the bitmap grows with the number of lines while the
    // width stays fixed.
    def._dimensions = Size(100, 0);
    const Bitmap wrapped = render(text, def);
    EXPECT_EQ(wrapped.width, 100);
    EXPECT_GE(wrapped.height, 3 * single.height);
    // Lines are equally high, so nothing may be left over: at 23 pixels a line, four lines give
    // 92.
    EXPECT_EQ(wrapped.height % single.height, 0);
    EXPECT_LT(inkOf(wrapped).right, 100);

    // A word wider than the box breaks inside.
    const Bitmap longWord = render("WWWWWWWWWWWWWW", def);
    EXPECT_GE(longWord.height, 2 * single.height);

    // Clamped text without wrapping runs on in one line; with wrapping it breaks.
    def._overflow = 1;
    def._enableWrap = false;
    EXPECT_EQ(render(text, def).height, single.height);
    def._enableWrap = true;
    EXPECT_EQ(render(text, def).height, wrapped.height);

    // Line breaks in the text always count.
    EXPECT_EQ(render("a\nb\n\nc", definition()).height, 4 * single.height);
}

TEST_F(TextBitmapTest, ShrinkSizesTheFontDownToFit)
{
    const char* text = "Hello world";
    FontDefinition def = definition(40);
    def._dimensions = Size(80, 30);
    const Ink overflowing = inkOf(render(text, def));
    EXPECT_EQ(overflowing.bottom, 29); // two lines spill over the bottom edge

    def._overflow = 2;
    // With wrapping off the text can't escape onto a second line, so only a smaller font makes it
    // fit.
    def._enableWrap = false;
    const Bitmap shrunk = render(text, def);
    ASSERT_EQ(shrunk.width, 80);
    ASSERT_EQ(shrunk.height, 30);
    const Ink ink = inkOf(shrunk);
    // The last column is 79 and the last row 29. Ink that stops before both was not cut off at the
    // edge.
    EXPECT_LT(ink.right, 79);
    EXPECT_LT(ink.bottom, 29);
    EXPECT_GT(ink.width(), 65); // no smaller than it needs to be

    // A box that already holds the text keeps the font's own size.
    FontDefinition roomy = definition(20);
    roomy._dimensions = Size(200, 40);
    const Bitmap normal = render(text, roomy);
    roomy._overflow = 2;
    // Equal bytes, not just equal sizes, show that shrinking leaves a fitting text at its own font
    // size.
    const Bitmap kept = render(text, roomy);
    ASSERT_EQ(normal.data.getSize(), kept.data.getSize());
    EXPECT_TRUE(std::equal(normal.data.getBytes(), normal.data.getBytes() + normal.data.getSize(),
                           kept.data.getBytes()));
}

TEST_F(TextBitmapTest, BadRequestsGiveNothingAndLeaveTheOutputsAlone)
{
    struct Case
    {
        const char* what;
        const char* text;
        int fontSize;
        Size box;
    };
    // Each row is wrong in one way. The 16000 by 16000 box has sides that are not absurd by
    // themselves, but at four bytes a pixel it would take 1,024,000,000 bytes.
    const Case cases[] = {
        {"null text", nullptr, 20, Size()},
        {"empty text", "", 20, Size()},
        {"only a line break", "\n", 20, Size()},
        {"malformed UTF-8", "bad \xFF\xFE text", 20, Size()},
        {"zero font size", "text", 0, Size()},
        {"negative font size", "text", -5, Size()},
        {"absurd font size", "text", 1 << 20, Size()},
        {"absurd box", "text", 20, Size(1e9f, 10)},
        {"box too large to allocate", "text", 20, Size(16000, 16000)},
        {"shrinks to nothing", "text", 20, Size(1, 1)},
    };
    FontDefinition def = definition();
    for (const Case& c : cases)
    {
        def._fontSize = c.fontSize;
        def._dimensions = c.box;
        // Only the 1 by 1 box asks for shrinking. def is shared by all rows, so the three fields
        // they vary are set anew each time.
        def._overflow = c.box.width == 1 ? 2 : 0;
        int width = -7, height = -7;
        bool premultiplied = false;
        const Data data = Device::getTextureDataForText(c.text, def, kTopLeft, width, height, premultiplied);
        EXPECT_TRUE(data.isNull()) << c.what;
        EXPECT_EQ(width, -7) << c.what;
        EXPECT_EQ(height, -7) << c.what;
        EXPECT_FALSE(premultiplied) << c.what;
    }
}

TEST_F(TextBitmapTest, UnusableFontFileFallsBackToTheDefaultFont)
{
    test::TempDir dir;
    const std::string broken = dir.file("Broken.ttf");
    // The file exists, so the lookup accepts it as it is and the trouble shows only when the font
    // is loaded.
    test::writeFile(broken, "this is not a font");

    FontDefinition def = definition();
    def._fontName = "No Such Font 4711";
    // An unknown name leads to the default font, so this is the picture the broken file must give
    // as well.
    const Bitmap expected = render("Fallback", def);
    def._fontName = broken;
    const Bitmap fallback = render("Fallback", def);
    ASSERT_FALSE(fallback.data.isNull());
    ASSERT_EQ(fallback.data.getSize(), expected.data.getSize());
    EXPECT_TRUE(std::equal(expected.data.getBytes(), expected.data.getBytes() + expected.data.getSize(),
                           fallback.data.getBytes()));
}

} // namespace
} // namespace ember
