#include "ember/platform/linux/EmDirectorCaller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeFrameClock.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/platform/GLView.h"

namespace ember {
namespace {

using test::FakeFrameClock;

// A view without a surface; its end destroys the frame driver, as the
// window's does.
class DriverEndingView : public GLView
{
public:
    bool ended = false;
    void end() override
    {
        ended = true;
        EmDirectorCaller::destroy();
    }
    bool isOpenGLReady() override { return !ended; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

class EmDirectorCallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_shared<FakeFrameClock>();
        caller = EmDirectorCaller::sharedDirectorCaller();
        ASSERT_NE(caller, nullptr);
        caller->setClock(clock);
        director = Director::getInstance();
        director->getEventDispatcher()->setEnabled(true);
        director->setTimeSource([this] { return clock->now(); });
        director->runWithScene(Scene::create());
    }
    void TearDown() override
    {
        EmDirectorCaller::destroy();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Calls `onFrame` with the frame's number (from 1) after each drawn frame.
    void onEachFrame(std::function<void(int)> onFrame)
    {
        auto* listener = EventListenerCustom::create(Director::EVENT_AFTER_DRAW,
                                                     [this, onFrame](EventCustom*) { onFrame(++frames); });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    std::shared_ptr<FakeFrameClock> clock;
    EmDirectorCaller* caller = nullptr;
    Director* director = nullptr;
    int frames = 0;
};

TEST_F(EmDirectorCallerTest, IntervalCountsWholeRefreshes)
{
    struct Case
    {
        double seconds;
        int interval;
        double period;
    };
    const Case cases[] = {
        {static_cast<double>(1.0f / 60.0f), 1, 1.0 / 60.0},
        {1.0 / 30.0, 2, 2.0 / 60.0},
        {0.025, 1, 1.0 / 60.0},
        {0.02, 1, 1.0 / 60.0},
        {0.25, 15, 0.25},
        // Faster than the display: every refresh.
        {0.001, 0, 1.0 / 60.0},
        {-1.0, 0, 1.0 / 60.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        caller->stopMainLoop();
        caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(caller->interval(), c.interval);
        EXPECT_NEAR(std::chrono::duration<double>(caller->tickPeriod()).count(), c.period, 1e-9);
        // A change of interval runs the loop again even after a stop.
        EXPECT_TRUE(caller->isMainLoopRunning());
    }
    caller->startMainLoop();
    caller->startMainLoop();
    EXPECT_TRUE(caller->isMainLoopRunning());
    caller->stopMainLoop();
    EXPECT_FALSE(caller->isMainLoopRunning());
}

TEST_F(EmDirectorCallerTest, RunsOneFramePerTickUntilThePurge)
{
    std::vector<double> frameTimes;
    std::vector<float> deltas;
    onEachFrame([&](int frame) {
        frameTimes.push_back(clock->elapsed());
        deltas.push_back(director->getDeltaTime());
        // A frame that overruns by a second: the next one follows at once,
        // then the beat resumes without a burst of catch-up frames.
        if (frame == 2) clock->advance(std::chrono::seconds(1));
        if (frame == 5) director->end();
    });
    caller->setAnimationInterval(1.0 / 30.0);
    caller->run();

    const double period = 2.0 / 60.0;
    ASSERT_EQ(frameTimes.size(), 5u);
    EXPECT_NEAR(frameTimes[0], 0.0, 1e-6);
    EXPECT_NEAR(frameTimes[1], period, 1e-6);
    EXPECT_NEAR(frameTimes[2], period + 1.0, 1e-6);
    EXPECT_NEAR(frameTimes[3], 2 * period + 1.0, 1e-6);
    EXPECT_NEAR(frameTimes[4], 3 * period + 1.0, 1e-6);
    // The director's delta follows the same clock.
    EXPECT_FLOAT_EQ(deltas[0], 0.0f);
    EXPECT_NEAR(deltas[1], period, 1e-5);
    EXPECT_NEAR(deltas[2], 1.0, 1e-5);
    EXPECT_NEAR(deltas[3], period, 1e-5);

    // Five frames and the purge pass; the loop stopped after it.
    EXPECT_EQ(caller->getFrameCount(), 5u);
    EXPECT_EQ(caller->getTickCount(), 6u);
    EXPECT_FALSE(caller->isMainLoopRunning());
}

TEST_F(EmDirectorCallerTest, InactiveTicksDrawNothing)
{
    onEachFrame([](int) {});
    caller->doCaller();
    EXPECT_EQ(frames, 1);

    caller->appDidBecomeInactive();
    EXPECT_FALSE(caller->isAppActive());
    caller->doCaller();
    caller->doCaller();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(caller->getTickCount(), 3u);

    caller->appDidBecomeActive();
    caller->doCaller();
    EXPECT_EQ(frames, 2);

    // The purge is not a frame: it runs even while inactive.
    caller->appDidBecomeInactive();
    director->end();
    caller->doCaller();
    EXPECT_FALSE(caller->isMainLoopRunning());
    director = nullptr;
}

TEST_F(EmDirectorCallerTest, AViewEndingInsideATickDestroysTheDriverAfterIt)
{
    auto* view = new DriverEndingView();
    director->setOpenGLView(view);
    onEachFrame([&](int frame) {
        if (frame == 2) director->end();
    });
    caller->startMainLoop();
    caller->run();
    EXPECT_TRUE(view->ended);
    EXPECT_EQ(EmDirectorCaller::existingDirectorCaller(), nullptr);
    EXPECT_EQ(frames, 2);
    view->release();
}

TEST_F(EmDirectorCallerTest, AClosedViewEndsTheDirector)
{
    auto* view = new DriverEndingView();
    director->setOpenGLView(view);
    onEachFrame([&](int frame) {
        if (frame == 3) view->ended = true;
    });
    caller->startMainLoop();
    caller->run();
    // The tick after the view closed purged the director; none was drawn.
    EXPECT_EQ(frames, 3);
    view->release();
}

} // namespace
} // namespace ember
