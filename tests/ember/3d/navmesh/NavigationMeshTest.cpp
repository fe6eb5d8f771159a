// Agents and obstacles on a small flat mesh built in code.
#include "ember/3d/navmesh/NavigationMesh.h"

#include <gtest/gtest.h>

#include <vector>

#include <DetourCrowd.h>
#include <DetourTileCache.h>

#include "NavMeshTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/3d/navmesh/NavMeshDebugDraw.h"
#include "ember/3d/navmesh/NavigationAgent.h"
#include "ember/3d/navmesh/NavigationObstacle.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/math/Mat4.h"
#include "ember/math/Quaternion.h"
#include "ember/renderer/Renderer.h"

namespace ember {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Leaves height out, because an agent's y on the mesh need not match that of the destination.
float distanceXZ(const Vec3& a, const Vec3& b)
{
    return Vec3(a.x - b.x, 0.0f, a.z - b.z).length();
}

class NavigationMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mesh is autoreleased and not retained here, so it lives until TearDown clears the
        // pool.
        mesh = test::createFlatNavigationMesh();
        ASSERT_NE(mesh, nullptr);
    }

    void TearDown() override
    {
        // Clearing the pool lets go of the mesh and other autoreleased objects while the director
        // still exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    // A node at `position` carrying an agent that is on the mesh.
    NavigationAgent* addAgentAt(const Vec3& position, Node** nodeOut = nullptr)
    {
        Node* node = Node::create();
        node->setPosition3D(position);
        NavigationAgent* agent = NavigationAgent::create();
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(node->addComponent(agent));
        EXPECT_TRUE(mesh->addNavigationAgent(agent));
        if (nodeOut)
            *nodeOut = node;
        nodes.push_back(node);
        // The fixture takes its own reference, so a test that uses this helper has to end with
        // releaseNodes.
        node->retain();
        return agent;
    }

    // Advances the mesh alone, without a scene; 30 frames make one second.
    void update(int frames)
    {
        for (int i = 0; i < frames; ++i)
            mesh->update(kFrame);
    }

    void releaseNodes()
    {
        for (Node* node : nodes)
            node->release();
        nodes.clear();
    }

    NavigationMesh* mesh = nullptr;
    std::vector<Node*> nodes;
};

TEST_F(NavigationMeshTest, AgentWalksTowardItsDestination)
{
    Node* node = nullptr;
    NavigationAgent* agent = addAgentAt(Vec3(1, 0, 1), &node);
    EXPECT_EQ(agent->getState(), NavigationAgent::STATE_WALKING);

    std::vector<float> callbackTimes;
    const Vec3 destination(8, 0, 8);
    // The callback captures locals by reference, so the mesh must not be updated with it after
    // this test's body has ended.
    agent->move(destination, [&](NavigationAgent* moving, float time) {
        EXPECT_EQ(moving, agent);
        callbackTimes.push_back(time);
    });

    // The way from (1, 1) to (8, 8) is about 9.9 long. The agent must have come more than 1 closer
    // after one second and be within 0.5 after six.
    const float before = distanceXZ(node->getPosition3D(), destination);
    update(30);
    const float afterOneSecond = distanceXZ(node->getPosition3D(), destination);
    EXPECT_LT(afterOneSecond, before - 1.0f);
    update(150);
    EXPECT_LT(distanceXZ(node->getPosition3D(), destination), 0.5f);

    // The callback runs before the move request of the first frame, which
    // then restarts the clock; from there it grows frame by frame.
    ASSERT_GT(callbackTimes.size(), 3u);
    EXPECT_FLOAT_EQ(callbackTimes[1], kFrame);
    EXPECT_FLOAT_EQ(callbackTimes[2] - callbackTimes[1], kFrame);
    // 180 frames have run, and the first one restarted the clock, so 179 of them count.
    EXPECT_NEAR(agent->getTimeSinceMove(), 179 * kFrame, 1e-3f);
    releaseNodes();
}

TEST_F(NavigationMeshTest, NodeMovesCarryTheAgentAlong)
{
    Node* node = nullptr;
    NavigationAgent* agent = addAgentAt(Vec3(2, 0, 2), &node);
    node->setPosition3D(Vec3(5, 0, 6));
    // Only the step that copies the node to the crowd is run. A full update would also move the
    // agent, and the exact position could not be checked.
    agent->preUpdate(kFrame);
    const dtCrowdAgent* crowdAgent = agent->getCrowdAgent();
    ASSERT_NE(crowdAgent, nullptr);
    EXPECT_FLOAT_EQ(crowdAgent->npos[0], 5.0f);
    EXPECT_FLOAT_EQ(crowdAgent->npos[2], 6.0f);
    releaseNodes();
}

TEST_F(NavigationMeshTest, ParameterChangesReachTheCrowdAgent)
{
    NavigationAgent* agent = addAgentAt(Vec3(2, 0, 2));
    agent->setMaxSpeed(1.25f);
    agent->setRadius(0.4f);
    // The setters alone are not expected to touch the crowd; the values are read after preUpdate
    // has passed them on.
    agent->preUpdate(kFrame);
    const dtCrowdAgent* crowdAgent = agent->getCrowdAgent();
    EXPECT_FLOAT_EQ(crowdAgent->params.maxSpeed, 1.25f);
    EXPECT_FLOAT_EQ(crowdAgent->params.radius, 0.4f);
    EXPECT_EQ(crowdAgent->params.userData, nullptr);
    // Still walkable: the copied state is the one mirrored from the crowd.
    EXPECT_EQ(crowdAgent->state, DT_CROWDAGENT_STATE_WALKING);
    releaseNodes();
}

// One velocity and the facing it should give. Where turns is false the node's rotation must stay
// exactly as it was.
struct OrientationCase
{
    const char* name;
    Vec3 velocity;
    bool turns;
    Vec3 expectedForward; // where the reference axis (0, 0, -1) ends up
};

TEST_F(NavigationMeshTest, AgentFacesItsVelocityAboveTheThreshold)
{
    // The limit applies to each axis, not to the speed: (0.2, 0.25) has a length of about 0.32 and
    // does not turn the node, while 0.31 on x alone does. The two cases along z cover the parallel
    // and the opposite direction, where a rotation axis taken from a cross product would vanish.
    const OrientationCase cases[] = {
        {"slow on every axis", Vec3(0.2f, 0, 0.25f), false, Vec3(0, 0, -1)},
        {"just fast enough on x", Vec3(0.31f, 0, 0), true, Vec3(1, 0, 0)},
        {"fast backwards on -x", Vec3(-2, 0, 0), true, Vec3(-1, 0, 0)},
        {"along the reference axis", Vec3(0, 0, -1), true, Vec3(0, 0, -1)},
        {"against the reference axis", Vec3(0, 0, 1), true, Vec3(0, 0, 1)},
    };
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = nullptr;
        NavigationAgent* agent = addAgentAt(Vec3(3, 0, 3), &node);
        // This is the identity rotation, so a node that does not turn still faces (0, 0, -1).
        const Quaternion marker(0.0f, 0.0f, 0.0f, 1.0f);
        node->setRotationQuat(marker);
        // The velocity is written straight into the crowd's agent and synced without an update
        // between, since an update would compute a new velocity over it.
        dtCrowdAgent* crowdAgent = mesh->getCrowd()->getEditableAgent(agent->getCrowdAgentIndex());
        crowdAgent->vel[0] = c.velocity.x;
        crowdAgent->vel[1] = c.velocity.y;
        crowdAgent->vel[2] = c.velocity.z;

        agent->syncToNode();
        Mat4 rotation;
        Mat4::createRotation(node->getRotationQuat(), &rotation);
        Vec3 forward;
        // Comparing the turned axis instead of the quaternion avoids its sign, as q and -q are the
        // same rotation.
        rotation.transformVector(Vec3(0, 0, -1), &forward);
        EXPECT_NEAR(forward.x, c.expectedForward.x, 1e-5f);
        EXPECT_NEAR(forward.y, c.expectedForward.y, 1e-5f);
        EXPECT_NEAR(forward.z, c.expectedForward.z, 1e-5f);
        if (!c.turns) {
            EXPECT_EQ(node->getRotationQuat(), marker);
        }
        // All cases start at the same spot, so the agent is taken off before the next one is
        // added.
        mesh->removeNavigationAgent(agent);
    }
    releaseNodes();
}

TEST_F(NavigationMeshTest, RemovingTheComponentTakesTheAgentOffTheMesh)
{
    Node* node = nullptr;
    NavigationAgent* agent = addAgentAt(Vec3(2, 0, 2), &node);
    // An agent that is already on the mesh is refused, not added twice.
    EXPECT_FALSE(mesh->addNavigationAgent(agent));
    node->removeComponent(agent);
    EXPECT_TRUE(mesh->getNavigationAgents().empty());
    EXPECT_EQ(agent->getCrowdAgentIndex(), -1);
    EXPECT_EQ(agent->getNavigationMesh(), nullptr);
    // Updating afterwards checks that the mesh copes with the agent being gone.
    update(2);
    releaseNodes();
}

TEST_F(NavigationMeshTest, ObstacleMovedAlongOneAxisIsAddedAgainThere)
{
    Node* node = Node::create();
    node->setPosition3D(Vec3(3, 0, 3));
    NavigationObstacle* obstacle = NavigationObstacle::create(0.5f, 1.0f);
    node->addComponent(obstacle);
    ASSERT_TRUE(mesh->addNavigationObstacle(obstacle));
    // Obstacle requests are queued in the tile cache and worked off during updates, so the
    // obstacle gets some frames before it is moved.
    update(2);
    const unsigned int first = obstacle->getObstacleReference();
    ASSERT_NE(first, 0u);

    // Only x changes, so a test for movement that wanted both axes to differ would miss it.
    node->setPosition3D(Vec3(4, 0, 3));
    update(1);
    const unsigned int second = obstacle->getObstacleReference();
    ASSERT_NE(second, 0u);
    // A move is a removal plus a new obstacle, hence the new reference.
    EXPECT_NE(second, first);

    dtTileCache* tileCache = mesh->getTileCache();
    const dtTileCacheObstacle* moved = tileCache->getObstacleByRef(second);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->cylinder.pos[0], 4.0f);
    EXPECT_FLOAT_EQ(moved->cylinder.pos[2], 3.0f);
    EXPECT_FLOAT_EQ(moved->cylinder.radius, 0.5f);
    // The old cylinder is on its way out.
    const dtTileCacheObstacle* old = tileCache->getObstacleByRef(first);
    // Removal takes effect over later tile cache updates. The old reference may therefore still be
    // in removal, point to an emptied slot, or no longer resolve.
    EXPECT_TRUE(old == nullptr || old->state == DT_OBSTACLE_REMOVING || old->state == DT_OBSTACLE_EMPTY);

    // Standing still: nothing is re-added.
    update(1);
    // An unchanged reference shows that the obstacle was not removed and added again, which would
    // rebuild the tile for nothing.
    EXPECT_EQ(obstacle->getObstacleReference(), second);
    EXPECT_EQ(node->getPosition3D(), Vec3(4, 0, 3));
}

// Covers the null arguments: a null obstacle is refused with false, and a null navigation mesh
// gives no object.
TEST_F(NavigationMeshTest, ObstaclesNeedATileCache)
{
    EXPECT_FALSE(mesh->addNavigationObstacle(nullptr));
    EXPECT_EQ(NavigationMesh::create(nullptr), nullptr);
}

TEST_F(NavigationMeshTest, DebugGeometryIsRebuiltFromScratch)
{
    addAgentAt(Vec3(2, 0, 2));
    // Gives the off-mesh part of the geometry something to draw, so that the last primitive is not
    // empty.
    ASSERT_TRUE(mesh->addOffMeshLink(Vec3(1, 0, 1), Vec3(3, 0, 1), 0.5f, true));

    mesh->buildDebugGeometry();
    const NavMeshDebugDraw& dd = mesh->getDebugDraw();
    ASSERT_FALSE(dd.getPrimitives().empty());
    // The sizes are copied because dd is a reference and will show whatever later calls do to the
    // geometry.
    const size_t primitives = dd.getPrimitives().size();
    const size_t vertices = dd.getVertices().size();
    // The off-mesh links are the last primitive: lines of width 2.
    const NavMeshDebugDraw::Primitive& links = dd.getPrimitives().back();
    EXPECT_EQ(links.type, static_cast<GLenum>(GL_LINES));
    EXPECT_FLOAT_EQ(links.size, 2.0f);
    // The last primitive must reach the end of the vertex list, so no vertices are left outside a
    // range.
    EXPECT_EQ(links.end, vertices);
    EXPECT_GT(links.end, links.start);
    EXPECT_FALSE(dd.isPrimitiveOpen());

    // Drawing with debug drawing off queues nothing and keeps the geometry.
    mesh->debugDraw(Director::getInstance()->getRenderer());
    EXPECT_EQ(dd.getPrimitives().size(), primitives);
    // With drawing on, the geometry is built again. Equal counts show that the old content was
    // dropped first; appending would have doubled them.
    mesh->setDebugDrawEnabled(true);
    mesh->debugDraw(Director::getInstance()->getRenderer());
    EXPECT_EQ(dd.getPrimitives().size(), primitives);
    EXPECT_EQ(dd.getVertices().size(), vertices);
    // Drops what debugDraw queued, so no command is left in the renderer when the mesh goes away.
    Director::getInstance()->getRenderer()->clear();
    releaseNodes();
}

TEST_F(NavigationMeshTest, OffMeshLinksAreLimited)
{
    // The links are all identical, so this also shows that duplicates each take a slot. The one
    // past the limit is refused and leaves the count at the maximum.
    for (int i = 0; i < NavigationMesh::kMaxOffMeshLinks; ++i)
        ASSERT_TRUE(mesh->addOffMeshLink(Vec3(1, 0, 1), Vec3(2, 0, 2), 0.3f, false));
    EXPECT_FALSE(mesh->addOffMeshLink(Vec3(1, 0, 1), Vec3(2, 0, 2), 0.3f, false));
    EXPECT_EQ(mesh->getOffMeshLinkCount(), NavigationMesh::kMaxOffMeshLinks);
}

} // namespace
} // namespace ember
