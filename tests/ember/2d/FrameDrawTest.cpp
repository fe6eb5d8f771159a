// A scene of coloured layers drawn through the director's whole frame into
// an offscreen GL ES 2.0 surface, and the pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/Renderer.h"
#include "support/HeadlessGL.h"

namespace ember {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

struct Rgb
{
    int r, g, b;
};

// The pixel at (x, y), origin bottom left.
Rgb pixelAt(HeadlessGLView* view, int x, int y)
{
    const std::vector<uint8_t> pixel = view->readPixels(x, y, 1, 1);
    if (pixel.size() != 4) return {-1, -1, -1};
    return {pixel[0], pixel[1], pixel[2]};
}

void expectPixel(HeadlessGLView* view, int x, int y, Rgb expected, const char* what)
{
    const Rgb actual = pixelAt(view, x, y);
    // Blending rounds differently between drivers.
    EXPECT_NEAR(actual.r, expected.r, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(actual.g, expected.g, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(actual.b, expected.b, 2) << what << " at " << x << "," << y;
}

TEST(FrameDrawTest, LayersDrawThroughTheDirectorsFrame)
{
    std::string error;
    HeadlessGLContext* context = test::headlessGLContext(kWidth, kHeight, &error);
    if (!context) GTEST_SKIP() << "no headless GL ES context: " << error;
    HeadlessGLView* view = HeadlessGLView::createWithContext(context, &error);
    ASSERT_NE(view, nullptr) << error;
    view->retain();

    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    EXPECT_EQ(director->getWinSize(), Size(kWidth, kHeight));
    director->setProjection(Director::Projection::_2D);
    director->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));

    Scene* scene = Scene::create();
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 240, 320);
    scene->addChild(red);
    LayerColor* green = LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
    green->setPosition(Vec2(300, 50));
    scene->addChild(green);
    // Half-transparent white over the red, blended by its alpha.
    LayerColor* veil = LayerColor::create(Color4B(255, 255, 255, 128), 100, 50);
    veil->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    veil->setPosition(Vec2(0, 200));
    scene->addChild(veil, 1);

    director->runWithScene(scene);
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_GT(director->getRenderer()->getDrawnBatches(), 0);

    expectPixel(view, 10, 10, {255, 0, 0}, "red layer");
    expectPixel(view, 239, 319, {255, 0, 0}, "red layer's far corner");
    expectPixel(view, 240, 10, {0, 0, 255}, "clear colour right of the red layer");
    expectPixel(view, 350, 100, {0, 255, 0}, "green layer");
    expectPixel(view, 350, 151, {0, 0, 255}, "clear colour above the green layer");
    expectPixel(view, 50, 225, {255, 128, 128}, "veil over red");

    // The next frame draws the tree as it is then.
    green->setPosition(Vec2(300, 200));
    director->mainLoop();
    expectPixel(view, 350, 100, {0, 0, 255}, "where the green layer was");
    expectPixel(view, 350, 250, {0, 255, 0}, "where the green layer went");

    // The three-dimensional projection shows the plane z = 0 at very nearly
    // one point per pixel: the middle of each layer stays in place.
    director->setProjection(Director::Projection::_3D);
    director->mainLoop();
    expectPixel(view, 120, 100, {255, 0, 0}, "red layer in 3D");
    expectPixel(view, 350, 250, {0, 255, 0}, "green layer in 3D");
    expectPixel(view, 420, 40, {0, 0, 255}, "clear colour in 3D");

    // A loaded configuration rebuilds the lighting programs; drawing goes on.
    director->getEventDispatcher()->dispatchCustomEvent(Configuration::CONFIG_FILE_LOADED);
    EXPECT_GT(GLProgramCache::getInstance()->size(), 0u);
    director->mainLoop();
    expectPixel(view, 120, 100, {255, 0, 0}, "red layer after the reload");

    // End: the next pass resets the director and ends the view.
    director->end();
    director->mainLoop();
    EXPECT_FALSE(view->isOpenGLReady());
    view->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace ember
