// Labels drawn for real into the offscreen surface: character maps, bitmap
// fonts, TrueType text with outline and shadow, wrapped lines and a CJK
// line, pixels read back.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "ember/2d/text/Label.h"
#include "ember/renderer/Renderer.h"

namespace ember {
namespace {

using test::kBlack;

Scene* sceneWith(Label* label, const Vec2& position)
{
    Scene* scene = Scene::create();
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(position);
    scene->addChild(label);
    return scene;
}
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
    expectPixel(15, 20, test::kRed, "first cell");
    expectPixel(25, 20, test::kRed, "second cell");
    expectPixel(35, 20, kBlack, "after the text");
    expectPixel(15, 5, kBlack, "below the text");
}

TEST_F(LabelDrawTest, BitmapFontDrawsFromItsPage)
{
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
    Label* wrapped = Label::createWithTTF("I I", font, 20.0f, Size(12, 0));
    oneLine->updateContent();
    wrapped->updateContent();
    EXPECT_EQ(oneLine->getStringNumLines(), 1);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    drawAndRead(sceneWith(wrapped, Vec2(20, 8)), 0, 0);
    const float lineHeight = wrapped->getLineHeight();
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
    EXPECT_GT(countBright(0, 150, 4, 20, 28, 48), 20);  // 한
    EXPECT_GT(countBright(0, 150, 28, 20, 56, 48), 20); // 日
}

TEST_F(TrueTypeDrawTest, SystemFontTextIsOneSpriteWithItsShadow)
{
    Label* label = Label::createWithSystemFont("II", "DejaVu Sans", 30.0f);
    label->enableShadow(Color4B::BLUE, Size(6, -6));
    drawAndRead(sceneWith(label, Vec2(10, 20)), 0, 0);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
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

TEST_F(TrueTypeDrawTest, EmptyTextDrawsNothingButChildrenStillShow)
{
    Label* label = Label::createWithTTF("", font, 20.0f);
    label->addChild(test::rectangleNode(0, 0, 8, 8, Color4F(0, 1, 0, 1)));
    drawAndRead(sceneWith(label, Vec2(30, 30)), 0, 0);
    expectPixel(34, 34, test::kGreen, "child of an empty label");
    EXPECT_EQ(countPixels(white), 0);
}

} // namespace
} // namespace ember
