// The atlas node: item grid, premultiplied colour, and its quads drawn for
// real into an offscreen surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/2d/AtlasNode.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/math/Geometry.h"
#include "ember/platform/PixelFormat.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

// An opaque white texture.
Texture2D* whiteTexture(int width, int height)
{
    const std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, width,
                          height, Size(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    return texture;
}

// A square from (x, y) of `side` points sampling the whole texture.
V3F_C4B_T2F_Quad square(float x, float y, float side, const Color4B& color)
{
    V3F_C4B_T2F_Quad quad {};
    quad.bl = {{x, y, 0}, color, {0, 1}};
    quad.br = {{x + side, y, 0}, color, {1, 1}};
    quad.tl = {{x, y + side, 0}, color, {0, 0}};
    quad.tr = {{x + side, y + side, 0}, color, {1, 0}};
    return quad;
}

class PlainAtlasNode : public AtlasNode
{
public:
    PlainAtlasNode() = default;
};

// What a character-map label does: an atlas node that writes its quads.
class TwoSquares : public AtlasNode
{
public:
    static TwoSquares* create(Texture2D* texture)
    {
        auto* node = new TwoSquares();
        node->initWithTexture(texture, 16, 16, 2);
        node->autorelease();
        return node;
    }
    void updateAtlasValues() override
    {
        _textureAtlas->updateQuad(square(0, 0, 16, Color4B(255, 0, 0, 255)), 0);
        _textureAtlas->updateQuad(square(32, 0, 16, Color4B(0, 0, 255, 255)), 1);
    }
};

using AtlasNodeTest = test::HeadlessSceneTest;

TEST_F(AtlasNodeTest, ItemGridColourAndQuadsDrawn)
{
    // 512 x 128 pixels are 256 x 64 points at a content scale of 2.
    director->setContentScaleFactor(2.0f);
    Texture2D* big = whiteTexture(512, 128);
    auto* inPoints = new PlainAtlasNode();
    ASSERT_TRUE(inPoints->initWithTexture(big, 16, 16, 4));
    EXPECT_EQ(inPoints->getItemsPerRow(), 16);
    EXPECT_EQ(inPoints->getItemsPerColumn(), 4);
    inPoints->release();
    auto* inPixels = new PlainAtlasNode();
    inPixels->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(inPixels->initWithTexture(big, 16, 16, 4));
    EXPECT_EQ(inPixels->getItemsPerRow(), 32);
    EXPECT_EQ(inPixels->getItemsPerColumn(), 8);
    inPixels->release();
    director->setContentScaleFactor(1.0f);

    // Colours premultiplied by opacity; the colour set is what is answered.
    Texture2D* texture = whiteTexture(16, 16);
    TwoSquares* node = TwoSquares::create(texture);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED) << "the texture is not premultiplied";
    node->setOpacityModifyRGB(true);
    node->setOpacity(128);
    node->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(node->getColor(), Color3B(255, 128, 0));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(128, 64, 0));
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->getColor(), Color3B(255, 128, 0));
    node->setOpacity(255);
    node->setColor(Color3B::WHITE);

    // Bad item sizes and counts beyond the atlas are refused.
    auto* refused = new PlainAtlasNode();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(refused->initWithTexture(texture, 0, 16, 1));
    node->setQuadsToDraw(3);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("item size 0 x 16"), std::string::npos) << output;
    EXPECT_NE(output.find("3 quads to draw refused"), std::string::npos) << output;
    EXPECT_EQ(node->getQuadsToDraw(), 2);
    refused->release();

    // Both quads, batched by the renderer into one draw call.
    node->updateAtlasValues();
    Scene* scene = Scene::create();
    scene->addChild(node);
    director->runWithScene(scene);
    director->mainLoop();
    expectPixel(8, 8, 255, 0, 0, "first quad");
    expectPixel(40, 8, 0, 0, 255, "second quad");
    expectPixel(24, 8, 0, 0, 0, "between");
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);

    node->setQuadsToDraw(1);
    director->mainLoop();
    expectPixel(8, 8, 255, 0, 0, "first quad");
    expectPixel(40, 8, 0, 0, 0, "second quad no longer drawn");

    // No quads: the command still goes out, empty.
    node->setQuadsToDraw(0);
    director->mainLoop();
    expectPixel(8, 8, 0, 0, 0, "nothing drawn");
    EXPECT_EQ(node->getQuadCommand().getVertexCount(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace ember
