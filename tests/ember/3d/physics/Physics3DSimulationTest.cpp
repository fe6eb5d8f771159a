// A real Bullet world: bodies fall, links move nodes, contacts reach the
// bodies' callbacks.
#include "ember/3d/physics/Physics3DSimulation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/3d/physics/Physics3DBody.h"
#include "ember/3d/physics/Physics3DDebugDrawer.h"
#include "ember/3d/physics/Physics3DNodeLink.h"
#include "ember/base/AutoreleasePool.h"

namespace ember {
namespace {

// Sixty of these steps make one simulated second, which the step(60) calls below rely on.
constexpr float kFrame = 1.0f / 60.0f;

// A body of `mass` (0: static) with `shape` at `position`.
Physics3DRigidBody* makeBody(btCollisionShape* shape, float mass, const btVector3& position)
{
    // A static body keeps zero inertia. Bullet treats mass 0 as immovable, so the inertia is
    // worked out only for a positive mass.
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f)
        shape->calculateLocalInertia(mass, inertia);
    // The rigid body takes its starting transform from the motion state, so this is where the
    // requested position enters.
    auto* motionState = new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), position));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, inertia);
    return Physics3DRigidBody::create(new btRigidBody(info));
}

Physics3DRigidBody* makeBall(const btVector3& position)
{
    return makeBody(new btSphereShape(0.5f), 1.0f, position);
}

Physics3DRigidBody* makeGround()
{
    // Bullet's box takes half extents: a half height of 1 around y = -1 spans -2 to 0, and the
    // ground reaches 50 units from the centre along x and z.
    return makeBody(new btBoxShape(btVector3(50, 1, 50)), 0.0f, btVector3(0, -1, 0));
}

class Physics3DSimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        simulation = Physics3DSimulation::create(Vec3(0, -10, 0));
        ASSERT_NE(simulation, nullptr);
    }

    void TearDown() override
    {
        // The pool is emptied before the Director is destroyed, so an autoreleased object that
        // goes away here can still reach the Director this test used.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    void step(int frames)
    {
        // Each round is a separate call with one fixed frame, not one long step, so the node links
        // are synchronised after every frame.
        for (int i = 0; i < frames; ++i)
            simulation->stepSimulate(kFrame);
    }

    Physics3DSimulation* simulation = nullptr;
};

TEST_F(Physics3DSimulationTest, LinkedNodeFollowsAFallingBody)
{
    // The node sits under a moved parent: the body lives in world space, the
    // node's position stays in its parent's.
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(100, 0, 0));
    Node* node = Node::create();
    node->setPosition3D(Vec3(0, 10, 0));
    parent->addChild(node);

    // The ball starts at the world origin while the node is at (100, 10, 0) in world space, so
    // finding it at x = 100 later proves that the link moved it there.
    Physics3DRigidBody* ball = makeBall(btVector3(0, 0, 0));
    Physics3DNodeLink* link = Physics3DNodeLink::create(ball);
    ASSERT_TRUE(node->addComponent(link));
    ASSERT_TRUE(simulation->addNodeLink(link));
    EXPECT_EQ(ball->getSimulation(), simulation);

    step(1);
    // The first step placed the body where the node is.
    const btVector3 origin = ball->getRigidBody()->getWorldTransform().getOrigin();
    EXPECT_NEAR(origin.x(), 100.0f, 1e-4f);
    // The wide tolerance leaves room for the fall within that same step, about 10 / 3600 = 0.003.
    EXPECT_NEAR(origin.y(), 10.0f, 0.1f);

    step(59);
    // About one second of free fall at 10 m/s²: roughly 5 down.
    const Vec3 position = node->getPosition3D();
    // The body stays at x = 100 in the world. Taking off the parent's 100 leaves the node at 0, so
    // a world position written straight into the node would fail here.
    EXPECT_NEAR(position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(position.z, 0.0f, 1e-3f);
    // Bullet updates the speed before the position, so 60 steps fall 10 / 3600 * (1 + 2 + ... +
    // 60) = 5.08, which leaves y near 4.92.
    EXPECT_LT(position.y, 5.5f);
    EXPECT_GT(position.y, 4.5f);
    // A w of 1 is the identity rotation: free fall must not turn the node.
    EXPECT_NEAR(node->getRotationQuat().w, 1.0f, 1e-4f);
}

TEST_F(Physics3DSimulationTest, BodyPlacementAppliesTheTransformInPhysics)
{
    // The body's centre sits 2 above the node's origin.
    Mat4 offset;
    Mat4::createTranslation(0, 2, 0, &offset);
    Node* node = Node::create();
    node->setPosition3D(Vec3(3, 20, -1));
    Physics3DRigidBody* ball = makeBall(btVector3(0, 0, 0));
    Physics3DNodeLink* link = Physics3DNodeLink::create(ball, offset);
    node->addComponent(link);
    simulation->addNodeLink(link);

    link->syncNodeToPhysics();
    const btVector3 origin = ball->getRigidBody()->getWorldTransform().getOrigin();
    EXPECT_FLOAT_EQ(origin.x(), 3.0f);
    // The offset leads from the body to the node, so going to physics takes it away: 20 - 2 = 18.
    EXPECT_FLOAT_EQ(origin.y(), 18.0f);
    EXPECT_FLOAT_EQ(origin.z(), -1.0f);

    // No step has run, so the body is still at 18. The way back adds the offset again, 18 + 2 =
    // 20, and the node must not drift from a mere round trip.
    link->syncPhysicsToNode();
    EXPECT_EQ(node->getPosition3D(), Vec3(3, 20, -1));
}

TEST_F(Physics3DSimulationTest, ColliderTakesTheNodePlacementWithoutScale)
{
    auto* ghost = new btPairCachingGhostObject();
    ghost->setCollisionShape(new btSphereShape(1.0f));
    Physics3DCollider* collider = Physics3DCollider::create(ghost);
    Node* node = Node::create();
    node->setPosition3D(Vec3(1, 2, 3));
    node->setScale(2.0f);
    Physics3DNodeLink* link = Physics3DNodeLink::create(collider);
    // With only this direction enabled, the node drives the ghost and nothing is written back to
    // the node.
    link->setSyncFlags(Physics3DNodeLink::SYNC_NODE_TO_PHYSICS);
    node->addComponent(link);
    ASSERT_TRUE(simulation->addNodeLink(link));

    // Bullet raises this counter each time setWorldTransform is called. It is read after the shape
    // is set, because that raises it too. One more after preSimulate means the ghost was placed
    // exactly once and through the setter.
    const int revision = ghost->getUpdateRevisionInternal();
    link->preSimulate();
    EXPECT_EQ(ghost->getUpdateRevisionInternal(), revision + 1);
    const btTransform& placed = ghost->getWorldTransform();
    EXPECT_FLOAT_EQ(placed.getOrigin().x(), 1.0f);
    EXPECT_FLOAT_EQ(placed.getOrigin().y(), 2.0f);
    EXPECT_FLOAT_EQ(placed.getOrigin().z(), 3.0f);
    // Each basis row must have length 1. If the node's scale of 2 leaked into the transform, the
    // lengths would be 2.
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(placed.getBasis()[row].length(), 1.0f, 1e-6f) << row;

    // Physics to node is off: stepping leaves the node alone.
    step(3);
    EXPECT_EQ(node->getPosition3D(), Vec3(1, 2, 3));
}

TEST_F(Physics3DSimulationTest, GhostPairsAreTrackedOnlyOnceAColliderIsAdded)
{
    Physics3DRigidBody* ball = makeBall(btVector3(0, 0, 0));
    ball->getRigidBody()->setGravity(btVector3(0, 0, 0));
    ASSERT_TRUE(simulation->addBody(ball));
    step(1);

    auto* ghost = new btPairCachingGhostObject();
    ghost->setCollisionShape(new btSphereShape(2.0f));
    Physics3DCollider* collider = Physics3DCollider::create(ghost);
    // Bullet fills a ghost's overlap list through a ghost pair callback on the broadphase's pair
    // cache. The world has already stepped without a collider, so this also checks that adding one
    // later still gets the tracking going.
    ASSERT_TRUE(simulation->addBody(collider));
    // The overlap is found during a step. The ball, of radius 0.5, lies within the ghost's radius
    // of 2, so exactly one object is expected.
    step(1);
    EXPECT_EQ(ghost->getNumOverlappingObjects(), 1);
}

TEST_F(Physics3DSimulationTest, ContactsReachBothCallbacksFirstBodyFirst)
{
    Physics3DRigidBody* ground = makeGround();
    // The ball's lowest point is 0.5 above the ground. At 10 m/s² it lands after about 0.32 s, or
    // some 19 frames, well within the 60 stepped below.
    Physics3DRigidBody* ball = makeBall(btVector3(0, 1, 0));
    ASSERT_TRUE(simulation->addBody(ground));
    ASSERT_TRUE(simulation->addBody(ball));

    std::vector<std::string> calls;
    Physics3DCollisionInfo seen;
    // The callbacks capture the test's locals by reference, so the simulation must not step once
    // this test body has returned.
    ground->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        calls.push_back(info.firstBody == ground ? "ground-first" : "ground-second");
        // The info is copied so that it can be examined after stepping. Each contact overwrites
        // it, which leaves the last one, with the ball settled.
        seen = info;
    });
    ball->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        calls.push_back(info.firstBody == ball ? "ball-first" : "ball-second");
    });

    step(60);
    ASSERT_FALSE(calls.empty());
    // Each contact frame calls the first body's callback, then the second's.
    ASSERT_EQ(calls.size() % 2, 0u);
    EXPECT_NE(calls[0].find("first"), std::string::npos);
    EXPECT_NE(calls[1].find("second"), std::string::npos);
    // Bullet decides which body of a pair comes first, so both orders are accepted here and in the
    // checks that follow.
    EXPECT_TRUE((seen.firstBody == ground && seen.secondBody == ball) ||
                (seen.firstBody == ball && seen.secondBody == ground));
    ASSERT_FALSE(seen.contacts.empty());
    // The ball rests on the ground's top face (y = 0).
    const Physics3DContactPoint& contact = seen.contacts.front();
    // Takes the contact point that lies on the ground, whichever place the ground has in the pair.
    const Vec3 onGround = seen.firstBody == ground ? contact.worldPositionOnFirst : contact.worldPositionOnSecond;
    EXPECT_NEAR(onGround.y, 0.0f, 0.05f);
    // The normal points up or down depending on which body is second, so only its size along y is
    // compared.
    EXPECT_NEAR(std::fabs(contact.worldNormalOnSecond.y), 1.0f, 1e-3f);
}

TEST_F(Physics3DSimulationTest, ContactsWithUnknownObjectsAreSkipped)
{
    Physics3DRigidBody* ground = makeGround();
    ASSERT_TRUE(simulation->addBody(ground));
    int calls = 0;
    ground->setCollisionCallback([&](const Physics3DCollisionInfo&) { ++calls; });

    // Put straight into the library world, so the simulation does not know it.
    btSphereShape shape(0.5f);
    btDefaultMotionState motionState(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    btRigidBody stranger(btRigidBody::btRigidBodyConstructionInfo(1.0f, &motionState, &shape, inertia));
    simulation->getDynamicsWorld()->addRigidBody(&stranger);

    step(60);
    // The stranger, its shape and its motion state live on this function's stack, while the world
    // lasts until TearDown. The body has to leave the world before they are destroyed.
    simulation->getDynamicsWorld()->removeRigidBody(&stranger);
    EXPECT_EQ(calls, 0);
    // A ball of radius 0.5 rests with its centre near 0.5. Being below 0.6 shows that it came down
    // to the ground, so the zero count is not for want of a contact.
    EXPECT_LT(stranger.getWorldTransform().getOrigin().y(), 0.6f);
}

TEST_F(Physics3DSimulationTest, RemovingTheComponentLeavesTheSimulation)
{
    Node* node = Node::create();
    Physics3DNodeLink* link = Physics3DNodeLink::create(makeBall(btVector3(0, 0, 0)));
    node->addComponent(link);
    ASSERT_TRUE(simulation->addNodeLink(link));
    // A link that is already in the simulation is refused, so it cannot be synchronised twice in a
    // frame.
    EXPECT_FALSE(simulation->addNodeLink(link));

    node->removeComponent(link);
    EXPECT_TRUE(simulation->getNodeLinks().empty());
    EXPECT_EQ(link->getSimulation(), nullptr);
    // The body stays in the world until removed itself.
    EXPECT_EQ(simulation->getBodies().size(), 1u);
}

TEST_F(Physics3DSimulationTest, RefusesMissingAndDoubleAdditions)
{
    EXPECT_EQ(Physics3DRigidBody::create(nullptr), nullptr);
    EXPECT_EQ(Physics3DCollider::create(nullptr), nullptr);
    EXPECT_EQ(Physics3DNodeLink::create(nullptr), nullptr);
    EXPECT_FALSE(simulation->addBody(nullptr));
    EXPECT_FALSE(simulation->addNodeLink(nullptr));

    Physics3DRigidBody* ball = makeBall(btVector3(0, 0, 0));
    ASSERT_TRUE(simulation->addBody(ball));
    EXPECT_FALSE(simulation->addBody(ball));
    // A body belongs to one simulation at a time: a second world must refuse it while the first
    // still holds it.
    Physics3DSimulation* other = Physics3DSimulation::create();
    EXPECT_FALSE(other->addBody(ball));
}

TEST_F(Physics3DSimulationTest, DebugDrawingCollectsTheWorldsLines)
{
    simulation->addBody(makeBall(btVector3(0, 0, 0)));
    EXPECT_FALSE(simulation->isDebugDrawEnabled());
    simulation->setDebugDrawEnabled(true);
    EXPECT_TRUE(simulation->isDebugDrawEnabled());

    // The renderer comes from the Director, which TearDown destroys again.
    Renderer* renderer = Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    simulation->debugDraw(renderer);
    const std::vector<Physics3DDebugDrawer::Vertex>& vertices = simulation->getDebugDrawer()->getVertices();
    ASSERT_FALSE(vertices.empty());
    // Each line adds two vertices, so an odd count would mean a line without its end.
    EXPECT_EQ(vertices.size() % 2, 0u);
    // Drawn again from scratch, not appended.
    const size_t count = vertices.size();
    simulation->debugDraw(renderer);
    EXPECT_EQ(simulation->getDebugDrawer()->getVertices().size(), count);

    simulation->setDebugDrawEnabled(false);
    EXPECT_FALSE(simulation->isDebugDrawEnabled());
}

} // namespace
} // namespace ember
