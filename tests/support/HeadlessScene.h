// A director drawing into a small offscreen GL ES 2.0 surface (1 point = 1
// pixel, origin bottom left, 2D projection, black clear colour), for tests
// that draw scenes and read the pixels back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/DrawNode.h"
#include "ember/platform/linux/HeadlessGLView.h"

namespace ember::test {

// The surface of the scene tests, in pixels on each side.
inline constexpr int kDrawSurfaceSize = 64;

struct Rgb
{
    int r, g, b;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kWhite{255, 255, 255};

// The view and director of one test; mixed into fixtures that have a base
// of their own.
class HeadlessScene
{
public:
    // Installs a `width` × `height` view in the director. False when this
    // machine has no GL ES context (the reason is in `skipReason`: the test
    // skips) or when the view cannot be made (a test failure).
    bool openScene(int width, int height, std::string* skipReason);
    // Runs the director's purge (which ends the view; the context stays)
    // and drops the pooled objects.
    void closeScene();

    // The pixel at (x, y); -1s when it cannot be read.
    Rgb pixel(int x, int y) const;
    // Within `tolerance` per channel: blending rounds differently between
    // drivers.
    void expectPixel(int x, int y, Rgb expected, const std::string& what, int tolerance = 4) const;
    void expectPixel(int x, int y, int r, int g, int b, const std::string& what) const
    {
        expectPixel(x, y, Rgb{r, g, b}, what);
    }

    // The director reads `clock`, which each drawn frame steps by 1/60 s.
    void useSteppedClock();
    void frames(int count);
    // Frames until `done` holds, at most `limit`; how many ran.
    int framesUntil(const std::function<bool()>& done, int limit);
    // A tap at the centre of the button that the screen inspector lists
    // under this name, the way a scripted player taps it.
    ::testing::AssertionResult tapListed(const std::string& name);

    HeadlessGLView* view = nullptr;
    Director* director = nullptr;
    Director::Clock::time_point clock{};
};

// The fixture for tests that need nothing else: `size` × `size` pixels, or
// `width` × `height`.
class HeadlessSceneTest : public ::testing::Test, public HeadlessScene
{
protected:
    explicit HeadlessSceneTest(int size = kDrawSurfaceSize) : _width(size), _height(size) {}
    HeadlessSceneTest(int width, int height) : _width(width), _height(height) {}

    void SetUp() override
    {
        std::string reason;
        if (!openScene(_width, _height, &reason)) GTEST_SKIP() << reason;
    }
    void TearDown() override { closeScene(); }

private:
    int _width;
    int _height;
};

using DrawSceneTest = HeadlessSceneTest;

// A draw node filled with one axis-aligned rectangle.
inline DrawNode* rectangleNode(float x0, float y0, float x1, float y1, const Color4F& color)
{
    DrawNode* node = DrawNode::create();
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    node->drawPolygon(corners, 4, color, 0.0f, color);
    return node;
}

} // namespace ember::test
