// Scene transitions driven by the director's frame at a fixed delta, with
// recording scenes: who is entered and exited when, when the scenes swap,
// and that input is off for exactly the transition.
#include "ember/2d/TransitionScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ember/2d/ActionManager.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/TransitionCrossFade.h"
#include "ember/2d/TransitionFade.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/EventTouch.h"
#include "ember/base/Touch.h"
#include "tests/ember/2d/RecordingNode.h"

namespace ember {
namespace {

using test::CallLog;
using RecordingScene = test::Recording<Scene>;

// A sixteenth of a second is exact in binary, so fade steps land exactly.
constexpr std::chrono::microseconds kFrame{62500};

class TransitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        director->setTimeSource([this] { return now; });
        // Installing a GL view enables the dispatcher; there is none here.
        director->getEventDispatcher()->setEnabled(true);

        // Counts touches that reach a listener.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesSeen;
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        touch = new Touch();
        touch->setTouchInfo(0, 5.0f, 5.0f);
    }

    void TearDown() override
    {
        if (touch) touch->release();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void frame()
    {
        now += kFrame;
        director->mainLoop();
    }

    // Whether a touch now reaches the listener.
    bool touchGetsThrough()
    {
        const int before = touchesSeen;
        EventTouch event;
        event.setEventCode(EventTouch::EventCode::BEGAN);
        event.setTouches({touch});
        director->getEventDispatcher()->dispatchEvent(&event);
        return touchesSeen > before;
    }

    // The log without draw calls.
    CallLog lifeCycle() const
    {
        CallLog calls;
        for (const std::string& entry : log)
            if (entry.find(":draw") == std::string::npos) calls.push_back(entry);
        return calls;
    }

    int countOf(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    // Position of `entry` in the log, or -1.
    long indexOf(const std::string& entry) const
    {
        const auto it = std::find(log.begin(), log.end(), entry);
        return it == log.end() ? -1 : static_cast<long>(it - log.begin());
    }

    Director* director = nullptr;
    Director::Clock::time_point now{};
    CallLog log;
    Touch* touch = nullptr;
    int touchesSeen = 0;
};

TEST_F(TransitionTest, FadeSwapsTheScenesAtItsMiddleAndHandsOverAfterwards)
{
    RecordingScene* outgoing = RecordingScene::create("A", &log);
    // Kept past the hand-over, which drops the transition's reference.
    outgoing->retain();
    director->runWithScene(outgoing);
    frame();
    // Made after the frame, whose pool would have taken it.
    RecordingScene* incoming = RecordingScene::create("B", &log);
    ASSERT_EQ(director->getRunningScene(), outgoing);
    EXPECT_TRUE(touchGetsThrough());
    log.clear();

    TransitionFade* transition = TransitionFade::create(0.5f, incoming);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getInScene(), incoming);
    EXPECT_EQ(transition->getOutScene(), outgoing) << "the running scene goes out";
    EXPECT_EQ(transition->getFadeColor(), Color4B(0, 0, 0, 0));
    director->replaceScene(transition);
    frame();

    // Entered: the director made no exit calls; the transition started the
    // outgoing scene's exit and entered the incoming one.
    ASSERT_EQ(director->getRunningScene(), transition);
    EXPECT_EQ(lifeCycle(), (CallLog{"A:onExitTransitionDidStart", "B:onEnter"}));
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    EXPECT_FALSE(touchGetsThrough()) << "touches are blocked during a transition";
    Node* layer = transition->getChildByTag(TransitionScene::kSceneFade);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), TransitionScene::kFadeLayerZOrder);
    EXPECT_FALSE(incoming->isVisible());

    // One row per frame: the covering layer's opacity and which scene shows.
    struct Step
    {
        int opacity;
        bool inVisible;
        bool outVisible;
    };
    // The first step of the fade is at progress 0 and does not count its
    // delta; four more sixteenths make the 0.25 s of each half.
    const Step expected[] = {
        {0, false, true},     {64, false, true},  {128, false, true}, {191, false, true},
        {255, true, false},   {191, true, false}, {128, true, false}, {64, true, false},
        {0, true, false},
    };
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        frame();
        ASSERT_EQ(director->getRunningScene(), transition) << "frame " << i;
        EXPECT_NEAR(layer->getOpacity(), expected[i].opacity, 1) << "frame " << i;
        EXPECT_EQ(incoming->isVisible(), expected[i].inVisible) << "frame " << i;
        EXPECT_EQ(outgoing->isVisible(), expected[i].outVisible) << "frame " << i;
        EXPECT_FALSE(touchGetsThrough()) << "frame " << i;
    }
    EXPECT_EQ(lifeCycle(), (CallLog{"A:onExitTransitionDidStart", "B:onEnter"})) << "nothing else during the fade";

    // The hand-over is asked for at a following scheduler pass, and done at
    // the next frame after that.
    int frames = 0;
    while (director->getRunningScene() != incoming && frames < 4)
    {
        frame();
        ++frames;
    }
    ASSERT_EQ(director->getRunningScene(), incoming);
    EXPECT_LE(frames, 2);

    // The transition's exit finished the outgoing scene's exit and the
    // incoming scene's enter; replaceScene asked for cleanup, so the outgoing
    // scene was cleaned up. The incoming scene is not entered again.
    const long exitA = indexOf("A:onExit");
    const long finishB = indexOf("B:onEnterTransitionDidFinish");
    const long cleanupA = indexOf("A:cleanup");
    EXPECT_GE(exitA, 0);
    EXPECT_GT(finishB, exitA);
    EXPECT_GT(cleanupA, finishB);
    EXPECT_EQ(countOf("B:onEnter"), 1);
    EXPECT_EQ(countOf("B:onExit"), 0);
    EXPECT_TRUE(incoming->isRunning());
    EXPECT_FALSE(outgoing->isRunning());

    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(touchGetsThrough()) << "touches work again after the transition";

    // Both scenes are left as they were before the transition.
    for (Scene* scene : {static_cast<Scene*>(incoming), static_cast<Scene*>(outgoing)})
    {
        EXPECT_TRUE(scene->isVisible());
        EXPECT_EQ(scene->getPosition(), Vec2(0.0f, 0.0f));
        EXPECT_EQ(scene->getScale(), 1.0f);
        EXPECT_EQ(scene->getRotation(), 0.0f);
    }
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    outgoing->release();
}

TEST_F(TransitionTest, EndingTheDirectorMidFadeLetsTheFadeGo)
{
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    TransitionFade* transition = TransitionFade::create(1.0f, RecordingScene::create("B", &log));
    ASSERT_NE(transition, nullptr);
    director->replaceScene(transition);
    frame();
    frame();
    Node* fade = transition->getChildByTag(TransitionScene::kSceneFade);
    ASSERT_NE(fade, nullptr);
    fade->retain();
    ASSERT_GT(director->getActionManager()->getNumberOfRunningActionsInTarget(fade), 0);
    // The window closed mid-way: the director is purged with the fade
    // running, and nothing holds its layer but this test.
    director->end();
    director->mainLoop();
    EXPECT_EQ(fade->getReferenceCount(), 1u);
    fade->release();
    director = Director::getInstance();
}

TEST_F(TransitionTest, EndingTheDirectorMidFadeLetsBothScenesGoWithTheirActions)
{
    Scene* outgoing = RecordingScene::create("A", &log);
    director->runWithScene(outgoing);
    frame();
    Scene* incoming = RecordingScene::create("B", &log);
    // The incoming screen starts its own animation as it enters.
    Node* picture = Node::create();
    incoming->addChild(picture);
    picture->runAction(MoveBy::create(5.0f, Vec2(10, 0)));
    for (Node* held : {static_cast<Node*>(outgoing), static_cast<Node*>(incoming), picture}) held->retain();
    director->replaceScene(TransitionFade::create(1.0f, incoming));
    frame();
    frame();
    ASSERT_GT(director->getActionManager()->getNumberOfRunningActionsInTarget(picture), 0);
    log.clear();

    director->end();
    director->mainLoop();
    std::vector<std::string> leaving;
    for (const std::string& call : log) {
        if (call.find("draw") == std::string::npos && call.find("update") == std::string::npos) leaving.push_back(call);
    }
    EXPECT_EQ(leaving, (std::vector<std::string>{"A:onExit", "B:onExit", "A:cleanup", "B:cleanup"}))
        << "the incoming scene leaves unseen";
    EXPECT_EQ(picture->getNumberOfRunningActions(), 0);
    for (Node* held : {static_cast<Node*>(outgoing), static_cast<Node*>(incoming), picture}) {
        EXPECT_EQ(held->getReferenceCount(), 1u) << "only this test holds it";
        held->release();
    }
    director = Director::getInstance();
}

TEST_F(TransitionTest, WithoutARunningSceneTheOutgoingSceneIsAnEmptyOne)
{
    RecordingScene* incoming = RecordingScene::create("B", &log);
    TransitionFade* transition = TransitionFade::create(0.25f, incoming, Color3B(255, 255, 255));
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(transition->getOutScene(), nullptr);
    EXPECT_NE(transition->getOutScene(), incoming);
    EXPECT_EQ(transition->getFadeColor(), Color4B(255, 255, 255, 0));

    director->replaceScene(transition);
    for (int i = 0; i < 12 && director->getRunningScene() != incoming; ++i) frame();
    ASSERT_EQ(director->getRunningScene(), incoming);
    EXPECT_EQ(lifeCycle(), (CallLog{"B:onEnter", "B:onEnterTransitionDidFinish"}));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

TEST_F(TransitionTest, RefusesANullIncomingScene)
{
    EXPECT_EQ(TransitionScene::create(1.0f, nullptr), nullptr);
    EXPECT_EQ(TransitionFade::create(1.0f, nullptr), nullptr);
    EXPECT_EQ(TransitionCrossFade::create(1.0f, nullptr), nullptr);
}

TEST_F(TransitionTest, InSceneIsDrawnOverTheOutScene)
{
    RecordingScene* outgoing = RecordingScene::create("A", &log);
    director->runWithScene(outgoing);
    frame();
    // Made after the frame, whose pool would have taken it.
    RecordingScene* incoming = RecordingScene::create("B", &log);
    TransitionScene* transition = TransitionScene::create(1.0f, incoming);
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(transition->isInSceneOnTop());
    director->replaceScene(transition);
    frame();
    log.clear();
    frame();
    EXPECT_EQ(test::namesOf(log, "draw"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(TransitionTest, CrossFadeWithoutRenderTexturesStillFinishesAndRestoresInput)
{
    // No view and a zero window: no render texture can be made.
    RecordingScene* outgoing = RecordingScene::create("A", &log);
    director->runWithScene(outgoing);
    frame();
    // Made after the frame, whose pool would have taken it.
    RecordingScene* incoming = RecordingScene::create("B", &log);

    log.clear();
    TransitionCrossFade* transition = TransitionCrossFade::create(1.0f, incoming);
    ASSERT_NE(transition, nullptr);
    director->replaceScene(transition);
    testing::internal::CaptureStdout();
    frame();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("TransitionCrossFade: the scenes cannot be captured"), std::string::npos) << output;
    ASSERT_EQ(director->getRunningScene(), transition);
    EXPECT_FALSE(transition->hasCapturedScenes());
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_FALSE(outgoing->isVisible());
    EXPECT_EQ(lifeCycle(), (CallLog{"A:onExitTransitionDidStart", "B:onEnter"}));

    // Without the pictures the live scenes are drawn until the hand-over.
    log.clear();
    frame();
    EXPECT_EQ(test::namesOf(log, "draw"), (std::vector<std::string>{"B"})) << "only the shown scene draws";

    for (int i = 0; i < 3 && director->getRunningScene() != incoming; ++i) frame();
    ASSERT_EQ(director->getRunningScene(), incoming);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(touchGetsThrough());
    EXPECT_EQ(countOf("B:onEnter"), 0) << "not entered again";
    EXPECT_EQ(countOf("A:onExit"), 1);
}

} // namespace
} // namespace ember
