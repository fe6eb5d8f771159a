/*
 * Checks which cameras a scene lists and in what order, how its default camera follows the
 * projection, and how touches reach layers through cameras. The first fixture sets up a Director
 * with a 960 x 640 window and drives a scene through one frame where a test needs it running. The
 * second builds on a running scene from the shared test support; its handlers append to one call
 * log, which the tests compare with the expected sequence. A camera's flag selects the nodes whose
 * mask holds that bit, and its depth sets its turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/2d/Camera.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/base/EventListenerTouch.h"
#include "tests/ember/base/EventTestSupport.h"

namespace ember {
namespace {

class SceneCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        director->setWinSize(Size(960, 640));
    }
    void TearDown() override
    {
        // The pool goes first, so nodes that only it still holds are destroyed while the director
        // exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    // Runs one frame, after which the scene must be the running one. A failed ASSERT leaves only
    // this helper, so the calling test carries on.
    void run(Scene* scene)
    {
        director->runWithScene(scene);
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);
    }

    Director* director = nullptr;
};

TEST_F(SceneCameraTest, UnenteredSceneHasItsDefaultCameraButNoCameras)
{
    Scene* scene = Scene::create();
    ASSERT_NE(scene->getDefaultCamera(), nullptr);
    EXPECT_EQ(scene->getDefaultCamera()->getParent(), scene);
    EXPECT_EQ(scene->getDefaultCamera()->getCameraFlag(), 1);
    // The default camera is a child from creation, but it joins the camera list only when the
    // scene is run.
    EXPECT_TRUE(scene->getCameras().empty());

    run(scene);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera()}));
}

TEST_F(SceneCameraTest, RemoveAllChildrenKeepsTheDefaultCamera)
{
    Scene* scene = Scene::create();
    scene->addChild(Node::create());
    scene->addChild(Camera::create());
    run(scene);

    scene->removeAllChildren();
    // Three children went in, counting the default camera, and one stays. The ASSERT also guards
    // the at(0) below.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera()}));
}

TEST_F(SceneCameraTest, CamerasSortByOrderThenByJoining)
{
    Scene* scene = Scene::create();
    Camera* first = Camera::create();
    Camera* second = Camera::create();
    Camera* behind = Camera::create();
    // A negative depth moves this camera ahead of the default one although it is added last; the
    // others keep their initial depth and fall back on joining order.
    behind->setDepth(-1);
    scene->addChild(first);
    scene->addChild(second);
    scene->addChild(behind);
    run(scene);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{behind, scene->getDefaultCamera(), first, second}));

    // No frame runs between this change and the next read, so the list must show the new order at
    // once: first goes from third place to last.
    first->setDepth(1);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{behind, scene->getDefaultCamera(), second, first}));
}

TEST_F(SceneCameraTest, ProjectionChangeReaimsTheDefaultCamera)
{
    // This scene is never run, so the dispatcher is enabled by hand for the projection change to
    // reach the camera.
    director->getEventDispatcher()->setEnabled(true);
    director->setProjection(Director::Projection::_2D);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);

    director->setProjection(Director::Projection::_3D);
    EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
    // The distance follows from the window height: 640 / 1.1566 is about 553.35.
    EXPECT_NEAR(camera->getPositionZ(), 640.0f / 1.1566f, 1e-3f);
}

TEST_F(SceneCameraTest, DestroyedSceneStopsListening)
{
    director->getEventDispatcher()->setEnabled(true);
    // The result is dropped on purpose, leaving the pool as the only owner.
    Scene::create();
    PoolManager::getInstance()->getCurrentPool()->clear(); // frees the scene
    // Must not reach the freed scene.
    director->setProjection(Director::Projection::_2D);
}

// Touches reach layers through the cameras that show them, the camera drawn
// last first; the camera is the visiting camera while the handler runs.
class TwoCameraTouchTest : public test::RunningSceneTest
{
protected:
    // Adds a listener that claims and swallows each touch it is offered, so the log shows who was
    // asked first. Entries read name:flag, such as "hud:2", with 0 when no camera is visiting.
    EventListenerTouchOneByOne* claimAll(Node* node, const std::string& name)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            const Camera* camera = Camera::getVisitingCamera();
            calls.push_back(name + ":" + std::to_string(camera ? camera->getCameraFlag() : 0));
            return true;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // A second camera (flag 2) drawn after the default one.
    Camera* addOverlayCamera()
    {
        Camera* overlay = Camera::createOrthographic(960, 640, -1, 1);
        overlay->setCameraFlag(2);
        overlay->setDepth(1);
        scene->addChild(overlay);
        return overlay;
    }
};

TEST_F(TwoCameraTouchTest, CameraDrawnLastIsAskedFirst)
{
    Camera* overlay = addOverlayCamera();

    Layer* world = Layer::create();
    Layer* hud = Layer::create();
    hud->setCameraMask(2);
    // The world layer is in front in the tree, but its camera draws first.
    scene->addChild(hud);
    scene->addChild(world, 1);
    claimAll(world, "world");
    claimAll(hud, "hud");

    test::TouchSet touches(1);
    test::dispatchTouches(dispatcher, EventTouch::EventCode::BEGAN, touches.all());
    // The hud swallowed the touch under camera 2, so the world layer logs nothing.
    EXPECT_EQ(calls, (test::CallLog{"hud:2"}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    // A hidden camera offers nothing.
    overlay->setVisible(false);
    calls.clear();
    test::dispatchTouches(dispatcher, EventTouch::EventCode::BEGAN, touches.all());
    EXPECT_EQ(calls, (test::CallLog{"world:1"}));
}

// A node shown by two cameras hears each touch once per phase, so that what
// begins also ends; a camera whose view did not claim the touch leaves it to
// the next one.
TEST_F(TwoCameraTouchTest, ListenerShownByTwoCamerasHearsEachPhaseOnce)
{
    addOverlayCamera();
    Layer* both = Layer::create();
    both->setCameraMask(1 | 2);
    scene->addChild(both);

    struct Case
    {
        const char* name;
        unsigned short claimingCamera; // 0: any
        test::CallLog expected;
    };
    // In the second case camera 2 is asked and refused, then camera 1 claims. The claim belongs to
    // the listener, not to the camera, so the move and end still arrive once, during the pass of
    // camera 2.
    const Case cases[] = {
        {"claimed by the first camera", 0, {"began:2", "moved:2", "ended:2", "all began", "all moved", "all ended"}},
        {"claimed by the second camera", 1,
         {"began:2", "began:1", "moved:2", "ended:2", "all began", "all moved", "all ended"}},
    };
    for (const Case& c : cases) {
        auto* oneByOne = EventListenerTouchOneByOne::create();
        // Needs a visiting camera, so only the one-by-one handlers call it.
        auto flag = [] { return std::to_string(Camera::getVisitingCamera()->getCameraFlag()); };
        oneByOne->onTouchBegan = [&](Touch*, Event*) {
            calls.push_back("began:" + flag());
            return c.claimingCamera == 0 || Camera::getVisitingCamera()->getCameraFlag() == c.claimingCamera;
        };
        oneByOne->onTouchMoved = [&](Touch*, Event*) { calls.push_back("moved:" + flag()); };
        oneByOne->onTouchEnded = [&](Touch*, Event*) { calls.push_back("ended:" + flag()); };
        // Hears the same touch even after the one-by-one listener has claimed it, because nothing
        // here asks for swallowing.
        auto* allAtOnce = EventListenerTouchAllAtOnce::create();
        allAtOnce->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { calls.push_back("all began"); };
        allAtOnce->onTouchesMoved = [&](const std::vector<Touch*>&, Event*) { calls.push_back("all moved"); };
        allAtOnce->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { calls.push_back("all ended"); };
        dispatcher->addEventListenerWithSceneGraphPriority(oneByOne, both);
        dispatcher->addEventListenerWithSceneGraphPriority(allAtOnce, both);

        calls.clear();
        // The same touch goes through all three phases, so the move and end belong to the touch
        // that began.
        test::TouchSet touches(1);
        for (auto code : {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED, EventTouch::EventCode::ENDED})
            test::dispatchTouches(dispatcher, code, touches.all());
        // One-by-one listeners hear a phase before the all-at-once ones.
        test::CallLog oneByOneFirst;
        // Two passes split the log by the "all" prefix and keep the order inside each group:
        // "began:2", "all began", "moved:2" becomes "began:2", "moved:2", "all began".
        for (const std::string& call : calls)
            if (call.rfind("all", 0) != 0) oneByOneFirst.push_back(call);
        for (const std::string& call : calls)
            if (call.rfind("all", 0) == 0) oneByOneFirst.push_back(call);
        EXPECT_EQ(oneByOneFirst, c.expected) << c.name;
        // The handlers hold c and flag by reference, so they must be gone before this iteration
        // ends; left in place, they would also log during the next case.
        dispatcher->removeEventListenersForTarget(both);
    }
}

} // namespace
} // namespace ember
