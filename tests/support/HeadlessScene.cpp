#include "support/HeadlessScene.h"

#include <cstdint>
#include <vector>

#include "ember/base/AutoreleasePool.h"
#include "support/HeadlessGL.h"

namespace ember::test {

bool HeadlessScene::openScene(int width, int height, std::string* skipReason)
{
    std::string error;
    HeadlessGLContext* context = headlessGLContext(width, height, &error);
    if (!context) {
        *skipReason = "no headless GL ES context: " + error;
        return false;
    }
    view = HeadlessGLView::createWithContext(context, &error);
    if (!view) {
        ADD_FAILURE() << "no headless view: " << error;
        *skipReason = error;
        return false;
    }
    view->retain();
    director = Director::getInstance();
    director->setOpenGLView(view);
    director->setProjection(Director::Projection::_2D);
    director->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    return true;
}

void HeadlessScene::closeScene()
{
    if (!view) return;
    director->end();
    director->mainLoop();
    view->release();
    view = nullptr;
    director = nullptr;
    PoolManager::getInstance()->getCurrentPool()->clear();
}

Rgb HeadlessScene::pixel(int x, int y) const
{
    const std::vector<uint8_t> rgba = view ? view->readPixels(x, y, 1, 1) : std::vector<uint8_t>{};
    if (rgba.size() != 4) return {-1, -1, -1};
    return {rgba[0], rgba[1], rgba[2]};
}

void HeadlessScene::expectPixel(int x, int y, Rgb expected, const std::string& what, int tolerance) const
{
    const Rgb actual = pixel(x, y);
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what << " at " << x << "," << y;
}

} // namespace ember::test
