/*
 * Exercises Texture2D in two groups. The plain tests run without a GL context and check the empty
 * state, early refusals, the format table and the cap inset lookup. The fixture tests upload
 * pixels, then compare what GL reports or reads back with the getters. They lean on process-wide
 * state (the bind cache, Configuration, the Director and the default alpha format), so a test that
 * changes one of these puts it back or rebuilds it before it ends. Helper images belong to the
 * autorelease pool, while textures made with new are released by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/platform/FontDefinition.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Texture2D.h"
#include "support/HeadlessGL.h"

using namespace ember;
using test::Pixels;

namespace {

// Restores the process-wide default format after a test changes it.
class DefaultFormatScope
{
public:
    DefaultFormatScope() : _saved(Texture2D::getDefaultAlphaPixelFormat()) {}
    // Runs on every way out of a test, including the early returns of ASSERT_* and GTEST_SKIP.
    ~DefaultFormatScope() { Texture2D::setDefaultAlphaPixelFormat(_saved); }

private:
    PixelFormat _saved;
};

// The autorelease pool owns the returned image, so callers hand it straight to a texture and never
// release it. `pixels` must hold width * height * 4 bytes.
Image* rgbaImage(int width, int height, const Pixels& pixels)
{
    auto* image = new Image();
    image->initWithRawData(pixels.data(), ssize_t(pixels.size()), width, height, 8);
    image->autorelease();
    return image;
}

// Binds `name` through the state cache and leaves it bound. The mipmap test depends on that: its
// raw glTexParameteri call lands on the texture queried last.
GLint texParameter(GLuint name, GLenum parameter)
{
    GL::bindTexture2D(name);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

// Reads the alignment that the last upload left in GL, which shows what the texture chose for its
// row length.
GLint unpackAlignment()
{
    GLint value = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    return value;
}

// A type of its own is needed because gtest does not allow TEST and TEST_F to share one suite
// name.
class Texture2DGLTest : public test::GLTest
{
};

} // namespace

// --- without GL ---------------------------------------------------------------

TEST(Texture2D, FreshTextureIsEmpty)
{
    Texture2D texture;
    EXPECT_EQ(texture.getBitsPerPixel(), 0u);
    EXPECT_EQ(texture.getPixelFormat(), PixelFormat::AUTO);
    EXPECT_EQ(texture.getContentSizeInPixels().width, 0.0f);
    EXPECT_EQ(texture.getContentSizeInPixels().height, 0.0f);
    EXPECT_EQ(texture.getName(), 0u);
    EXPECT_TRUE(texture.isAntialiased());
    EXPECT_EQ(texture.getDescription(), "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");

    // Without a GL name only the flag changes (no GL context is current here).
    texture.setAliasTexParameters();
    EXPECT_FALSE(texture.isAntialiased());
    texture.setAntiAliasTexParameters();
    EXPECT_TRUE(texture.isAntialiased());
}

// Every call here has to be turned down before it reaches GL. The name still being 0 at the end
// shows that no attempt created a texture.
TEST(Texture2D, RefusalsNeedNoGL)
{
    Texture2D texture;
    const unsigned char pixel[4] = {};
    // One RGBA8888 texel is exactly these 4 bytes, so the level itself is valid and the refusals
    // below come from the count or the format. The cast is needed because MipmapInfo holds a
    // non-const pointer.
    const MipmapInfo level{const_cast<unsigned char*>(pixel), 4};
    EXPECT_FALSE(texture.initWithMipmaps(&level, 0, PixelFormat::RGBA8888, 1, 1));
    EXPECT_FALSE(texture.initWithMipmaps(&level, 1, PixelFormat::ETC, 1, 1));
    EXPECT_FALSE(texture.initWithMipmaps(&level, 1, PixelFormat::AUTO, 1, 1));
    EXPECT_FALSE(texture.initWithImage(nullptr));
    // The texture was never initialised, so there is no storage whose region could be replaced.
    EXPECT_FALSE(texture.updateWithData(pixel, 0, 0, 1, 1));

    FontDefinition font;
    EXPECT_FALSE(texture.initWithString("", font));
    EXPECT_FALSE(texture.initWithString(nullptr, font));
    // The text is valid this time, so the refusal can only come from the out-of-range alignment.
    font._vertAlignment = static_cast<TextVAlignment>(3);
    EXPECT_FALSE(texture.initWithString("text", font));
    EXPECT_EQ(texture.getName(), 0u);
}

TEST(Texture2D, PixelFormatTableHasTheUploadableFormats)
{
    const Texture2D::PixelFormatInfoMap& table = Texture2D::getPixelFormatInfoMap();
    EXPECT_EQ(table.size(), 13u);
    EXPECT_EQ(table.count(PixelFormat::ETC), 0u);
    EXPECT_EQ(table.count(PixelFormat::S3TC_DXT1), 0u);
    const Texture2D::PixelFormatInfo& rgb565 = table.at(PixelFormat::RGB565);
    EXPECT_EQ(rgb565.type, GLenum(GL_UNSIGNED_SHORT_5_6_5));
    EXPECT_EQ(rgb565.bpp, 16);
    // A8 counts as having no alpha in this table, and the loop below demands the same answer from
    // pixelFormatTraits.
    EXPECT_FALSE(table.at(PixelFormat::A8).alpha);
    const Texture2D::PixelFormatInfo& pvrtc = table.at(PixelFormat::PVRTC2A);
    EXPECT_EQ(pvrtc.internalFormat, 0x8C03u);
    // All bits set, since a compressed upload in GL passes only an internal format and no separate
    // pixel format.
    EXPECT_EQ(pvrtc.format, ~GLenum(0));
    EXPECT_TRUE(pvrtc.compressed);
    // The table agrees with the facts the image loaders use.
    for (const auto& [format, info] : table) {
        PixelFormatTraits traits;
        // Ends the test at a format without traits, because the comparisons below would then have
        // nothing meaningful to compare.
        ASSERT_TRUE(pixelFormatTraits(format, &traits));
        EXPECT_EQ(traits.bitsPerPixel, info.bpp);
        EXPECT_EQ(traits.compressed, info.compressed);
        EXPECT_EQ(traits.alpha, info.alpha);
    }
}

TEST(Texture2D, CapInsetsPerFrameFallBackToTheTextureWide)
{
    Texture2D texture;
    int a = 0, b = 0;
    // The frames are just the addresses of two ints used as distinct map keys. This holds only
    // while the cap inset methods never dereference the frame.
    auto* frameA = reinterpret_cast<SpriteFrame*>(&a);
    auto* frameB = reinterpret_cast<SpriteFrame*>(&b);
    // Removing a frame that was never added is allowed and must not create an entry.
    texture.removeSpriteFrameCapInset(frameA);
    EXPECT_FALSE(texture.isContain9PatchInfo());

    texture.addSpriteFrameCapInset(frameA, Rect(1, 2, 3, 4));
    EXPECT_TRUE(texture.isContain9PatchInfo());
    // A null frame sets the texture-wide inset. The next line adds frameA a second time, which
    // replaces its 1, 2, 3, 4 instead of being ignored.
    texture.addSpriteFrameCapInset(nullptr, Rect(5, 6, 7, 8));
    texture.addSpriteFrameCapInset(frameA, Rect(9, 9, 9, 9));
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frameA).equals(Rect(9, 9, 9, 9)));
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frameB).equals(Rect(5, 6, 7, 8)));
    EXPECT_TRUE(texture.getSpriteFrameCapInset(nullptr).equals(Rect(5, 6, 7, 8)));

    // frameB has no entry of its own, so this removal changes nothing. Once frameA's entry goes
    // too, its lookup falls back to 5, 6, 7, 8.
    texture.removeSpriteFrameCapInset(frameB);
    texture.removeSpriteFrameCapInset(frameA);
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frameA).equals(Rect(5, 6, 7, 8)));
}

// --- with GL ------------------------------------------------------------------

TEST_F(Texture2DGLTest, UploadsImagesAndReadsThemBack)
{
    // 3 x 2 RGBA: 12-byte rows upload with alignment 4.
    const Pixels pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                           10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    Texture2D texture;
    // AUTO keeps the format of the image, hence the RGBA8888 and 32 bits expected below.
    ASSERT_TRUE(texture.initWithImage(rgbaImage(3, 2, pixels), PixelFormat::AUTO));
    EXPECT_EQ(unpackAlignment(), 4);
    EXPECT_NE(texture.getName(), 0u);
    EXPECT_EQ(texture.getPixelsWide(), 3);
    EXPECT_EQ(texture.getPixelsHigh(), 2);
    EXPECT_EQ(texture.getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(texture.getBitsPerPixel(), 32u);
    EXPECT_EQ(texture.getMaxS(), 1.0f);
    EXPECT_FALSE(texture.hasMipmaps());
    EXPECT_EQ(texture.getContentSize().width, 3.0f);
    ASSERT_NE(texture.getGLProgram(), nullptr);
    EXPECT_EQ(texParameter(texture.getName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(texture.getName(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(test::readTexture(texture.getName(), 3, 2), pixels);

    // A region replaced in place.
    const Pixels patch = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(texture.updateWithData(patch.data(), 1, 1, 2, 1));
    Pixels expected = pixels;
    // Texel (1, 1) of a 3-wide image is number 1 * 3 + 1 = 4, which starts at byte 4 * 4 = 16.
    std::copy(patch.begin(), patch.end(), expected.begin() + 16);
    EXPECT_EQ(test::readTexture(texture.getName(), 3, 2), expected);

    // Converted on the way: RGB565 keeps the top bits of each channel.
    ASSERT_TRUE(texture.initWithImage(rgbaImage(3, 2, pixels), PixelFormat::RGB565));
    // A row is now 3 * 2 = 6 bytes, which divides by 2 but not by 4.
    EXPECT_EQ(unpackAlignment(), 2);
    EXPECT_EQ(texture.getPixelFormat(), PixelFormat::RGB565);
    EXPECT_EQ(texture.getBitsPerPixel(), 16u);
    const Pixels readBack = test::readTexture(texture.getName(), 3, 2);
    ASSERT_EQ(readBack.size(), pixels.size());
    // Only the first row is compared. Its channels are all 0 or 255 and survive 5 or 6 bits
    // exactly, while values such as 10 or 70 in the second row would come back rounded.
    EXPECT_EQ(Pixels(readBack.begin(), readBack.begin() + 12),
              (Pixels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}));

    // RGB888 rows of 15 bytes upload with alignment 1.
    ASSERT_TRUE(texture.initWithImage(rgbaImage(5, 1, Pixels(20, 7)), PixelFormat::RGB888));
    EXPECT_EQ(unpackAlignment(), 1);
    EXPECT_EQ(texture.getPixelFormat(), PixelFormat::RGB888);
}

TEST_F(Texture2DGLTest, MipmapChainsSamplingAndAlphaCompanion)
{
    // 8 x 2 RGBA levels: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    std::vector<Pixels> levels = {Pixels(64, 200), Pixels(16, 100), Pixels(8, 50), Pixels(4, 25)};
    std::vector<MipmapInfo> mipmaps;
    // Each entry points into a vector of `levels`, which must outlive it. The lengths are width *
    // height * 4: 64, 16, 8 and 4.
    for (Pixels& level : levels) mipmaps.push_back({level.data(), std::int32_t(level.size())});

    Texture2D texture;
    ASSERT_TRUE(texture.initWithMipmaps(mipmaps.data(), 4, PixelFormat::RGBA8888, 8, 2));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(texture.hasMipmaps());
    // The chain uploads with alignment 1 even though all its rows, from 32 bytes down to 4, would
    // divide by 4.
    EXPECT_EQ(unpackAlignment(), 1);
    const GLuint name = texture.getName();
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);

    texture.setAliasTexParameters();
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // A second call issues nothing: a value set behind its back survives.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.setAliasTexParameters();
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    texture.setAntiAliasTexParameters();
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);

    // A level shorter than its size is refused before GL reads past it.
    levels[2].resize(7);
    // Shrinking a vector keeps its storage, so the pointer already stored here stays valid. Seven
    // bytes are one short of 2 * 1 * 4 = 8.
    mipmaps[2].len = 7;
    Texture2D shortLevel;
    EXPECT_FALSE(shortLevel.initWithMipmaps(mipmaps.data(), 4, PixelFormat::RGBA8888, 8, 2));
    EXPECT_EQ(shortLevel.getName(), 0u);

    // The alpha companion: premultiplied, bound on unit 1 beside the colour.
    auto* alpha = new Texture2D();
    ASSERT_TRUE(alpha->initWithData(levels[3].data(), 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    texture.setAlphaTexture(alpha);
    texture.setAlphaTexture(nullptr);
    // One reference comes from new and one from the texture. Passing null in between neither
    // dropped the companion nor changed the count.
    EXPECT_EQ(alpha->getReferenceCount(), 2u);
    EXPECT_TRUE(texture.hasPremultipliedAlpha());
    EXPECT_EQ(texture.getAlphaTextureName(), alpha->getName());

    // The cache skips binds it believes are already in place. Forgetting its state makes the bind
    // below issue real calls for the recorder.
    GL::invalidateStateCache();
    test::GLCallRecorder recorder;
    GL::bindTexture2D(&texture);
    // Unit 0 is already active (texParameter above bound through it).
    const std::vector<std::string> expected = {
        "bindTexture(" + std::to_string(GL_TEXTURE_2D) + "," + std::to_string(name) + ")",
        "activeTexture(" + std::to_string(GL_TEXTURE1) + ")",
        "bindTexture(" + std::to_string(GL_TEXTURE_2D) + "," + std::to_string(alpha->getName()) + ")",
    };
    EXPECT_EQ(recorder.calls(), expected);

    // A second companion replaces the first and releases it.
    auto* other = new Texture2D();
    texture.setAlphaTexture(other);
    EXPECT_EQ(alpha->getReferenceCount(), 1u);
    // This was the last reference to `alpha`. `other` survives the next line through the reference
    // that `texture` holds.
    alpha->release();
    other->release();
    // Leaves both units unbound, so the cache does not go on naming textures that are destroyed
    // when the test ends.
    GL::bindTexture2DN(1, 0);
    GL::bindTexture2D(0u);
}

TEST_F(Texture2DGLTest, MaximumTextureSizeIsTheLimit)
{
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    Texture2D texture;
    // Exactly the maximum is still accepted; the cases below go one texel over, in width, in
    // height and through raw data.
    EXPECT_TRUE(texture.initWithImage(rgbaImage(maxSize, 1, Pixels(std::size_t(maxSize) * 4, 9))));
    Texture2D wide;
    EXPECT_FALSE(wide.initWithImage(rgbaImage(maxSize + 1, 1, Pixels(std::size_t(maxSize + 1) * 4, 9))));
    EXPECT_EQ(wide.getName(), 0u);
    Texture2D tall;
    EXPECT_FALSE(tall.initWithImage(rgbaImage(1, maxSize + 1, Pixels(std::size_t(maxSize + 1) * 4, 9))));
    Texture2D raw;
    EXPECT_FALSE(raw.initWithData(nullptr, 0, PixelFormat::RGBA8888, maxSize + 1, 1, Size()));
}

// Until the GPU facts are gathered the limit is unknown (0) and nothing is
// uploaded; once they are, the same upload goes through.
TEST_F(Texture2DGLTest, NothingUploadsBeforeTheLimitIsKnown)
{
    Configuration::destroyInstance();
    // getInstance makes a new Configuration here, whose limit stays 0 until gatherGPUInfo runs.
    ASSERT_EQ(Configuration::getInstance()->getMaxTextureSize(), 0);
    Texture2D fromImage;
    EXPECT_FALSE(fromImage.initWithImage(rgbaImage(2, 2, Pixels(16, 9))));
    Texture2D fromData;
    EXPECT_FALSE(fromData.initWithData(nullptr, 0, PixelFormat::RGBA8888, 2, 2, Size()));
    EXPECT_EQ(fromData.getName(), 0u);

    Configuration::getInstance()->gatherGPUInfo();
    // The same two objects are used again, so a refused upload must leave a texture that can still
    // be initialised. Null data is accepted here too, which shows that the earlier refusal came
    // from the limit.
    EXPECT_TRUE(fromImage.initWithImage(rgbaImage(2, 2, Pixels(16, 9))));
    EXPECT_TRUE(fromData.initWithData(nullptr, 0, PixelFormat::RGBA8888, 2, 2, Size()));
}

TEST_F(Texture2DGLTest, TextIsDrawnByTheDeviceInTheDefaultFormat)
{
    DefaultFormatScope restore;
    FontDefinition font;
    font._fontName = "DejaVu Sans";
    font._fontSize = 16;
    // The box is wider than the text, which gives the left and right alignments room to differ
    // below.
    font._dimensions = Size(64, 0);

    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
    Texture2D texture;
    if (!texture.initWithString("Hi", font)) GTEST_SKIP() << "no system font to draw text with";
    EXPECT_EQ(texture.getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(texture.hasPremultipliedAlpha());
    EXPECT_GT(texture.getPixelsWide(), 0);
    EXPECT_GT(texture.getPixelsHigh(), 0);
    const int width = texture.getPixelsWide(), height = texture.getPixelsHigh();

    // An unknown horizontal alignment draws as right-aligned.
    auto drawAligned = [&](TextHAlignment alignment) {
        // Changes the shared font, so whatever alignment was drawn last also applies to the
        // strings after the lambda.
        font._alignment = alignment;
        Texture2D aligned;
        EXPECT_TRUE(aligned.initWithString("Hi", font));
        // Reads with the size of the first texture, as only the alignment differs between these
        // strings.
        return test::readTexture(aligned.getName(), width, height);
    };
    const Pixels right = drawAligned(TextHAlignment::RIGHT);
    // Without this, two empty read-backs would compare equal and prove nothing.
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(drawAligned(static_cast<TextHAlignment>(7)), right);
    EXPECT_NE(drawAligned(TextHAlignment::LEFT), right);

    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Texture2D small;
    ASSERT_TRUE(small.initWithString("Hi", font));
    EXPECT_EQ(small.getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(small.getPixelsWide(), texture.getPixelsWide());

    // The content scale factor scales the font.
    Director::getInstance()->setContentScaleFactor(2.0f);
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    Texture2D large;
    // Kept in a variable and asserted only after the factor is back at 1, because an early return
    // here would leave the Director scaled.
    const bool drawn = large.initWithString("Hi", font);
    EXPECT_GT(large.getContentSize().width, 0.0f);
    Director::getInstance()->setContentScaleFactor(1.0f);
    ASSERT_TRUE(drawn);
    EXPECT_GT(large.getPixelsHigh(), texture.getPixelsHigh());
    Director::destroyInstance();
}
