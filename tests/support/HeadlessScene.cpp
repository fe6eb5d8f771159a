/*
 * Puts a director on an offscreen view, runs its frames by hand, reads pixels back and sends
 * touches. `openScene` has to succeed before frames, taps or the stepped clock are used, because
 * they go straight through `director` and `view`. With the stepped clock installed, time moves
 * only as `frames` draws, so animations do not depend on the machine's speed.
 */
#include "support/HeadlessScene.h"

#include <cstdint>
#include <vector>

#include "ember/base/AutoreleasePool.h"
#include "ember/ui/UiInspector.h"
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
    // Keeps the view alive through the pool's clearing and the director's purge; `closeScene`
    // gives this reference back.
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
    // The purge requested by `end()` is carried out in this pass, so the view is released only
    // afterwards.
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

void HeadlessScene::useSteppedClock()
{
    director->setTimeSource([this] { return clock; });
}

void HeadlessScene::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        // Stepped before the frame, so the frame already sees the new time. Sixty frames add
        // 1.00002 s.
        clock += std::chrono::microseconds(16667);
        director->mainLoop();
    }
}

int HeadlessScene::framesUntil(const std::function<bool()>& done, int limit)
{
    int ran = 0;
    // `done` is asked before the first frame, so a condition that already holds returns 0. It is
    // not asked again once `limit` frames have run.
    while (ran < limit && !done()) {
        frames(1);
        ++ran;
    }
    return ran;
}

::testing::AssertionResult HeadlessScene::tapListed(const std::string& name)
{
    for (const ui::inspector::TapButton& button : ui::inspector::listScreen().buttons) {
        if (button.name != name) continue;
        intptr_t id = 1;
        // The first button with the name is used. Halving as a float keeps the exact centre: x 10
        // and width 5 give 12.5.
        float x = static_cast<float>(button.rect.x) + static_cast<float>(button.rect.width) / 2;
        float y = static_cast<float>(button.rect.y) + static_cast<float>(button.rect.height) / 2;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << name << " is not listed";
}

} // namespace ember::test
