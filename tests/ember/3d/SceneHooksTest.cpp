// The scene's per-frame hooks: idle without a world or mesh, stepping them
// when attached.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/2d/Scene.h"
#include "ember/3d/navmesh/NavigationAgent.h"
#include "ember/3d/physics/Physics3DBody.h"
#include "ember/3d/physics/Physics3DDebugDrawer.h"
#include "ember/3d/physics/Physics3DNodeLink.h"
#include "ember/3d/physics/Physics3DSimulation.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/renderer/Renderer.h"
#include "navmesh/NavMeshTestSupport.h"

namespace ember {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Makes a sphere body of mass 1 and radius 0.5. Bullet's construction info stores only the
// pointers to the shape and the motion state, so both must stay alive as long as the body does.
Physics3DRigidBody* makeBall()
{
    auto* shape = new btSphereShape(0.5f);
    btVector3 inertia;
    // A dynamic body needs its inertia as well as its mass. For a solid sphere it is 0.4 * m * r *
    // r, here 0.4 * 1 * 0.25 = 0.1 on each axis.
    shape->calculateLocalInertia(1.0f, inertia);
    auto* motionState = new btDefaultMotionState();
    return Physics3DRigidBody::create(
        new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(1.0f, motionState, shape, inertia)));
}

class SceneHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = Scene::createWithSize(Size(100, 100));
        ASSERT_NE(scene, nullptr);
        // The scene's own reference keeps it valid whatever happens to the pool; TearDown gives it
        // back.
        scene->retain();
        node = Node::create();
        node->setPosition3D(Vec3(2, 10, 2));
        scene->addChild(node);
        scene->onEnter();
    }

    void TearDown() override
    {
        // The order matters: the scene leaves the stage and is released first, then the pool drops
        // the remaining autoreleased objects while the director still exists, and the director
        // goes last.
        scene->onExit();
        scene->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    // Steps before rendering, so that what is drawn shows the positions of this frame.
    void runFrame()
    {
        scene->stepPhysicsAndNavigation(kFrame);
        scene->render(renderer(), Mat4::IDENTITY);
    }

    Renderer* renderer() { return Director::getInstance()->getRenderer(); }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(SceneHooksTest, WithoutWorldOrMeshFramesChangeNothing)
{
    EXPECT_EQ(scene->getPhysics3DWorld(), nullptr);
    EXPECT_EQ(scene->getNavMesh(), nullptr);
    EXPECT_EQ(scene->getPhysics3DDebugCamera(), nullptr);
    EXPECT_EQ(scene->getNavMeshDebugCamera(), nullptr);
    const Mat4 before = node->getNodeToWorldTransform();
    for (int i = 0; i < 5; ++i)
        runFrame();
    // The whole matrix is compared, so a change in rotation or scale would fail the test as well
    // as a fall from y = 10.
    EXPECT_EQ(node->getNodeToWorldTransform(), before);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);
}

TEST_F(SceneHooksTest, AttachedWorldIsSteppedEachFrame)
{
    Physics3DSimulation* world = Physics3DSimulation::create(Vec3(0, -10, 0));
    Physics3DNodeLink* link = Physics3DNodeLink::create(makeBall());
    node->addComponent(link);
    world->addNodeLink(link);
    scene->setPhysics3DWorld(world);
    EXPECT_EQ(scene->getPhysics3DWorld(), world);
    // One reference from creation, still held by the pool, and one held by the scene.
    EXPECT_EQ(world->getReferenceCount(), 2u);

    // 30 frames are half a second. Free fall from y = 10 covers about 0.5 * 10 * 0.5 * 0.5 = 1.25,
    // which leaves the ball near 8.7 and so below 9. Gravity has no x part, so x must stay at 2.
    for (int i = 0; i < 30; ++i)
        runFrame();
    EXPECT_LT(node->getPosition3D().y, 9.0f);
    EXPECT_NEAR(node->getPosition3D().x, 2.0f, 1e-4f);

    // Detaching drops the scene's reference, but the pool's keeps the world readable. The next
    // frame must leave the height exactly as it was, as nothing steps the world any more.
    scene->setPhysics3DWorld(nullptr);
    EXPECT_EQ(world->getReferenceCount(), 1u);
    const float y = node->getPosition3D().y;
    runFrame();
    EXPECT_EQ(node->getPosition3D().y, y);
}

TEST_F(SceneHooksTest, PhysicsDebugLinesAreCollectedOnlyWhenEnabled)
{
    Physics3DSimulation* world = Physics3DSimulation::create();
    world->addBody(makeBall());
    scene->setPhysics3DWorld(world);
    runFrame();
    EXPECT_TRUE(world->getDebugDrawer()->getVertices().empty());

    world->setDebugDrawEnabled(true);
    runFrame();
    // Drawn through the default camera when no debug camera is set.
    EXPECT_FALSE(world->getDebugDrawer()->getVertices().empty());
}

TEST_F(SceneHooksTest, AttachedMeshMovesItsAgents)
{
    // Puts the node on the ground of the tile, since SetUp left it 10 units above.
    node->setPosition3D(Vec3(1, 0, 1));
    NavigationMesh* mesh = test::createFlatNavigationMesh();
    ASSERT_NE(mesh, nullptr);
    NavigationAgent* agent = NavigationAgent::create();
    node->addComponent(agent);
    ASSERT_TRUE(mesh->addNavigationAgent(agent));
    scene->setNavMesh(mesh);
    // The target lies straight along x, so z should stay near 1 while x grows from 1 past 2 within
    // the 60 frames.
    agent->move(Vec3(8, 0, 1));

    for (int i = 0; i < 60; ++i)
        runFrame();
    EXPECT_GT(node->getPosition3D().x, 2.0f);
    EXPECT_NEAR(node->getPosition3D().z, 1.0f, 0.5f);
}

TEST_F(SceneHooksTest, DebugCamerasAreRetainedUntilReplaced)
{
    Camera* camera = Camera::create();
    scene->setNavMeshDebugCamera(camera);
    scene->setPhysics3DDebugCamera(camera);
    // One reference from creation and one for each of the two slots, which count separately even
    // though they share a camera.
    EXPECT_EQ(camera->getReferenceCount(), 3u);
    scene->setNavMeshDebugCamera(nullptr);
    scene->setPhysics3DDebugCamera(nullptr);
    EXPECT_EQ(camera->getReferenceCount(), 1u);
}

} // namespace
} // namespace ember
