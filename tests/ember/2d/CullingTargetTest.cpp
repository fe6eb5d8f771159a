// Culling tests a node against the target it is drawn into, through the
// projection it is drawn with: a render texture larger than the window keeps
// what lands in the texture beyond the window, and a node lifted towards
// the eye under the 3D projection is kept while its magnified picture
// reaches into the window. Drawn for real into a small offscreen surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/2d/Camera.h"
#include "ember/2d/RenderTexture.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Renderer.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

constexpr int kWindow = test::kDrawSurfaceSize;

// A red square of the default white texture.
Sprite* redSquare(float x, float y, float side)
{
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, side, side));
    sprite->setColor(Color3B::RED);
    sprite->setPosition(x, y);
    return sprite;
}

bool isRed(const uint8_t* pixel)
{
    return pixel[0] > 200 && pixel[1] < 50 && pixel[2] < 50;
}

class CullingTargetTest : public test::HeadlessSceneTest
{
protected:
    // Draws one frame of the scene.
    void show(Scene* scene)
    {
        if (!director->getRunningScene()) {
            director->runWithScene(scene);
        } else {
            director->replaceScene(scene);
        }
        director->mainLoop();
    }

    // Red pixels of the window.
    int redOnScreen() const
    {
        const std::vector<uint8_t> pixels = view->readPixels(0, 0, kWindow, kWindow);
        int red = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) red += isRed(&pixels[i]);
        return red;
    }
};

TEST_F(CullingTargetTest, ARenderTextureLargerThanTheWindowKeepsWhatLandsInIt)
{
    // The texture is twice the window each way; window points 0 to 128
    // land in it, one to one.
    constexpr int kTexture = 2 * kWindow;
    const struct
    {
        const char* what;
        Vec2 at;
        bool drawn;
    } cases[] = {
        {"in the window", Vec2(20, 20), true},
        {"right of the window, in the texture", Vec2(100, 30), true},
        {"above and right of the window, in the texture", Vec2(100, 100), true},
        {"beyond the texture", Vec2(150, 150), false},
        {"below and left of the texture", Vec2(-20, -20), false},
    };
    for (const auto& c : cases) {
        Scene* scene = Scene::create();
        RenderTexture* target = RenderTexture::create(kTexture, kTexture);
        ASSERT_NE(target, nullptr);
        target->setAutoDraw(true);
        target->setClearFlags(GL_COLOR_BUFFER_BIT);
        target->setClearColor(Color4F(0, 0, 0, 1));
        target->addChild(redSquare(c.at.x, c.at.y, 16.0f));
        // Its own picture stays out of the window; its children are placed
        // from its origin.
        target->getSprite()->setVisible(false);
        scene->addChild(target);
        show(scene);
        EXPECT_EQ(director->getRenderer()->getSkippedDrawables(), c.drawn ? 0 : 1) << c.what;

        Image* image = target->newImage();
        ASSERT_NE(image, nullptr) << c.what;
        int red = 0;
        for (int i = 0; i < kTexture * kTexture; ++i) red += isRed(image->getData() + 4 * i);
        EXPECT_EQ(red, c.drawn ? 16 * 16 : 0) << c.what;
        if (c.drawn) {
            // Rows of the image run top down.
            const int x = static_cast<int>(c.at.x);
            const int y = kTexture - 1 - static_cast<int>(c.at.y);
            EXPECT_TRUE(isRed(image->getData() + 4 * (y * kTexture + x))) << c.what << ": at its place";
        }
        image->release();
    }
}

TEST_F(CullingTargetTest, UnderThePerspectiveANodeNearTheEyeCountsItsMagnifiedSize)
{
    director->setProjection(Director::Projection::_3D);
    constexpr float kSide = 40.0f;
    Scene* probe = Scene::create();
    show(probe);
    const Camera* camera = probe->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    // Lifted 20 and 30 towards the eye: about one and a half and twice as
    // wide as at depth 0. Where a point at the node's depth lands across
    // the window: an affine map (a + b x) at a fixed depth.
    struct Depth
    {
        float z, a, b;
    };
    std::vector<Depth> depths;
    for (const float z : {20.0f, 30.0f}) {
        const float a = camera->projectGL(Vec3(0, kWindow / 2.0f, z)).x;
        depths.push_back({z, a, camera->projectGL(Vec3(1, kWindow / 2.0f, z)).x - a});
    }
    for (const auto& [depth, a, b] : depths) {
        ASSERT_GT(b * kSide / 2.0f, 30.0f) << "the magnified half must reach past the centre's distance";

        const struct
        {
            const char* what;
            float centre; // where the node's centre lands, window pixels
            bool drawn;
        } cases[] = {
            {"centre in the window", 32.0f, true},
            // Unmagnified, its half (20) would not reach from -30, and its
            // edge would be taken for off screen; magnified it reaches in.
            {"centre left of the window, picture reaching in", -30.0f, true},
            {"wholly left of the window", -30.0f - b * kSide, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE("depth " + std::to_string(depth));
            Scene* scene = Scene::create();
            Sprite* sprite = redSquare((c.centre - a) / b, kWindow / 2.0f, kSide);
            sprite->setPositionZ(depth);
            scene->addChild(sprite);
            show(scene);
            EXPECT_EQ(director->getRenderer()->getSkippedDrawables(), c.drawn ? 0 : 1) << c.what;
            if (c.drawn) {
                EXPECT_GT(redOnScreen(), 0) << c.what;
            } else {
                EXPECT_EQ(redOnScreen(), 0) << c.what;
            }
        }
    }
}

} // namespace
} // namespace ember
