// The specks that have the GL driver build its code before the fight: drawn
// at the middle of the window wherever their parent stands, in each
// blending, and hidden under what is drawn over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/renderer/Texture2D.h"
#include "game/battle/board/DrawingWarmUp.h"
#include "support/HeadlessScene.h"

namespace {

using ember::test::HeadlessSceneTest;

class DrawingWarmUpTest : public HeadlessSceneTest
{
protected:
    // A texture of one opaque colour.
    static ember::Texture2D* solid(int side, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < side * side; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
        auto* texture = new (std::nothrow) ember::Texture2D();
        if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                   ember::Texture2D::PixelFormat::RGBA8888, side, side,
                                   ember::Size(static_cast<float>(side), static_cast<float>(side)))) {
            texture->release();
            return nullptr;
        }
        texture->autorelease();
        return texture;
    }
};

TEST_F(DrawingWarmUpTest, SpecksAreDrawnAtTheMiddleAndHiddenUnderWhatIsDrawnOverThem)
{
    ember::Scene* scene = ember::Scene::create();
    // A parent far from the window's origin, as the board stands.
    ember::Node* board = ember::Node::create();
    board->setPosition(-100.0f, 37.0f);
    scene->addChild(board);
    DrawingWarmUp* warmUp = DrawingWarmUp::create();
    ASSERT_NE(warmUp, nullptr);
    ember::Texture2D* red = solid(16, 255, 0, 0);
    ASSERT_NE(red, nullptr);
    warmUp->addTexture(red);
    // One speck in the texture's own blending, one additive.
    EXPECT_EQ(warmUp->getChildrenCount(), 2u);
    board->addChild(warmUp, -1);
    director->runWithScene(scene);

    EXPECT_FALSE(warmUp->drawn());
    director->mainLoop();
    EXPECT_TRUE(warmUp->drawn());
    expectPixel(32, 32, ember::test::kRed, "a speck at the middle");
    expectPixel(24, 32, ember::test::kBlack, "nothing beside it");

    // A cover drawn after the specks, as the map is.
    ember::Sprite* cover = ember::Sprite::createWithTexture(solid(64, 0, 255, 0));
    cover->setPosition(132.0f, -5.0f);
    board->addChild(cover, 0);
    director->mainLoop();
    expectPixel(32, 32, ember::test::kGreen, "the specks under the cover");
}

} // namespace
