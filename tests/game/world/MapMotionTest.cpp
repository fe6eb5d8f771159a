// The world map's drag share at the edges, its zoom steps and its glide.
#include <gtest/gtest.h>

#include "game/world/MapMotion.h"

namespace {

using ember::Vec2;

TEST(MapMotion, DragShareShrinksAsAnEdgeComesInside)
{
    struct Case
    {
        float position, extent, view, factor;
    };
    const Case cases[] = {
        {0, 2000, 960, 1.0f},       // covering the screen
        {-500, 2000, 960, 1.0f},    // right edge still beyond the screen
        {240, 2000, 960, 0.75f},    // left edge a quarter inside
        {960, 2000, 960, 0.0f},     // a full screen inside: no move
        {1500, 2000, 960, 0.0f},    // beyond
        {-1520, 2000, 960, 0.5f},   // right edge half inside
        {-2000, 2000, 960, 0.0f},   // right edge at the left side
        {-2600, 2000, 960, 0.0f},   // never against the finger
        {0, 2000, 0, 0.0f},         // no screen
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(dragFactor(c.position, c.extent, c.view), c.factor) << c.position << " of " << c.extent;
    }
}

TEST(MapMotion, ZoomMovesOneStepPerEventWithinTheLimits)
{
    EXPECT_FLOAT_EQ(pinchMapScale(1.0f, 100, 101), 1.03f);
    EXPECT_FLOAT_EQ(pinchMapScale(1.0f, 100, 400), 1.03f) << "a step whatever the distance";
    EXPECT_FLOAT_EQ(pinchMapScale(1.0f, 100, 40), 0.97f);
    EXPECT_FLOAT_EQ(pinchMapScale(1.0f, 100, 100), 1.0f);
    EXPECT_FLOAT_EQ(pinchMapScale(1.19f, 1, 2), 1.2f);
    EXPECT_FLOAT_EQ(pinchMapScale(1.2f, 1, 2), 1.2f);
    EXPECT_FLOAT_EQ(pinchMapScale(0.71f, 2, 1), 0.7f);
    EXPECT_FLOAT_EQ(zoomMapScale(1.0f, 3), 1.09f);
    EXPECT_FLOAT_EQ(zoomMapScale(1.0f, -20), 0.7f);
    EXPECT_FLOAT_EQ(zoomMapScale(1.0f, 20), 1.2f);
}

TEST(MapMotion, GlideDecaysAndStops)
{
    const Vec2 extent(2000, 1600);
    const Vec2 view(960, 640);
    Vec2 position(-400, -300);
    Vec2 velocity(-20, 10);
    GlideFrame frame = glideMap(position, extent, view, velocity, 0.1f);
    // Half the velocity goes in a tenth of a second; the map moves against
    // it (the velocity is the negated drag).
    EXPECT_EQ(frame.velocity, Vec2(-10, 5));
    EXPECT_EQ(frame.step, Vec2(10, -5));
    EXPECT_FALSE(frame.stopped);

    int frames = 0;
    while (!frame.stopped && frames < 1000) {
        position += frame.step;
        frame = glideMap(position, extent, view, frame.velocity, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_TRUE(frame.stopped);
    EXPECT_LT(frames, 200);
}

TEST(MapMotion, SpringPullsEdgesBackAndStopsThatAxis)
{
    const Vec2 extent(2000, 1600);
    const Vec2 view(960, 640);
    // Left edge 100 inside, bottom edge beyond: x springs, y glides.
    GlideFrame frame = glideMap(Vec2(100, -200), extent, view, Vec2(30, 30), 0.1f);
    EXPECT_FLOAT_EQ(frame.step.x, -50.0f);
    EXPECT_FLOAT_EQ(frame.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(frame.velocity.y, 15.0f);
    // Right edge 60 inside: pulled right.
    frame = glideMap(Vec2(-1100, -200), extent, view, Vec2(), 0.1f);
    EXPECT_FLOAT_EQ(frame.step.x, 30.0f);
    // A map smaller than the screen stays between the screen's edges.
    frame = glideMap(Vec2(-10, 0), Vec2(700, 560), Vec2(1136, 640), Vec2(), 0.1f);
    EXPECT_FLOAT_EQ(frame.step.x, 5.0f);
    frame = glideMap(Vec2(500, 0), Vec2(700, 560), Vec2(1136, 640), Vec2(), 0.1f);
    EXPECT_FLOAT_EQ(frame.step.x, -32.0f);
    // A long frame does not throw the map past where it rests.
    frame = glideMap(Vec2(100, -200), extent, view, Vec2(30, 30), 2.0f);
    EXPECT_FLOAT_EQ(frame.step.x, -100.0f);
    EXPECT_EQ(frame.velocity.y, 0.0f);
}

} // namespace
