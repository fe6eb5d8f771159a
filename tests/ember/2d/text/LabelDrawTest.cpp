// Labels drawn for real into the offscreen surface: character maps, bitmap
// fonts, TrueType text with outline and shadow, wrapped lines and a CJK
// line, pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ember/2d/text/Label.h"
#include "ember/renderer/Renderer.h"

namespace ember {
namespace {

using test::kBlack;

// Draws small scenes offscreen and judges them by the pixels read back: single pixels where glyph
// cells are solid blocks, so coordinates can be worked out by hand, and counts of pixels by colour
// where the shapes depend on an installed font. sceneWith puts a label's bottom-left corner at a
// given point, and the colour predicates decide which pixels a count takes in. The later tests
// also read the renderer's batch counter after a frame. OwnCommandLabel serves there as the
// reference: the same letterings are drawn once batched and once through it, then compared byte by
// byte.
Scene* sceneWith(Label* label, const Vec2& position)
{
    Scene* scene = Scene::create();
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(position);
    scene->addChild(label);
    return scene;
}
// The thresholds leave a gap between the colours, so blended edge pixels count for none of them:
// halfway between red and white, (255, 128, 128) is neither red here nor white below.
bool red(int r, int g, int b) { return r > 150 && g < 90 && b < 90; }
bool blue(int r, int g, int b) { return b > 150 && r < 90 && g < 90; }
bool white(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool green(int r, int g, int b) { return g > 150 && r < 90 && b < 90; }

class LabelDrawTest : public test::TextSceneTest
{
};

TEST_F(LabelDrawTest, CharacterMapDrawsItsCells)
{
    Label* label = Label::createWithCharMap(test::solidTexture(40, 20), 10, 20, '0');
    ASSERT_NE(label, nullptr);
    label->setString("01");
    label->setColor(Color3B::RED);
    drawAndRead(sceneWith(label, Vec2(10, 10)), 0, 0);
    // The label starts at (10, 10) and its cells are 10 x 20, so the two letters cover x 10 to 20
    // and 20 to 30, y 10 to 30. The first two samples are the cell centres; x 35 lies past the
    // second cell and y 5 under both.
    expectPixel(15, 20, test::kRed, "first cell");
    expectPixel(25, 20, test::kRed, "second cell");
    expectPixel(35, 20, kBlack, "after the text");
    expectPixel(15, 5, kBlack, "below the text");
}

TEST_F(LabelDrawTest, BitmapFontDrawsFromItsPage)
{
    // The font description names its page by bare file name, so the image has to be in place
    // before the label loads the font.
    writeFile("page.tga", test::tgaImage(32, 32, 0, 0, 255, 255));
    const std::string fnt = writeFile("font.fnt",
                                      "info face=\"t\" size=16 padding=0,0,0,0\n"
                                      "common lineHeight=16 base=12\n"
                                      "page id=0 file=\"page.tga\"\n"
                                      "chars count=1\n"
                                      "char id=65 x=0 y=0 width=12 height=16 xoffset=0 yoffset=0 xadvance=14\n");
    Label* label = Label::createWithBMFont(fnt, "AA");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    drawAndRead(sceneWith(label, Vec2(4, 4)), 0, 0);
    // Each A is 12 wide but advances 14. From x = 4 the first covers 4 to 16 and the second 18 to
    // 30, which leaves x = 17 in the two-point gap.
    expectPixel(10, 12, test::kBlue, "first A");
    expectPixel(24, 12, test::kBlue, "second A");
    expectPixel(17, 12, kBlack, "gap between the letters");
}

class TrueTypeDrawTest : public test::LatinFontTest
{
};

TEST_F(TrueTypeDrawTest, OutlineSurroundsTheGlyph)
{
    Label* label = Label::createWithTTF("O", font, 36.0f);
    label->enableOutline(Color4B::RED, 3);
    drawAndRead(sceneWith(label, Vec2(8, 8)), 0, 0);
    // Both colours have to show: red alone would mean the outline covers the fill, white alone
    // that no outline was drawn.
    EXPECT_GT(countPixels(red), 40);
    EXPECT_GT(countPixels(white), 20);
}

TEST_F(TrueTypeDrawTest, ShadowFallsAtItsOffset)
{
    Label* label = Label::createWithTTF("I", font, 36.0f);
    label->enableShadow(Color4B::BLUE, Size(8, -8));
    drawAndRead(sceneWith(label, Vec2(10, 20)), 0, 0);
    EXPECT_GT(countPixels(white), 40);
    EXPECT_GT(countPixels(blue), 40);
    // The shadow stands right of and below the white stem.
    EXPECT_EQ(countBright(2, 150, 0, 0, 16, 64) - countBright(0, 150, 0, 0, 16, 64), 0);
}

TEST_F(TrueTypeDrawTest, WrappedWordsTakeTwoLines)
{
    Label* oneLine = Label::createWithTTF("I I", font, 20.0f);
    // A width of 12 is too narrow for both letters at 20 points, so the text breaks at the space;
    // a height of 0 sets no limit on the lines.
    Label* wrapped = Label::createWithTTF("I I", font, 20.0f, Size(12, 0));
    oneLine->updateContent();
    wrapped->updateContent();
    EXPECT_EQ(oneLine->getStringNumLines(), 1);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    drawAndRead(sceneWith(wrapped, Vec2(20, 8)), 0, 0);
    const float lineHeight = wrapped->getLineHeight();
    // The label's bottom is at y = 8, so the second line lies from there to the middle and the
    // first above it. With a line height of 23.6 the cast gives 23: the bands are 8 to 31 and 31
    // to 54, and each must hold ink.
    const int middle = 8 + static_cast<int>(lineHeight);
    EXPECT_GT(countBright(0, 150, 0, 8, 64, middle), 5);
    EXPECT_GT(countBright(0, 150, 0, middle, 64, 8 + 2 * static_cast<int>(lineHeight)), 5);
}

TEST_F(TrueTypeDrawTest, CJKLineDraws)
{
    const std::string cjk = test::cjkFont();
    if (cjk.empty()) GTEST_SKIP() << "no Noto CJK font installed";
    Label* label = Label::createWithTTF("\xed\x95\x9c\xe6\x97\xa5", cjk, 24.0f);
    ASSERT_NE(label, nullptr);
    drawAndRead(sceneWith(label, Vec2(4, 20)), 0, 0);
    // At 24 points the first character reaches from x = 4 to about 28, where the second begins, so
    // ink in both bands shows that neither is missing.
    EXPECT_GT(countBright(0, 150, 4, 20, 28, 48), 20);  // 한
    EXPECT_GT(countBright(0, 150, 28, 20, 56, 48), 20); // 日
}

TEST_F(TrueTypeDrawTest, SystemFontTextIsOneSpriteWithItsShadow)
{
    Label* label = Label::createWithSystemFont("II", "DejaVu Sans", 30.0f);
    label->enableShadow(Color4B::BLUE, Size(6, -6));
    drawAndRead(sceneWith(label, Vec2(10, 20)), 0, 0);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    // A system font label has no quads per letter: the whole text is one sprite, and the shadow is
    // a second sprite beside it.
    ASSERT_NE(label->getTextSprite(), nullptr);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_GT(countPixels(white), 20);
    EXPECT_GT(countPixels(blue), 20);
}

TEST_F(TrueTypeDrawTest, LabelsOfOneStyleOnOneFontPageShareADrawCallShadowsAndAll)
{
    // Three outlined labels of one style (two with a green shadow), then one
    // of another outline.
    Scene* scene = Scene::create();
    // The first three agree in font, size and outline and differ only in having a shadow, so they
    // also show that a shadow does not split a batch. The blue label comes last and cannot
    // interrupt the run of red ones.
    const struct
    {
        const char* text;
        Color4B outline;
        bool shadow;
        Vec2 at;
    } labels[] = {
        {"I", Color4B::RED, true, Vec2(4, 14)},
        {"II", Color4B::RED, false, Vec2(24, 14)},
        {"I", Color4B::RED, true, Vec2(44, 14)},
        {"I", Color4B::BLUE, false, Vec2(34, 44)},
    };
    for (const auto& l : labels) {
        Label* label = Label::createWithTTF(l.text, font, 20.0f);
        label->enableOutline(l.outline, 2);
        // Green is used by no fill or outline here, so the count of green pixels measures the
        // shadows alone.
        if (l.shadow) label->enableShadow(Color4B::GREEN, Size(4, -6));
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(l.at);
        scene->addChild(label);
    }
    drawAndRead(scene, 0, 0);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2) << "one call for the red style, one for the blue";
    EXPECT_GT(countPixels(white), 10);
    EXPECT_GT(countPixels(red), 20);
    EXPECT_GT(countPixels(blue), 10);
    EXPECT_GT(countPixels(green), 10) << "the shadows";
}

// A label that draws itself as labels of every other style do: one command
// of its own that lays its shadow, then its outline under all its letters,
// then all their fill.
class OwnCommandLabel : public Label
{
public:
    // Returns null when the font cannot be set up, after giving up the one reference that new
    // created. On success the label is autoreleased, so a caller has to add it to a parent or
    // retain it to keep it.
    static OwnCommandLabel* createWithTTF(const std::string& text, const std::string& font, float size)
    {
        auto* label = new OwnCommandLabel();
        if (!label->initWithTTF(text, font, size)) {
            label->release();
            return nullptr;
        }
        label->autorelease();
        return label;
    }

    // The command runs later, when the renderer works through its queue, so the transform is
    // copied into a member instead of being captured by reference. The closure holds a bare this:
    // the label must outlive the rendering of the frame.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override
    {
        if (_batchNodes.empty() || _lengthOfString <= 0) return;
        _customCommand.init(_globalZOrder);
        _drawTransform = transform;
        _customCommand.func = [this] { onDraw(_drawTransform, false); };
        renderer->addCommand(&_customCommand);
    }
};

// Room for a line of 20-point text.
class OutlinedTextDrawTest : public test::TextSceneTest
{
protected:
    static constexpr int kSize = 256;
    OutlinedTextDrawTest() : TextSceneTest(kSize) {}

    struct Lettering
    {
        const char* text;
        int outline;
        Color4B outlineColor;
        bool shadow;
        Vec2 at;
    };

    // One frame of the letterings over a grey ground, each a label made by
    // `make`; the window's pixels.
    template <typename Make>
    std::vector<uint8_t> drawn(const std::vector<Lettering>& letterings, Make make)
    {
        Scene* scene = Scene::create();
        // The ground fills the whole surface, so even a black outline stands out. It also costs
        // one draw call, which the batch count in the test has to include.
        scene->addChild(test::rectangleNode(0, 0, kSize, kSize, Color4F(0.3f, 0.35f, 0.4f, 1.0f)));
        for (const Lettering& l : letterings) {
            Label* label = make(l.text);
            EXPECT_NE(label, nullptr) << l.text;
            // A fatal assertion cannot be used in a function that returns a value, so a failed
            // label is reported and left out.
            if (!label) continue;
            label->enableOutline(l.outlineColor, l.outline);
            if (l.shadow) label->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3));
            label->setAnchorPoint(Vec2::ZERO);
            label->setPosition(l.at);
            scene->addChild(label);
        }
        // The first frame of a test has no scene to replace; later calls swap the previous scene
        // for the new one.
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        director->mainLoop();
        return view->readPixels(0, 0, kSize, kSize);
    }
};

// Labels of one style batch: every run of their quads goes in one draw
// call. Where letters touch (A and V lean into each other), the outline
// must still lie under every letter's fill, as the label's own drawing
// lays all the outline before any fill; and a label drawn after another
// lays its outline over the earlier one's fill, as its own command would.
TEST_F(OutlinedTextDrawTest, BatchedOutlinedLabelsShowEveryPixelTheirOwnDrawingShows)
{
    const std::string font = test::numberFont();
    if (font.empty()) GTEST_SKIP() << "no DejaVu font installed";
    // In the last case the shadow belongs to the middle label, so it has to fall over the first
    // label and still lie under the third.
    const struct
    {
        const char* what;
        std::vector<Lettering> letterings;
    } cases[] = {
        {"touching letters at outline 3", {{"Warrior AVAWAY", 3, Color4B::BLACK, false, Vec2(8, 100)}}},
        {"a line at outline 2", {{"Soldier Lv. 12", 2, Color4B::RED, false, Vec2(8, 100)}}},
        {"labels of one style over each other, one shadowed",
         {{"AVA", 3, Color4B::RED, false, Vec2(8, 100)},
          {"WAVY", 3, Color4B::RED, true, Vec2(40, 104)},
          {"VAV", 3, Color4B::RED, false, Vec2(70, 96)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> batched
            = drawn(c.letterings, [&](const char* text) { return Label::createWithTTF(text, font, 20.0f); });
        // Read before the second drawing, whose frame would overwrite the count.
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2) << "the ground, then every label in one call";
        const std::vector<uint8_t> own = drawn(
            c.letterings, [&](const char* text) { return OwnCommandLabel::createWithTTF(text, font, 20.0f); });
        // The loop below indexes both buffers by the size of one, so unequal sizes must end the
        // test here.
        ASSERT_EQ(batched.size(), own.size());
        int differing = 0, most = 0, coloured = 0;
        for (size_t i = 0; i < own.size(); ++i) {
            const int difference = std::abs(int(batched[i]) - int(own[i]));
            most = std::max(most, difference);
            // A byte of 120 against 121 is let through, 120 against 122 is counted.
            differing += difference > 1;
        }
        // Steps pixel by pixel, four bytes each. Red and green both above 200 leave out the
        // outlines, the shadow and the ground, whose red is about 76. Without this check two
        // frames that both lack their text would compare as equal.
        for (size_t i = 0; i + 3 < own.size(); i += 4) coloured += own[i] > 200 && own[i + 1] > 200;
        EXPECT_GT(coloured, 40) << "the white fill shows";
        // A level where the same colour is worked out on another path.
        EXPECT_EQ(differing, 0) << "bytes differing by more than a level; the most " << most;
    }
}

TEST_F(TrueTypeDrawTest, EmptyTextDrawsNothingButChildrenStillShow)
{
    Label* label = Label::createWithTTF("", font, 20.0f);
    label->addChild(test::rectangleNode(0, 0, 8, 8, Color4F(0, 1, 0, 1)));
    drawAndRead(sceneWith(label, Vec2(30, 30)), 0, 0);
    // The child covers 8 x 8 points from the label's corner at (30, 30), so (34, 34) is its
    // centre.
    expectPixel(34, 34, test::kGreen, "child of an empty label");
    EXPECT_EQ(countPixels(white), 0);
}

} // namespace
} // namespace ember
