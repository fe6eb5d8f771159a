// The pictures that lie over or behind other screens: shades, gauges under
// words, arrows and boxes beside panels, the panes of the result. Each is
// read from the generated resource folder and held to what it must leave
// readable or in sight, in the figures of the layouts that place it.
#include "ContentTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ember/2d/SpriteFrame.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"

namespace ember::content {
namespace {

using OverlayArtTest = ContentTest;

// A picture's pixels as straight colours, rows from the top.
struct OverlayPixels
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    // The average of the three channels, 0 to 255.
    double grey(int x, int y) const { return (at(x, y)[0] + at(x, y)[1] + at(x, y)[2]) / 3.0; }
};

// Straight colours from an image's own, possibly premultiplied, texels.
OverlayPixels decode(const Image& image, int x0, int y0, int width, int height)
{
    OverlayPixels pixels;
    pixels.width = width;
    pixels.height = height;
    const int channels = image.getRenderFormat() == PixelFormat::RGBA8888 ? 4 : 3;
    const bool premultiplied = channels == 4 && image.hasPremultipliedAlpha();
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            const std::uint8_t* texel = image.getData() + (std::size_t(y) * image.getWidth() + x) * channels;
            const int alpha = channels == 4 ? texel[3] : 255;
            for (int c = 0; c < 3; ++c) {
                const int value = premultiplied && alpha > 0 ? std::min(255, texel[c] * 255 / alpha) : texel[c];
                pixels.rgba.push_back(std::uint8_t(value));
            }
            pixels.rgba.push_back(std::uint8_t(alpha));
        }
    }
    return pixels;
}

// The pixels of frame `name` of the sheet `plist`, read from its own page.
OverlayPixels framePixels(const std::string& plist, const std::string& name)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(plist);
    SpriteFrame* frame = cache->getSpriteFrameByName(name);
    if (!frame || !frame->getTexture() || frame->isRotated()) {
        ADD_FAILURE() << name << " is not an upright frame of " << plist;
        return {};
    }
    Image* image = new Image();
    OverlayPixels pixels;
    if (image->initWithImageFile(frame->getTexture()->getPath())) {
        const Rect rect = frame->getRectInPixels();
        pixels = decode(*image, int(rect.getMinX()), int(rect.getMinY()), int(rect.size.width), int(rect.size.height));
    } else {
        ADD_FAILURE() << "the page of " << name << " does not load";
    }
    image->release();
    return pixels;
}

OverlayPixels imagePixels(const std::string& path)
{
    Image* image = new Image();
    OverlayPixels pixels;
    if (image->initWithImageFile(path)) pixels = decode(*image, 0, 0, image->getWidth(), image->getHeight());
    else ADD_FAILURE() << path << " does not load";
    image->release();
    return pixels;
}

double linear(double channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b)
{
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The columns (from the left) that hold a pixel anything shows through less
// than fully: first and last, or {-1, -1} for a clear picture.
std::pair<int, int> drawnColumns(const OverlayPixels& pixels)
{
    std::pair<int, int> columns{-1, -1};
    for (int x = 0; x < pixels.width; ++x)
        for (int y = 0; y < pixels.height; ++y)
            if (pixels.alpha(x, y) > 0) {
                if (columns.first < 0) columns.first = x;
                columns.second = x;
            }
    return columns;
}

const char* const kCaptionSheets[] = {"local/en/btnTitle.plist", "local/ko/btnTitle.plist", "local/jp/btnTitle.plist"};

// The class change page stands "blackBG.png" over the detail page at 230
// of 255, so a tenth of the page shows through; every other shade (the
// detail view's, the folders', the grade panel's, the region map's) dims
// with it at 180 to 220. On a near-black, even ground a tenth of a white
// word stands out; on a dusky ground banded from row to row (a row is about
// 5 points high there) and mottled, its strokes break up. It stays a dark
// shade: no lighter than a third of white.
TEST_F(OverlayArtTest, PagesShadeStandsOnAGrainedDuskNotOnBlack)
{
    const OverlayPixels shade = framePixels("ui/buttonList.plist", "blackBG.png");
    ASSERT_EQ(shade.width, 128);
    ASSERT_EQ(shade.height, 128);
    double sum = 0, rowSteps = 0, withinRow = 0;
    std::vector<double> rows(std::size_t(shade.height), 0.0);
    for (int y = 0; y < shade.height; ++y) {
        for (int x = 0; x < shade.width; ++x) {
            EXPECT_EQ(shade.alpha(x, y), 255) << "at " << x << ", " << y;
            rows[std::size_t(y)] += shade.grey(x, y) / shade.width;
            if (x > 0) withinRow += std::abs(shade.grey(x, y) - shade.grey(x - 1, y));
        }
        sum += rows[std::size_t(y)];
        if (y > 0) rowSteps += std::abs(rows[std::size_t(y)] - rows[std::size_t(y - 1)]);
    }
    const double mean = sum / shade.height;
    EXPECT_GE(mean, 36.0) << "a near-black ground, on which the page's words show";
    EXPECT_LE(mean, 85.0) << "too light to shade the screens it dims";
    EXPECT_GE(rowSteps / (shade.height - 1), 4.0) << "rows not banded";
    EXPECT_GE(withinRow / (shade.height * (shade.width - 1)), 1.5) << "not mottled along its rows";
}

// The pause lays "stopBG.png" at its own size from the screen's middle, at
// full strength, with the pause's 24-point word at its middle: the fight
// stays in sight under a light dim, and under the word a darker block
// stands it clear of the fighters and their numbers. The block ends short
// of the battle panel, which reaches to 160 left of the middle on the
// narrowest design, and nowhere takes three quarters away.
TEST_F(OverlayArtTest, PauseShadeDarkensABlockUnderItsWord)
{
    const OverlayPixels shade = framePixels("ui/popUp.plist", "stopBG.png");
    ASSERT_GE(shade.width, 1600);
    ASSERT_GE(shade.height, 800);
    const int middleX = shade.width / 2, middleY = shade.height / 2;
    for (const auto& [x, y] : {std::pair{0, 0}, {middleX, 40}, {shade.width - 1, shade.height - 1}}) {
        EXPECT_GE(shade.alpha(x, y), 60) << "the fight undimmed at " << x << ", " << y;
        EXPECT_LE(shade.alpha(x, y), 80) << "the fight dimmed too far at " << x << ", " << y;
    }
    // The word (24 points, some 110 wide) and a margin about it.
    for (int y = middleY - 24; y <= middleY + 24; y += 12)
        for (int x = middleX - 90; x <= middleX + 90; x += 45) {
            EXPECT_GE(shade.alpha(x, y), 175) << "at " << x << ", " << y;
            EXPECT_LE(shade.grey(x, y), 8.0) << "at " << x << ", " << y;
        }
    for (int y = 0; y < shade.height; ++y)
        for (int x = 0; x < shade.width; ++x) {
            ASSERT_LT(shade.alpha(x, y), 191) << "at " << x << ", " << y;
            if (x < middleX - 160) {
                ASSERT_LE(shade.alpha(x, y), 70) << "over the battle panel at " << x << ", " << y;
            }
        }
}

// The battle panel's hit points ("hp 164 /168", in (133, 255, 150)) stand
// with their foot on the hit-point gauge: every pixel of the gauge parts
// from their colour by 4.5:1 at the least, and it stays green.
TEST_F(OverlayArtTest, HitPointGaugeIsDarkerThanTheWordsOverIt)
{
    const OverlayPixels gauge = imagePixels(resourceDir() + "/ui/battle_unitHpBar.png");
    ASSERT_GT(gauge.width, 0);
    const double words = luminance(133, 255, 150);
    for (int y = 0; y < gauge.height; ++y) {
        for (int x = 0; x < gauge.width; ++x) {
            const std::uint8_t* p = gauge.at(x, y);
            EXPECT_GE(contrast(words, luminance(p[0], p[1], p[2])), 4.5) << "at " << x << ", " << y;
            EXPECT_GT(p[1], std::max(p[0], p[2])) << "no longer green at " << x << ", " << y;
        }
    }
}

// The formation board's previous-set arrow is this picture mirrored, its
// middle 260 left of the board menu's: on a 960-point window the status
// panel (its right edge 292 in, drawn over the board's menu) covers the
// arrow picture's outer 14 points. The button stands in the picture's
// left columns, which the mirror turns inward, clear of the panel; on the
// other screens the arrows' buttons stand inward of their places too.
TEST_F(OverlayArtTest, SetArrowStandsInItsPicturesLeftColumns)
{
    constexpr float kArrowMiddle = 960.0f / 2 + 80.0f - 260.0f;
    constexpr float kPanelRight = 292.0f;
    for (const char* state : {"btn_nextSelect_n.png", "btn_nextSelect_s.png", "btn_nextSelect_d.png"}) {
        const OverlayPixels arrow = framePixels("ui/buttonList.plist", state);
        ASSERT_EQ(arrow.width, 44) << state;
        const auto [first, last] = drawnColumns(arrow);
        ASSERT_GE(first, 0) << state << " draws nothing";
        // Mirrored about its middle: picture column x shows at middle + w/2 - x.
        const float leftmostShown = kArrowMiddle + arrow.width / 2.0f - float(last + 1);
        EXPECT_GE(leftmostShown, kPanelRight) << state << " reaches under the status panel";
    }
}

// The gate centres its vibration check box 60 points in from its board's
// left edge and starts the caption beside it 42 in; the board's frame line
// runs 5 to 7 in. The box stands left of the caption's first letter and
// clear of that frame line; where another screen stands the picture by its
// lower left corner (the sale and grade toggles) the box stays at that corner.
TEST_F(OverlayArtTest, CheckBoxStandsLeftOfTheGatesCaption)
{
    constexpr float kBoxMiddle = 60.0f;
    constexpr float kCaptionLeft = 42.0f;
    constexpr float kFrameLine = 7.0f;
    for (const char* state : {"btn_checkToggle_n.png", "btn_checkToggle_s.png"}) {
        const OverlayPixels box = framePixels("ui/buttonList.plist", state);
        ASSERT_GT(box.width, 0) << state;
        const auto [first, last] = drawnColumns(box);
        ASSERT_GE(first, 0) << state << " draws nothing";
        const float left = kBoxMiddle - box.width / 2.0f;
        EXPECT_LT(left + float(last + 1), kCaptionLeft) << state << " lies over the caption";
        EXPECT_GT(left + float(first), kFrameLine) << state << " lies on the board's frame line";
        EXPECT_LE(first, 2) << state << " leaves its lower left corner";
        EXPECT_GE(last - first + 1, 28) << state << " too small a box to see";
    }
}

// The result's wave cursor hangs by its middle 160 below the top of the
// screen, the battle's clock standing on a foot 154 below it, 6 above the
// cursor's count (16-point figures at its row 24): after a battle lost
// before its first wave the cursor stays at the gauge's top, under the
// clock. The count's tag holds the count's figures and ends below the
// clock's.
TEST_F(OverlayArtTest, WaveCursorsTagHoldsItsCountAndLeavesTheClockClear)
{
    const OverlayPixels cursor = framePixels("ui/result.plist", "resultWaveCursor.png");
    ASSERT_EQ(cursor.height, 48);
    constexpr int kTagFrom = 72;
    // The clock's figures end 4 to 5 points above its foot, at row 13.
    constexpr int kClockLowest = 13;
    int top = cursor.height, bottom = -1;
    for (int y = 0; y < cursor.height; ++y)
        for (int x = kTagFrom; x < cursor.width; ++x)
            if (cursor.alpha(x, y) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(top, kClockLowest + 1) << "the tag reaches the clock's figures";
    EXPECT_LE(top, 18) << "the tag's top runs through the count";
    EXPECT_GE(bottom, 30) << "the tag's foot runs through the count";
}

// The world map's rank plaque names the figure that hangs under it
// ("21 / 100"): in every language the plaque carries light words right of
// its crown, so that it reads as a nameplate, not as a gauge left empty.
TEST_F(OverlayArtTest, RankPlaqueNamesTheFigureUnderItInEveryLanguage)
{
    for (const char* sheet : kCaptionSheets) {
        const OverlayPixels plaque = framePixels(sheet, "rankPoint.png");
        ASSERT_EQ(plaque.width, 120) << sheet;
        int light = 0;
        for (int y = 8; y < plaque.height - 8; ++y)
            for (int x = 40; x < plaque.width - 8; ++x) light += plaque.grey(x, y) > 180;
        EXPECT_GE(light, 40) << "no words on the plaque in " << sheet;
    }
}

// The result's reward pane (its middle 772 right of the picture's left,
// 330 down) and units' pane (1112, 330) stay empty after many battles:
// each carries a faint emblem at its middle, lighter than the pane either
// side of it, yet faint enough that the packs' icons and the units' rows
// laid over it stand out.
TEST_F(OverlayArtTest, ResultPanesCarryFaintEmblems)
{
    for (const char* sheet : kCaptionSheets) {
        const OverlayPixels sky = framePixels(sheet, "resultBG.png");
        ASSERT_EQ(sky.width, 1540) << sheet;
        auto meanAround = [&](int cx, int cy) {
            double sum = 0;
            for (int y = cy - 30; y < cy + 30; ++y)
                for (int x = cx - 30; x < cx + 30; ++x) sum += sky.grey(x, y);
            return sum / 3600.0;
        };
        // Each pane's middle, and points inside it either side of the emblem.
        struct Pane
        {
            int middle, left, right;
            const char* name;
        };
        for (const Pane& p : {Pane{772, 620, 925, "reward"}, Pane{1112, 1015, 1210, "units'"}}) {
            const double emblem = meanAround(p.middle, 330);
            const double pane = (meanAround(p.left, 330) + meanAround(p.right, 330)) / 2;
            const char* const name = p.name;
            EXPECT_GE(emblem - pane, 4.0) << "no emblem in the " << name << " pane in " << sheet;
            EXPECT_LE(emblem - pane, 30.0) << "the " << name << " pane's emblem is no faint one in " << sheet;
        }
    }
}

} // namespace
} // namespace ember::content
