// A director drawing into a small offscreen GL ES 2.0 surface (1 point = 1
// pixel, origin bottom left), for the draw and clipping node tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ember/2d/DrawNode.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Director.h"
#include "ember/math/Vec2.h"
#include "ember/platform/linux/HeadlessGLContext.h"
#include "ember/platform/linux/HeadlessGLView.h"

namespace ember::test {

inline constexpr int kDrawSurfaceSize = 64;

// One context per process, never torn down: unloading Mesa's driver at
// teardown would leave its last allocations to the leak checker.
inline HeadlessGLContext* drawTestContext(std::string* error)
{
    static std::string reason;
    static HeadlessGLContext* context = [] {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        return HeadlessGLContext::create(kDrawSurfaceSize, kDrawSurfaceSize, &reason).release();
    }();
    *error = reason;
    return context;
}

struct Rgb
{
    int r, g, b;
};

class DrawSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        HeadlessGLContext* context = drawTestContext(&error);
        if (!context) GTEST_SKIP() << "no headless GL ES context: " << error;
        view = HeadlessGLView::createWithContext(context, &error);
        ASSERT_NE(view, nullptr) << error;
        view->retain();
        director = Director::getInstance();
        director->setOpenGLView(view);
        director->setProjection(Director::Projection::_2D);
        director->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    }
    void TearDown() override
    {
        if (!view)
            return;
        // The next pass resets the director and ends the view (the context
        // stays).
        director->end();
        director->mainLoop();
        view->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    Rgb pixel(int x, int y) const
    {
        const std::vector<uint8_t> rgba = view->readPixels(x, y, 1, 1);
        if (rgba.size() != 4) return {-1, -1, -1};
        return {rgba[0], rgba[1], rgba[2]};
    }

    void expectPixel(int x, int y, Rgb expected, const char* what) const
    {
        const Rgb actual = pixel(x, y);
        EXPECT_NEAR(actual.r, expected.r, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(actual.g, expected.g, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(actual.b, expected.b, 4) << what << " at " << x << "," << y;
    }

    HeadlessGLView* view = nullptr;
    Director* director = nullptr;
};

// A draw node filled with one axis-aligned rectangle.
inline DrawNode* rectangleNode(float x0, float y0, float x1, float y1, const Color4F& color)
{
    DrawNode* node = DrawNode::create();
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    node->drawPolygon(corners, 4, color, 0.0f, color);
    return node;
}

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};

} // namespace ember::test
