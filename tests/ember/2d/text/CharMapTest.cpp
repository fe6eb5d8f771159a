// Character maps (image, texture and property-list forms) and the label
// atlas the director's statistics draw with.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/FontCharMap.h"
#include "ember/2d/text/Label.h"
#include "ember/2d/text/LabelAtlas.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {
namespace {

// Cuts flat-coloured images into grids of equal cells and checks that characters land on the right
// ones. The first tests go through the font atlas cache, where fetching an atlas takes a reference
// that has to be given back, either by an explicit release or by the label that holds it. The last
// two use LabelAtlas, which turns its string into quads itself. Since the cells look alike,
// positions are checked by coordinates, and pixels are read just to see where the text begins and
// ends.
class CharMapTest : public test::TextSceneTest
{
};

TEST_F(CharMapTest, DigitStripMapsEachDigitToItsCell)
{
    // 160 / 16 gives ten columns and 32 / 32 one row, so the cells run from '0' to '9'.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(test::solidTexture(160, 32), 16, 32, '0');
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 10u);
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(digit, d));
        // Measured in the texture's own units and not as a fraction: '3' starts at 48.
        EXPECT_FLOAT_EQ(d.U, 16.0f * (digit - u'0'));
        EXPECT_FLOAT_EQ(d.V, 0.0f);
        EXPECT_EQ(d.xAdvance, 16);
    }
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 32.0f);
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(CharMapTest, PropertyListNamesItsImageBesideIt)
{
    // 40 / 10 gives four cells, and the first character, 48, is '0', so the map covers '0' to '3'.
    writeFile("maps/digits.tga", test::tgaImage(40, 10, 255, 255, 255, 255));
    const std::string plist = writeFile("maps/digits.plist",
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<plist version=\"1.0\"><dict>"
                                        "<key>textureFilename</key><string>digits.tga</string>"
                                        "<key>itemWidth</key><integer>10</integer>"
                                        "<key>itemHeight</key><integer>10</integer>"
                                        "<key>firstChar</key><integer>48</integer>"
                                        "</dict></plist>\n");
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plist);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 4u);
    FontAtlasCache::releaseFontAtlas(atlas);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(writeFile("maps/empty.plist", "")), nullptr);
}

TEST_F(CharMapTest, ALabelGivenTheMapItAlreadyShowsHoldsItsAtlasOnce)
{
    Texture2D* texture = test::solidTexture(160, 32);
    // Taken before the label exists, so the last check compares with whatever other atlases were
    // already cached.
    const size_t cached = FontAtlasCache::size();
    Label* label = Label::createWithCharMap(texture, 16, 32, '0');
    ASSERT_NE(label, nullptr);
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    const unsigned held = atlas->getReferenceCount();
    // Asking the cache again finds the same atlas. If the label kept a second reference to it, the
    // count would rise and the atlas would stay cached after the label is gone.
    EXPECT_TRUE(label->setCharMapTexture(texture, 16, 32, '0'));
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_EQ(atlas->getReferenceCount(), held);
    // With the label gone the atlas leaves the cache.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FontAtlasCache::size(), cached);
}

TEST_F(CharMapTest, LabelAtlasQuadsSizeAndDescription)
{
    LabelAtlas* label = LabelAtlas::create("12345", test::solidTexture(160, 64), 16, 32, '0');
    ASSERT_NE(label, nullptr);
    // Five characters of 16 give a width of 80.
    EXPECT_EQ(label->getContentSize(), Size(80, 32));
    EXPECT_EQ(label->getQuadsToDraw(), 5);
    label->setTag(7);
    label->setString("12");
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 7, Label = '12'>");

    // A byte below the first character wraps to a cell far down the grid:
    // '/' is 255 cells on, row 25 of a 10-wide grid (texture coordinates
    // past the image's bottom, not an overrun).
    label->setString("/");
    const V3F_C4B_T2F_Quad& quad = label->getTextureAtlas()->getQuads()[0];
    // 255 modulo 10 is column 5, so u is 80 / 160 = 0.5, and row 25 gives v = 800 / 64 = 12.5.
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 5.0f * 16.0f / 160.0f);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 25.0f * 32.0f / 64.0f);

    // A longer text grows the atlas.
    label->setString("0123456789");
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 10);
    EXPECT_EQ(label->getQuadsToDraw(), 10);

    // A cell width of zero is refused, since the number of columns is found by dividing by it.
    EXPECT_EQ(LabelAtlas::create("1", test::solidTexture(16, 16), 0, 16, '0'), nullptr);
}

TEST_F(CharMapTest, LabelAtlasDrawsItsString)
{
    LabelAtlas* label = LabelAtlas::create("00", test::solidTexture(40, 20), 10, 20, '0');
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(5, 5));
    label->setColor(Color3B::GREEN);
    Scene* scene = Scene::create();
    scene->addChild(label);
    // Two cells of 10 from x 5 cover x 5 to 25, so the samples at 10 and 20 fall one in each cell
    // and 30 lies past the text.
    drawAndRead(scene, 0, 0);
    expectPixel(10, 15, test::kGreen, "first cell");
    expectPixel(20, 15, test::kGreen, "second cell");
    expectPixel(30, 15, test::kBlack, "after the text");
}

} // namespace
} // namespace ember
