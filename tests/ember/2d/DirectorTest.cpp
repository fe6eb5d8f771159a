/*
 * Drives the director one mainLoop at a time and compares what it did with an expected list of log
 * entries. The recording scenes, the recording view, the endless action and the event listeners
 * append to a log that the fixture owns, so one comparison checks the order of calls across
 * several objects. Time comes from a fixture field that tests advance by hand. A test that ends or
 * destroys the director midway has to fetch the pointer again, because the singleton is rebuilt on
 * the next getInstance. Settings are read while a director is being created, so tests of settings
 * write them between destroying one and fetching the next.
 */
#include "ember/2d/Director.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ember/2d/Action.h"
#include "ember/2d/ActionManager.h"
#include "ember/2d/Camera.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Console.h"
#include "ember/base/EventCustom.h"
#include "ember/base/Scheduler.h"
#include "ember/math/Vec4.h"
#include "ember/platform/GLView.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/ImageCapabilities.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/Renderer.h"
#include "tests/ember/base/TrackedRef.h"

namespace ember {
namespace {

using Log = std::vector<std::string>;
using MST = Director::MATRIX_STACK_TYPE;
using namespace std::chrono_literals;

// A scene that writes its life-cycle calls, visits and destruction to a log.
class RecordingScene : public Scene
{
public:
    // The scene comes back autoreleased, so the pool's reference keeps it alive until the pool is
    // next cleared. Where "deleted" lands in an expected log therefore depends on who let go last,
    // the director or the pool.
    static RecordingScene* create(const std::string& name, Log* log)
    {
        auto* scene = new RecordingScene(name, log);
        scene->init();
        scene->autorelease();
        return scene;
    }

    // Each override logs before it calls the base class, so an entry marks the start of a step and
    // whatever the base call sets off is logged after it.
    void onEnter() override { record("enter"); Scene::onEnter(); }
    void onEnterTransitionDidFinish() override { record("enterDone"); Scene::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { record("exitStart"); Scene::onExitTransitionDidStart(); }
    void onExit() override { record("exit"); Scene::onExit(); }
    void cleanup() override { record("cleanup"); Scene::cleanup(); }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        record("visit");
        Scene::visit(renderer, parentTransform, parentFlags);
    }

private:
    RecordingScene(std::string name, Log* log) : _name(std::move(name)), _log(log) {}
    // The destructor still writes through the log pointer, so the log has to outlive the scene.
    // The fixture sees to that by destroying the director and clearing the pool in TearDown, while
    // its log member still exists.
    ~RecordingScene() override { record("deleted"); }

    void record(const char* what) { _log->push_back(_name + ":" + what); }

    std::string _name;
    // Borrowed from the test, not owned.
    Log* _log;
};

// A view without a surface that records the director's calls into it.
class RecordingView : public GLView
{
public:
    // The frame size is set before the view is handed out, so a test can choose a design
    // resolution right away and have the scale worked out against real numbers.
    static RecordingView* create(Log* log, float width, float height)
    {
        auto* view = new RecordingView(log);
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    // Logs the call and leaves the object alone, so the reference counts a test reads after a
    // purge come from retain and release, not from the view deleting itself.
    void end() override { _log->push_back("view:end"); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { _log->push_back("view:swap"); }
    void pollEvents() override { _log->push_back("view:poll"); }
    void setIMEKeyboardState(bool) override {}

private:
    explicit RecordingView(Log* log) : _log(log) {}
    Log* _log;
};

// Gives each test a director whose clock stands still until the test moves it, plus one log shared
// by the recorders. There is no view unless a test installs one, so the window size starts at
// zero.
class DirectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        // The lambda reads the fixture's field through this, so the director must not outlive the
        // fixture. The source is set on this director; tests that build a second one do not set it
        // again.
        director->setTimeSource([this] { return now; });
        // Installing the GL view enables the dispatcher; there is no view here.
        director->getEventDispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        // The director goes first and drops its references, then the pool drops the ones it still
        // holds. Recording objects that die in either step can still write to the log.
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Records every director event and a per-frame scheduler callback.
    void recordFrameSteps()
    {
        // The string pointers double as log entries, which is why the expected logs below spell
        // out names such as director_before_update.
        for (const char* name : {Director::EVENT_BEFORE_UPDATE, Director::EVENT_AFTER_UPDATE,
                                 Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW, Director::EVENT_RESET,
                                 Director::EVENT_PROJECTION_CHANGED})
        {
            // The lambda copies name because the loop variable is gone by the time an event
            // arrives.
            director->getEventDispatcher()->addCustomEventListener(
                name, [this, name](EventCustom* event) {
                    log.push_back(name);
                    // The reset event is sent with null user data, while the other five carry the
                    // director itself.
                    const bool resetEvent = std::string(name) == Director::EVENT_RESET;
                    EXPECT_EQ(event->getUserData(), resetEvent ? nullptr : static_cast<void*>(director)) << name;
                });
        }
        // The address of updateTarget is the key of this entry. The reset test uses the same key
        // to ask whether the work is still scheduled.
        director->getScheduler()->registerPerFrame([this](float) { log.push_back("update"); }, &updateTarget, 0,
                                                   false);
    }

    // Leaves `scene` running after one frame, with the log emptied.
    void runScene(Scene* scene)
    {
        // runWithScene merely makes the scene the next one; it is entered during the following
        // frame, so a frame has to pass before the scene counts as running. That frame also clears
        // the pool, which leaves the director as the holder of a freshly created scene.
        director->runWithScene(scene);
        director->mainLoop();
        log.clear();
    }

    // Not owned. It dangles once the director is purged or destroyed, until the test assigns
    // getInstance to it again.
    Director* director = nullptr;
    // Starts at the clock's zero point. As long as a test does not add to it, frames measure no
    // elapsed time.
    Director::Clock::time_point now{};
    Log log;
    test::TrackedRef updateTarget;
};

// Pins the state of a director that has neither view nor scene: subsystems are present, the window
// size is zero, and the interval is 1/60 of a second.
TEST_F(DirectorTest, InitCreatesSubsystemsAndInstallsTheConsole)
{
    EXPECT_NE(director->getScheduler(), nullptr);
    EXPECT_NE(director->getActionManager(), nullptr);
    EXPECT_NE(director->getEventDispatcher(), nullptr);
    EXPECT_NE(director->getRenderer(), nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
    EXPECT_NE(director->getTextureCache(), nullptr);
    ASSERT_NE(director->getConsole(), nullptr);
    // The log console is a static pointer to this director's own console, so it has to be null
    // again after a purge; the tests that end the director check that.
    EXPECT_EQ(Console::getLogConsole(), director->getConsole());
    // Actions advance because the manager is itself a per-frame entry of the scheduler, registered
    // under its own address.
    EXPECT_TRUE(director->getScheduler()->hasPerFrameEntry(director->getActionManager()));
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(director->getWinSize(), Size::ZERO);
    EXPECT_TRUE(director->isValid());
    EXPECT_EQ(Director::getInstance(), director);
}

// An endless action that records each step.
class RecordingAction : public Action
{
public:
    // Starts with one reference that belongs to the creator, so the test must release it after
    // handing the action to the manager.
    explicit RecordingAction(Log* log) : _log(log) {}
    Action* clone() const override
    {
        auto* copy = new RecordingAction(_log);
        copy->autorelease();
        return copy;
    }
    // The action does not finish by itself, so the manager keeps it until it is removed
    // explicitly.
    bool isDone() const override { return false; }
    void step(float) override { _log->push_back("action"); }

private:
    Log* _log;
};

// The rival callback gets INT_MIN + 1, the second smallest int there is. If the action still steps
// first, the manager's entry sorts ahead of practically any priority a caller could choose.
TEST_F(DirectorTest, ActionsStepBeforeEveryOtherPerFrameCallback)
{
    director->getScheduler()->registerPerFrame([this](float) { log.push_back("callback"); }, &updateTarget,
                                               INT_MIN + 1, false);
    Node* node = Node::create();
    auto* action = new RecordingAction(&log);
    director->getActionManager()->addAction(action, node, false);
    action->release();
    director->mainLoop();
    EXPECT_EQ(log, (Log{"action", "callback"}));
    // The endless action would otherwise stay registered with its pointer to the log.
    director->getActionManager()->removeAllActions();
}

// The first frame shows where a scene switch belongs: after the update events and before the
// visit. A scene set before the frame is therefore entered and visited within it, but misses that
// frame's update.
TEST_F(DirectorTest, FrameRunsItsStepsInOrder)
{
    recordFrameSteps();
    auto* scene = RecordingScene::create("A", &log);
    director->runWithScene(scene);
    director->mainLoop();
    EXPECT_EQ(log, (Log{"director_before_update", "update", "director_after_update", "A:enter", "A:enterDone",
                        "A:visit", "director_after_visit", "director_after_draw"}));
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(director->getTotalFrames(), 1u);

    log.clear();
    director->mainLoop();
    // The second frame has no switch to make, so the enter calls are gone and the remaining steps
    // keep their order.
    EXPECT_EQ(log, (Log{"director_before_update", "update", "director_after_update", "A:visit",
                        "director_after_visit", "director_after_draw"}));
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

// With nothing to visit, the after-visit event is left out along with the visit, while the
// after-draw event still goes out. Listeners cannot count on getting the two as a pair.
TEST_F(DirectorTest, FrameWithoutSceneSkipsTheVisit)
{
    recordFrameSteps();
    director->mainLoop();
    EXPECT_EQ(log, (Log{"director_before_update", "update", "director_after_update", "director_after_draw"}));
}

// The listener overwrites the top of the stack in the middle of the frame. The old value is back
// afterwards, which holds only if the frame works on a pushed copy and pops it at the end.
TEST_F(DirectorTest, FrameLeavesTheModelViewStackAsItFoundIt)
{
    Mat4 translated;
    translated.m[12] = 5.0f;
    director->loadMatrix(MST::MATRIX_STACK_MODELVIEW, translated);
    Mat4 seen;
    auto* scene = RecordingScene::create("A", &log);
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_VISIT, [&](EventCustom*) {
        // The copy starts out equal to the matrix below it, so the value loaded before the frame
        // is what a listener sees here.
        seen = director->getMatrix(MST::MATRIX_STACK_MODELVIEW);
        director->loadIdentityMatrix(MST::MATRIX_STACK_MODELVIEW);
    });
    director->runWithScene(scene);
    director->mainLoop();
    EXPECT_EQ(seen, translated);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translated);
}

TEST_F(DirectorTest, AutoreleasePoolIsClearedAfterEachFrame)
{
    std::vector<int> destroyed;
    (new test::TrackedRef(&destroyed, 1))->autorelease();
    // Object 1 was autoreleased outside any frame and goes at the end of the next one.
    director->mainLoop();
    EXPECT_EQ(destroyed, std::vector<int>{1});

    // An object autoreleased during the frame lives until the frame ends.
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_UPDATE, [&](EventCustom*) {
        (new test::TrackedRef(&destroyed, 2))->autorelease();
    });
    // After-draw comes late in the frame but before the pool is cleared. The list then holds
    // object 1 alone, so object 2 is still usable.
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW, [&](EventCustom*) {
        EXPECT_EQ(destroyed.size(), 1u);
    });
    director->mainLoop();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

// Clearing the pool is the work of mainLoop, not of drawScene. Code that calls drawScene directly
// keeps its autoreleased objects until a main loop pass or an explicit clear.
TEST_F(DirectorTest, DrawSceneAloneLeavesThePool)
{
    std::vector<int> destroyed;
    auto* object = new test::TrackedRef(&destroyed, 1);
    object->autorelease();
    director->drawScene();
    EXPECT_TRUE(destroyed.empty());
    director->mainLoop();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

// The log stays completely empty, so stopping suppresses the update events and the scheduler as
// well as the drawing.
TEST_F(DirectorTest, StoppedAnimationDoesNotDraw)
{
    recordFrameSteps();
    director->stopAnimation();
    EXPECT_FALSE(director->isValid());
    director->mainLoop();
    EXPECT_TRUE(log.empty());
    director->startAnimation();
    director->mainLoop();
    EXPECT_FALSE(log.empty());
}

TEST_F(DirectorTest, DeltaTimeFollowsTheClock)
{
    // The optional call in before runs ahead of the clock's advance. A zero expected after it
    // shows that the time passed since that call is thrown away too.
    struct Step
    {
        const char* what;
        std::chrono::nanoseconds advance;
        void (*before)(Director*);
        float expected;
    };
    // The rows share one director and one clock, so each delta is measured from the row above and
    // their order matters. In the third row 16,000,999 ns is cut to 16,000 microseconds, giving
    // 0.016; the dropped 999 ns would be far outside the tolerance of a float comparison. The last
    // row shows that a forced zero lasts for one frame.
    const Step steps[] = {
        {"first frame after runWithScene", 3s, [](Director* d) { d->runWithScene(Scene::create()); }, 0.0f},
        {"a normal frame", 16ms, nullptr, 0.016f},
        {"nanoseconds below a microsecond are dropped", 16'000'999ns, nullptr, 0.016f},
        {"a stall is delivered whole", 5s, nullptr, 5.0f},
        {"a clock that steps back gives zero", -1s, nullptr, 0.0f},
        {"first frame after startAnimation", 2s, [](Director* d) { d->startAnimation(); }, 0.0f},
        {"forced zero", 2s, [](Director* d) { d->setNextDeltaTimeZero(true); }, 0.0f},
        {"back to measuring", 250ms, nullptr, 0.25f},
    };
    for (const Step& step : steps)
    {
        if (step.before) step.before(director);
        now += step.advance;
        director->mainLoop();
        EXPECT_FLOAT_EQ(director->getDeltaTime(), step.expected) << step.what;
    }
}

// The delta reads zero straight after resume and again after the next frame, so neither the 1 s
// spent paused nor the 3 s that follow reach the game. Measuring starts over from that frame, and
// the next 20 ms come out as 0.02.
TEST_F(DirectorTest, FirstFrameAfterResumeHasZeroDelta)
{
    director->runWithScene(Scene::create());
    director->mainLoop();
    director->pause();
    now += 1s;
    director->mainLoop();
    director->resume();
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.0f);
    now += 3s;
    director->mainLoop();
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.0f);
    now += 20ms;
    director->mainLoop();
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.02f);
}

// While paused, the interval becomes 0.25 s, and a frame loses both update events and the
// scheduler step but still visits and draws. The second of clock time added here is not handed to
// the scheduler.
TEST_F(DirectorTest, PauseStopsTheSchedulerButKeepsDrawing)
{
    recordFrameSteps();
    runScene(RecordingScene::create("A", &log));

    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    now += 1s;
    director->mainLoop();
    EXPECT_EQ(log, (Log{"A:visit", "director_after_visit", "director_after_draw"}));

    log.clear();
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    director->mainLoop();
    EXPECT_EQ(log.front(), "director_before_update");
    EXPECT_EQ(log[1], "update");
}

// The first pause saves 1/30 and puts its own interval in place. If the second pause saved again,
// it would store the paused interval and resume could not get 1/30 back. The 0.5 set meanwhile
// takes effect but is lost on resume, and a second resume changes nothing.
TEST_F(DirectorTest, IntervalSetDuringPauseIsReplacedOnResume)
{
    director->setAnimationInterval(1.0f / 30.0f);
    director->pause();
    director->pause();
    director->setAnimationInterval(0.5f);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.5f);
    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30.0f);
    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30.0f);
}

// Replacing swaps the top of the stack at once, which keeps its size at 1, but no life-cycle call
// is made until the next frame.
TEST_F(DirectorTest, ReplaceSceneSwitchesAtTheNextFrame)
{
    runScene(RecordingScene::create("A", &log));
    auto* b = RecordingScene::create("B", &log);
    director->replaceScene(b);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(director->isSendCleanupToScene());
    EXPECT_EQ(director->getSceneStackSize(), 1u);

    director->mainLoop();
    // A is deleted before B is entered because runScene's frame already cleared the pool, so the
    // director's release is the last one.
    EXPECT_EQ(log, (Log{"A:exitStart", "A:exit", "A:cleanup", "A:deleted", "B:enter", "B:enterDone", "B:visit"}));
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(b->isRunning());
}

// B was pending but not entered, so it gets a cleanup without any exit calls. That cleanup happens
// inside the second replaceScene, not in the following frame.
TEST_F(DirectorTest, SecondReplaceInOneFrameDropsThePendingScene)
{
    runScene(RecordingScene::create("A", &log));
    director->replaceScene(RecordingScene::create("B", &log));
    auto* c = RecordingScene::create("C", &log);
    director->replaceScene(c);
    // Replacing with the scene already pending changes nothing.
    director->replaceScene(c);
    EXPECT_EQ(log, (Log{"B:cleanup"}));

    director->mainLoop();
    // B is never entered; its last reference goes with the frame's pool.
    EXPECT_EQ(log, (Log{"B:cleanup", "A:exitStart", "A:exit", "A:cleanup", "A:deleted", "C:enter", "C:enterDone",
                        "C:visit", "B:deleted"}));
    EXPECT_EQ(director->getRunningScene(), c);
}

// With no scene running, the call behaves like runWithScene, and since there is no old scene the
// cleanup flag stays false.
TEST_F(DirectorTest, ReplaceBeforeAnySceneRunsStartsIt)
{
    auto* a = RecordingScene::create("A", &log);
    director->replaceScene(a);
    EXPECT_FALSE(director->isSendCleanupToScene());
    director->mainLoop();
    EXPECT_EQ(log, (Log{"A:enter", "A:enterDone", "A:visit"}));
}

// The flag that separates push from replace shows in the log: a suspended scene gets the two exit
// calls, and a popped one also gets cleanup and is deleted. On its return, A is entered again with
// the same calls as the first time, so onEnter has to cope with being called more than once.
TEST_F(DirectorTest, PushKeepsTheSceneAndPopReturnsToIt)
{
    auto* a = RecordingScene::create("A", &log);
    runScene(a);
    auto* b = RecordingScene::create("B", &log);
    director->pushScene(b);
    director->mainLoop();
    // The suspended scene is exited but not cleaned up.
    EXPECT_EQ(log, (Log{"A:exitStart", "A:exit", "B:enter", "B:enterDone", "B:visit"}));
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    log.clear();
    director->popScene();
    director->mainLoop();
    EXPECT_EQ(log, (Log{"B:exitStart", "B:exit", "B:cleanup", "B:deleted", "A:enter", "A:enterDone", "A:visit"}));
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

// A push undone within the frame leaves the running scene alone: no exit,
// no cleanup, and its timers and actions go on.
TEST_F(DirectorTest, PushAndPopInOneFrameKeepTheRunningScene)
{
    auto* a = RecordingScene::create("A", &log);
    runScene(a);
    // Counts a callback keyed to scene A. An exit or a cleanup of A would interrupt it, and two
    // frames would then give fewer than 2 steps.
    int steps = 0;
    director->getScheduler()->registerPerFrame([&steps](float) { ++steps; }, a, 0, false);
    director->pushScene(RecordingScene::create("B", &log));
    director->popScene();
    director->mainLoop();
    director->mainLoop();
    // B leaves no cleanup entry, unlike a pending scene dropped by replaceScene. It just dies when
    // the first frame clears the pool, which is why its entry sits between the two visits.
    EXPECT_EQ(log, (Log{"A:visit", "B:deleted", "A:visit"}));
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(director->getNextScene(), nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(steps, 2);
}

// Popping the last scene only sets the purge flag; the work is done by the next main loop pass.
// The purge sends no exitStart, because it does not go through a scene switch.
TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector)
{
    runScene(RecordingScene::create("A", &log));
    director->popScene();
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
    director->mainLoop();
    EXPECT_EQ(log, (Log{"A:exit", "A:cleanup", "A:deleted"}));
    EXPECT_EQ(Console::getLogConsole(), nullptr);

    // The old pointer is dead after the purge, so the singleton has to be fetched, and thereby
    // rebuilt, before it is used.
    director = Director::getInstance();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    // A pop with nothing on the stack is refused.
    director->popScene();
    EXPECT_FALSE(director->isPurgeDirectorInNextLoop());
}

// A refused null leaves the stack empty and nothing pending, so the frame that follows runs as one
// without a scene.
TEST_F(DirectorTest, NullScenesAreRefused)
{
    director->runWithScene(nullptr);
    director->replaceScene(nullptr);
    director->pushScene(nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 0u);
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, ResetFollowsItsOrder)
{
    recordFrameSteps();
    auto* a = RecordingScene::create("A", &log);
    runScene(a);
    auto* pending = RecordingScene::create("B", &log);
    // The push is not followed by a frame, so at reset the stack holds both scenes while A is
    // still the running one.
    director->pushScene(pending);
    // Only the stack holds the pushed scene from here on.
    PoolManager::getInstance()->getCurrentPool()->clear();

    // This pointer is used again after the reset: the scheduler object survives it and only its
    // entries are removed.
    Scheduler* scheduler = director->getScheduler();
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_RESET, [&](EventCustom*) {
        // Scheduled work and the scene stack are still there when the event goes out.
        log.push_back(scheduler->hasPerFrameEntry(&updateTarget) ? "scheduled" : "unscheduled");
        // Gives the "2" in the expected log, for A and the pushed B.
        log.push_back(std::to_string(director->getSceneStackSize()));
    });

    director->reset();
    // A is exited and cleaned up before the event, and the scenes are deleted after it. B was not
    // entered, so it is deleted without a cleanup call.
    EXPECT_EQ(log, (Log{"A:exit", "A:cleanup", "director_reset", "scheduled", "2", "A:deleted", "B:deleted"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getNextScene(), nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 0u);
    EXPECT_FALSE(scheduler->hasPerFrameEntry(&updateTarget));
    EXPECT_FALSE(director->isValid());

    log.clear();
    director->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
    EXPECT_TRUE(log.empty()) << "listeners are removed";
}

// A sprite frame that runs `onDestroy` when it goes.
class WitnessFrame : public SpriteFrame
{
public:
    // The callback runs inside the destructor, so whatever it captures must still exist when the
    // last reference to the frame goes.
    explicit WitnessFrame(std::function<void()> onDestroy) : _onDestroy(std::move(onDestroy)) {}
    ~WitnessFrame() override { _onDestroy(); }

private:
    std::function<void()> _onDestroy;
};

TEST_F(DirectorTest, ResetLetsTheTextureCacheGoLast)
{
    // Starts as false, so the test also fails if reset does not destroy the frame at all.
    bool textureCacheWhenFramesWent = false;
    auto* frame = new WitnessFrame([&] { textureCacheWhenFramesWent = director->getTextureCache() != nullptr; });
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, "witness");
    // Leaves the sprite frame cache as the only holder, so the frame dies exactly when reset
    // empties that cache.
    frame->release();

    director->reset();
    EXPECT_TRUE(textureCacheWhenFramesWent);
    EXPECT_EQ(director->getTextureCache(), nullptr);
}

// end() marks the director and returns, which makes it usable from inside a frame; the empty log
// before the next pass shows this. The frame count of 0 afterwards tells a rebuilt director from
// the old one, which had already run a frame.
TEST_F(DirectorTest, EndPurgesAtTheNextPassAndLaterGetInstanceBuildsAFreshOne)
{
    runScene(RecordingScene::create("A", &log));
    director->end();
    EXPECT_TRUE(log.empty());
    director->mainLoop();
    EXPECT_EQ(log, (Log{"A:exit", "A:cleanup", "A:deleted"}));
    EXPECT_EQ(Console::getLogConsole(), nullptr);

    director = Director::getInstance();
    ASSERT_NE(director, nullptr);
    EXPECT_FALSE(director->isPurgeDirectorInNextLoop());
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(Console::getLogConsole(), director->getConsole());
}

// The first call destroys the fixture's director and the second finds none. TearDown may therefore
// call it too, whatever state a test leaves behind.
TEST_F(DirectorTest, DestroyInstanceWithoutDirectorIsHarmless)
{
    Director::destroyInstance();
    Director::destroyInstance();
    director = Director::getInstance();
    EXPECT_NE(director, nullptr);
}

// --- matrix stacks ------------------------------------------------------------

Mat4 translation(float x, float y, float z)
{
    // A new Mat4 is the identity and the layout is column-major, so elements 12 to 14 hold the
    // translation. Products of such matrices add up, which keeps expected values easy to read:
    // (1,2,3) times (10,20,30) gives (11,22,33).
    Mat4 mat;
    mat.m[12] = x;
    mat.m[13] = y;
    mat.m[14] = z;
    return mat;
}

// A push duplicates the top, so the multiply and the identity load change the copy and the pop
// brings (1,2,3) back.
TEST_F(DirectorTest, MatrixStacksPushLoadMultiplyAndPop)
{
    for (MST type : {MST::MATRIX_STACK_MODELVIEW, MST::MATRIX_STACK_PROJECTION, MST::MATRIX_STACK_TEXTURE})
    {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
        director->loadMatrix(type, translation(1, 2, 3));
        director->pushMatrix(type);
        EXPECT_EQ(director->getMatrix(type), translation(1, 2, 3));
        director->multiplyMatrix(type, translation(10, 20, 30));
        EXPECT_EQ(director->getMatrix(type), translation(11, 22, 33));
        director->loadIdentityMatrix(type);
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
        director->popMatrix(type);
        EXPECT_EQ(director->getMatrix(type), translation(1, 2, 3));
        // The last matrix of a stack is never popped.
        director->popMatrix(type);
        EXPECT_EQ(director->getMatrix(type), translation(1, 2, 3));
    }
    // The stacks are separate.
    director->loadIdentityMatrix(MST::MATRIX_STACK_TEXTURE);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(1, 2, 3));
    EXPECT_EQ(director->getProjectionMatrix(0), translation(1, 2, 3));

    // Resetting also brings back the depth, not just the values: each stack starts again from a
    // single identity matrix.
    director->resetMatrixStack();
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
}

// 7 is not one of the enum's kinds. Reads fall back to the model-view top, while load, push and
// pop are ignored, so the (9,9,9) appears nowhere.
TEST_F(DirectorTest, UnknownKindsReadModelViewAndChangeNothing)
{
    const auto unknown = static_cast<MST>(7);
    director->loadMatrix(MST::MATRIX_STACK_MODELVIEW, translation(4, 5, 6));
    director->loadMatrix(unknown, translation(9, 9, 9));
    director->pushMatrix(unknown);
    director->popMatrix(unknown);
    EXPECT_EQ(director->getMatrix(unknown), translation(4, 5, 6));
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION), Mat4::IDENTITY);
}

// pushModelView puts the given matrix on top as it is and does not multiply it with the one below.
// Pushing (0,5,0) over (4,0,0) reads back as (0,5,0), not (4,5,0).
TEST_F(DirectorTest, ModelViewPushMakesTheTopAndPopRestoresButKeepsTheLast)
{
    director->loadMatrix(MST::MATRIX_STACK_MODELVIEW, translation(1, 2, 3));
    director->pushModelView(translation(4, 0, 0));
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(4, 0, 0));
    director->pushModelView(translation(0, 5, 0));
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(0, 5, 0));
    director->popModelView();
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(4, 0, 0));
    director->popModelView();
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(1, 2, 3));

    // The last matrix stays, with a word in the log.
    testing::internal::CaptureStdout();
    director->popModelView();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("only its last matrix"), std::string::npos);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(1, 2, 3));
    // The refused pop must not have upset the stack, so a push and pop pair has to work as before.
    director->pushModelView(translation(7, 7, 7));
    director->popModelView();
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(1, 2, 3));
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION), Mat4::IDENTITY);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_TEXTURE), Mat4::IDENTITY);

    // Pushing a given matrix onto any stack is the push and load in one.
    for (MST type : {MST::MATRIX_STACK_MODELVIEW, MST::MATRIX_STACK_PROJECTION, MST::MATRIX_STACK_TEXTURE})
    {
        SCOPED_TRACE(static_cast<int>(type));
        const Mat4 below = director->getMatrix(type);
        director->pushMatrix(type, translation(9, 8, 7));
        EXPECT_EQ(director->getMatrix(type), translation(9, 8, 7));
        director->popMatrix(type);
        EXPECT_EQ(director->getMatrix(type), below);
    }
    director->pushMatrix(static_cast<MST>(7), translation(9, 9, 9));
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(1, 2, 3));
}

// Records the model-view top the director holds while it draws.
class ModelViewRecorder : public Node
{
public:
    static ModelViewRecorder* create()
    {
        auto* node = new ModelViewRecorder();
        node->init();
        node->autorelease();
        return node;
    }
    // Reads the director's stack and ignores the transform passed in, since the agreement between
    // the stack and the node is what the test is after.
    void draw(Renderer*, const Mat4&, uint32_t) override
    {
        seen = Director::getInstance()->getMatrix(MST::MATRIX_STACK_MODELVIEW);
    }
    Mat4 seen;
};

TEST_F(DirectorTest, EachNodeDrawsWithItsOwnModelViewOnTop)
{
    // The parent draws after a child below it and before one above it: each
    // child's pop must give the parent's matrix back.
    auto* scene = Scene::create();
    ModelViewRecorder* parent = ModelViewRecorder::create();
    ModelViewRecorder* below = ModelViewRecorder::create();
    ModelViewRecorder* above = ModelViewRecorder::create();
    // Position, rotation and scale are chosen so that the three nodes end up with different
    // matrices; with equal ones, a forgotten pop would go unnoticed.
    parent->setPosition(10, 20);
    parent->setRotation(90);
    below->setPosition(1, 0);
    above->setPosition(0, 1);
    above->setScale(2);
    scene->addChild(parent);
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    // Gives the frame a base other than the identity, which must be on top again when the frame is
    // over.
    director->loadMatrix(MST::MATRIX_STACK_MODELVIEW, translation(0, 0, -1));
    runScene(scene);

    EXPECT_EQ(parent->seen, parent->getModelViewTransform());
    EXPECT_EQ(below->seen, below->getModelViewTransform());
    EXPECT_EQ(above->seen, above->getModelViewTransform());
    EXPECT_FALSE(below->seen == parent->seen);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), translation(0, 0, -1));
}

// There is one projection stack, at index 0. Index 1 reads as the identity although stack 0 holds
// (1,0,0), so a missing index does not fall back to the first stack, and pushing to it does not
// create one.
TEST_F(DirectorTest, ProjectionStacksByIndex)
{
    director->loadProjectionMatrix(translation(1, 0, 0), 0);
    director->pushProjectionMatrix(0);
    director->multiplyProjectionMatrix(translation(2, 0, 0), 0);
    EXPECT_EQ(director->getProjectionMatrix(0), translation(3, 0, 0));
    director->popProjectionMatrix(0);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION), translation(1, 0, 0));
    // A missing index is refused, not read out of bounds.
    director->pushProjectionMatrix(1);
    director->loadProjectionMatrix(translation(5, 0, 0), 1);
    EXPECT_EQ(director->getProjectionMatrix(1), Mat4::IDENTITY);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
}

// Takes a point of the z = 0 plane through the director's clip transform and divides by w. The
// division is needed for the perspective, where w varies with distance; under the 2D projection w
// is 1.
Vec4 toClip(Director* director, float x, float y)
{
    Mat4 clip;
    director->getClipTransform(&clip);
    Vec4 out;
    clip.transformVector(Vec4(x, y, 0, 1), &out);
    return Vec4(out.x / out.w, out.y / out.w, out.z / out.w, 1);
}

TEST_F(DirectorTest, TwoDimensionalProjectionMapsTheWindowToClipSpace)
{
    int changes = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++changes; });
    director->setWinSize(Size(960, 640));
    // A leftover matrix, so that the identity found afterwards proves that setProjection resets
    // the model-view stack. The single change counted also shows that setWinSize sends no event
    // here.
    director->loadMatrix(MST::MATRIX_STACK_MODELVIEW, translation(1, 1, 1));
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);

    const Vec4 low = toClip(director, 0, 0);
    const Vec4 high = toClip(director, 960, 640);
    EXPECT_NEAR(low.x, -1.0f, 1e-5f);
    EXPECT_NEAR(low.y, -1.0f, 1e-5f);
    EXPECT_NEAR(high.x, 1.0f, 1e-5f);
    EXPECT_NEAR(high.y, 1.0f, 1e-5f);

    // UI coordinates run down from the top left and world coordinates run up from the bottom left,
    // so the UI origin becomes y = 640.
    const Vec2 corner = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 640.0f, 1e-3f);
}

TEST_F(DirectorTest, ThreeDimensionalProjectionCentresTheWindow)
{
    director->setWinSize(Size(960, 640));
    director->setProjection(Director::Projection::_3D);
    EXPECT_NEAR(director->getZEye(), 553.35f, 0.01f);
    const Vec4 centre = toClip(director, 480, 320);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);

    struct Case
    {
        Vec2 ui;
        Vec2 world;
    };
    // The perspective shows slightly less than the window at depth 0: 319.47 each side of the
    // middle instead of 320. The corner therefore lands at 320 + 319.47 = 639.47 in y and, with
    // the 3:2 shape, about 0.79 inside the edge in x.
    const Case cases[] = {
        {{480, 320}, {480, 320}},
        {{0, 0}, {0.79f, 639.47f}},
        {{960, 640}, {959.21f, 0.53f}},
    };
    for (const Case& c : cases)
    {
        const Vec2 world = director->convertToGL(c.ui);
        EXPECT_NEAR(world.x, c.world.x, 0.02f) << c.ui.x;
        EXPECT_NEAR(world.y, c.world.y, 0.02f) << c.ui.y;
    }
}

TEST_F(DirectorTest, ZeroWindowOrCustomProjectionLeavesMatrices)
{
    int changes = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++changes; });
    director->loadMatrix(MST::MATRIX_STACK_PROJECTION, translation(7, 0, 0));
    // The window is still zero here, and a projection cannot be built from that. The call is
    // refused as a whole: no event, and the kind stays at 3D.
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION), translation(7, 0, 0));

    director->setWinSize(Size(100, 100));
    // The custom kind is accepted and announced, but the matrix is left for the application to
    // supply.
    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION), translation(7, 0, 0));
}

TEST_F(DirectorTest, ContentScaleFactorScalesThePixelSize)
{
    director->setWinSize(Size(480, 320));
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(director->getWinSizeInPixels(), Size(960, 640));
    // A factor that is not positive is refused.
    director->setContentScaleFactor(0.0f);
    director->setContentScaleFactor(-1.0f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.0f);
    // The visible area comes from the view, so without one it stays zero even though the window
    // size was set by hand.
    EXPECT_EQ(director->getVisibleSize(), Size::ZERO);
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
}

// --- GL view ----------------------------------------------------------------------
// These run without a GL context: the GL calls they make reach no context.

TEST_F(DirectorTest, FrameGoesThroughTheView)
{
    recordFrameSteps();
    auto* view = RecordingView::create(&log, 480, 320);
    director->setOpenGLView(view);
    auto* scene = RecordingScene::create("A", &log);
    director->runWithScene(scene);
    // A stale count that the frame has to wipe before it draws.
    director->getRenderer()->addDrawnBatches(5);
    // Drops whatever installing the view has logged, such as a projection change, so that the
    // comparison covers the frame alone.
    log.clear();
    director->mainLoop();
    // Input is polled before the update, so events of this pass reach this frame, and the swap
    // comes after the after-draw event.
    EXPECT_EQ(log, (Log{"view:poll", "director_before_update", "update", "director_after_update", "A:enter",
                        "A:enterDone", "A:visit", "director_after_visit", "director_after_draw", "view:swap"}));
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0) << "the draw counters start each frame at zero";
}

TEST_F(DirectorTest, SettingTheViewTakesItsSizesAndWiresTheEngine)
{
    // A fresh director reads the settings at creation.
    Director::destroyInstance();
    // These values have to be in place before getInstance, since the new director will not look at
    // them later.
    Configuration::getInstance()->setValue("ember.texture.pvrv2_has_alpha_premultiplied", Value(true));
    Configuration::getInstance()->setValue("ember.gl.projection", Value("2d"));
    director = Director::getInstance();
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    // The next three lines put the switches into the state opposite to the one expected, so the
    // checks below can only pass if setOpenGLView changed them.
    Image::setPVRImagesHavePremultipliedAlpha(false);
    setImageCapabilitiesProvider(nullptr);
    director->getEventDispatcher()->setEnabled(false);

    int projectionChanges = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++projectionChanges; });
    auto* view = RecordingView::create(&log, 1136, 640);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    director->setOpenGLView(view);
    EXPECT_EQ(director->getOpenGLView(), view);
    // One reference is the pool's and the other the director's.
    EXPECT_EQ(view->getReferenceCount(), 2u);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(director->getWinSize(), Size(960, 640));
    EXPECT_EQ(director->getVisibleSize(), view->getVisibleSize());
    EXPECT_EQ(director->getVisibleOrigin(), view->getVisibleOrigin());
    // The projection was applied while the dispatcher was still off.
    EXPECT_EQ(projectionChanges, 0);
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    // An orthographic projection maps the 960 units of the design width onto the 2 units of clip
    // space, hence 2 / 960. The design size counts here, not the 1136 pixels of the frame.
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION).m[0], 2.0f / 960.0f);
    // The image loaders' hooks: the setting and the GPU facts.
    EXPECT_TRUE(Image::getPVRImagesHavePremultipliedAlpha());
    EXPECT_TRUE(currentImageCapabilities().supportsNPOT);

    // The same view again changes nothing.
    director->setOpenGLView(view);
    EXPECT_EQ(projectionChanges, 0);

    // A new design resolution on the installed view reaches the director,
    // which applies its projection and the viewport again.
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getWinSize(), Size(480, 320));
    EXPECT_EQ(projectionChanges, 1);
    // SHOW_ALL takes the smaller scale, min(1136 / 480, 640 / 320) = 2. The picture is then 960 by
    // 640 and is centred in the frame with (1136 - 960) / 2 = 88 pixels on the left.
    const Viewport& viewport = Camera::getDefaultViewport();
    EXPECT_FLOAT_EQ(viewport.x, 88.0f);
    EXPECT_FLOAT_EQ(viewport.width, 960.0f);
    EXPECT_FLOAT_EQ(viewport.height, 640.0f);

    // Both values are static and would otherwise carry over from this test into others.
    Image::setPVRImagesHavePremultipliedAlpha(false);
    Camera::setDefaultViewport(Viewport{});
}

TEST_F(DirectorTest, PurgeEndsAndReleasesTheView)
{
    auto* view = RecordingView::create(&log, 480, 320);
    // Keeps the view alive through the purge, so that its count can still be read afterwards.
    view->retain();
    director->setOpenGLView(view);
    director->end();
    director->mainLoop();
    // The purging pass does nothing else with the view: no poll and no swap, since no frame is
    // drawn.
    EXPECT_EQ(log, Log{"view:end"});
    // The count was 3 before the purge and the director gave up one. The pool still has its
    // reference, so a pass that purges does not clear the pool; that is done by hand on the next
    // line.
    EXPECT_EQ(view->getReferenceCount(), 2u) << "the pool's and ours";
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(view->getReferenceCount(), 1u);
    view->release();
}

TEST_F(DirectorTest, ConvertsBetweenUiAndWorldThroughTheViewsDesign)
{
    auto* view = RecordingView::create(&log, 1136, 640);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    director->setOpenGLView(view);
    for (Director::Projection projection : {Director::Projection::_2D, Director::Projection::_3D})
    {
        director->setProjection(projection);
        for (const Vec2 ui : {Vec2(0, 0), Vec2(480, 320), Vec2(960, 640), Vec2(100, 600)})
        {
            // Each conversion inverts the other only while the projection and window size stay the
            // same, as both work from the director's current matrices.
            const Vec2 back = director->convertToUI(director->convertToGL(ui));
            EXPECT_NEAR(back.x, ui.x, 0.01f);
            EXPECT_NEAR(back.y, ui.y, 0.01f);
        }
    }
    // The loop ends with the 3D projection in force, hence the same inset corner as in the
    // perspective test. The bars beside the 960-wide design in the 1136-wide frame do not shift
    // it.
    const Vec2 corner = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(corner.x, 0.79f, 0.02f);
    EXPECT_NEAR(corner.y, 639.47f, 0.02f);
}

TEST_F(DirectorTest, SettingsChooseTheFrameRateAndProjection)
{
    struct Case
    {
        Value fps;
        Value projection;
        float interval;
        Director::Projection expected;
    };
    // A rate of 0 gives no usable interval, so the 1/60 default stands. The last row also shows
    // that "3D" is understood in capitals.
    const Case cases[] = {
        {Value(30), Value("2d"), 1.0f / 30.0f, Director::Projection::_2D},
        {Value(60), Value("custom"), 1.0f / 60.0f, Director::Projection::CUSTOM},
        {Value(0), Value("3D"), 1.0f / 60.0f, Director::Projection::_3D},
    };
    for (const Case& c : cases)
    {
        // A new director is needed for each row because the settings are read once, at creation.
        Director::destroyInstance();
        Configuration::getInstance()->setValue("ember.fps", c.fps);
        Configuration::getInstance()->setValue("ember.gl.projection", c.projection);
        director = Director::getInstance();
        EXPECT_FLOAT_EQ(director->getAnimationInterval(), c.interval) << c.fps.asInt();
        EXPECT_EQ(director->getProjection(), c.expected) << c.projection.asString();
    }
}

TEST_F(DirectorTest, PngPixelFormatSettingPicksTheFormatOrLeavesIt)
{
    using Format = Texture2D::PixelFormat;
    struct Case
    {
        const char* setting;
        Format before;
        Format expected;
    };
    // For the three accepted names the starting format differs from the expected one, so a setting
    // that is ignored would be caught. The last two names are not recognised, not even "rgb5a1",
    // which resembles the enum's own spelling, and they leave the starting format as it was.
    const Case cases[] = {
        {"rgba8888", Format::RGBA4444, Format::RGBA8888},
        {"rgba4444", Format::RGBA8888, Format::RGBA4444},
        {"rgba5551", Format::RGBA8888, Format::RGB5A1},
        {"rgb5a1", Format::RGBA4444, Format::RGBA4444},
        {"bgra", Format::RGB5A1, Format::RGB5A1},
    };
    for (const Case& c : cases)
    {
        Director::destroyInstance();
        // Has to come before getInstance, because creating the director is what applies the
        // setting over this value.
        Texture2D::setDefaultAlphaPixelFormat(c.before);
        Configuration::getInstance()->setValue("ember.texture.pixel_format_for_png", Value(c.setting));
        director = Director::getInstance();
        EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), c.expected) << c.setting;
    }
    // The default format is static, so it is put back for the tests that follow.
    Texture2D::setDefaultAlphaPixelFormat(Format::RGBA8888);
}

} // namespace
} // namespace ember
