/*
 * Owns a Detour navigation mesh with its optional tile cache, and runs the crowd and query built
 * on it. Agents and obstacles are retained while they belong to the mesh and carry back pointers
 * into it, which removal clears. Each update runs in fixed phases: every member's preUpdate feeds
 * the library, the crowd and tile cache step, then every postUpdate reads the results. Debug
 * drawing rebuilds its geometry on each call and hands the renderer a command that draws it later.
 */
#include "ember/3d/navmesh/NavigationMesh.h"

#include <algorithm>
#include <new>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include "ember/2d/Node.h"
#include "ember/3d/navmesh/NavMeshDebugDraw.h"
#include "ember/3d/navmesh/NavigationAgent.h"
#include "ember/3d/navmesh/NavigationObstacle.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

// A component not yet attached to a node is placed at the world origin.
Vec3 worldTranslation(const Node* node)
{
    if (!node)
        return Vec3();
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

} // namespace

NavigationMesh::NavigationMesh(dtNavMesh* navMesh, dtTileCache* tileCache)
    : _navMesh(navMesh)
    , _tileCache(tileCache)
{
}

NavigationMesh::~NavigationMesh()
{
    // Members go first, because removing them still uses the crowd and the tile cache. Each
    // removal shortens the list, which ends the loops. The navigation mesh is freed last, as the
    // crowd and query point into it.
    while (!_agents.empty())
        removeNavigationAgent(_agents.back());
    while (!_obstacles.empty())
        removeNavigationObstacle(_obstacles.back());
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
    dtFreeTileCache(_tileCache);
    dtFreeNavMesh(_navMesh);
}

// Takes ownership of both arguments even on failure: every path that returns null has freed them,
// so the caller must not free them again.
NavigationMesh* NavigationMesh::create(dtNavMesh* navMesh, dtTileCache* tileCache, int maxAgents,
                                       float maxAgentRadius)
{
    if (!navMesh) {
        dtFreeTileCache(tileCache);
        return nullptr;
    }
    auto* mesh = new (std::nothrow) NavigationMesh(navMesh, tileCache);
    if (!mesh) {
        dtFreeTileCache(tileCache);
        dtFreeNavMesh(navMesh);
        return nullptr;
    }
    if (!mesh->init(maxAgents, maxAgentRadius)) {
        // The destructor frees the navigation mesh, the tile cache and whatever init managed to
        // allocate.
        delete mesh;
        return nullptr;
    }
    mesh->autorelease();
    return mesh;
}

// May stop halfway; create then deletes the object, so nothing is undone here.
bool NavigationMesh::init(int maxAgents, float maxAgentRadius)
{
    _debugDraw.reset(new (std::nothrow) NavMeshDebugDraw());
    _query = dtAllocNavMeshQuery();
    _crowd = dtAllocCrowd();
    if (!_debugDraw || !_query || !_crowd)
        return false;
    if (dtStatusFailed(_query->init(_navMesh, kMaxQueryNodes)))
        return false;
    return maxAgents > 0 && _crowd->init(maxAgents, maxAgentRadius, _navMesh);
}

bool NavigationMesh::addNavigationAgent(NavigationAgent* agent)
{
    // An agent belongs to one mesh at a time and must be removed before it can join another.
    if (!agent || agent->_mesh)
        return false;
    const Vec3 position = worldTranslation(agent->getOwner());
    const float pos[3] = {position.x, position.y, position.z};
    dtCrowdAgentParams params;
    agent->fillCrowdParameters(&params);
    // A negative index means the crowd has no free slot. Nothing has been retained or changed by
    // then, so the agent can be added again later.
    const int index = _crowd->addAgent(pos, &params);
    if (index < 0)
        return false;

    agent->retain();
    agent->_mesh = this;
    agent->_crowd = _crowd;
    agent->_query = _query;
    agent->_agentIndex = index;
    // Mirrors where the crowd placed it: walking on the mesh, or invalid
    // when no polygon lies near the node.
    agent->_state = _crowd->getAgent(index)->state;
    // The crowd has just received the current parameters through addAgent, so there is nothing
    // left to send.
    agent->_needUpdateAgent = false;
    _agents.push_back(agent);
    return true;
}

void NavigationMesh::removeNavigationAgent(NavigationAgent* agent)
{
    const auto found = std::find(_agents.begin(), _agents.end(), agent);
    if (found == _agents.end())
        return;
    _agents.erase(found);
    // Uses the index before it is reset to -1 below.
    _crowd->removeAgent(agent->_agentIndex);
    agent->_mesh = nullptr;
    agent->_crowd = nullptr;
    agent->_query = nullptr;
    agent->_agentIndex = -1;
    agent->_state = NavigationAgent::STATE_IDLE;
    agent->_needUpdateAgent = true;
    // Comes last, since it may drop the final reference and destroy the agent.
    agent->release();
}

bool NavigationMesh::addNavigationObstacle(NavigationObstacle* obstacle)
{
    // Obstacles are carved through the tile cache, so a mesh created without one refuses them.
    if (!obstacle || obstacle->_mesh || !_tileCache)
        return false;
    const Vec3 position = worldTranslation(obstacle->getOwner());
    const float pos[3] = {position.x, position.y, position.z};
    dtObstacleRef reference = 0;
    // The mesh takes its reference only once the tile cache has accepted the obstacle, so a
    // failure leaves the obstacle unchanged.
    if (dtStatusFailed(_tileCache->addObstacle(pos, obstacle->getRadius(), obstacle->getHeight(), &reference)))
        return false;

    obstacle->retain();
    obstacle->_mesh = this;
    obstacle->_tileCache = _tileCache;
    obstacle->_obstacleRef = reference;
    _obstacles.push_back(obstacle);
    return true;
}

void NavigationMesh::removeNavigationObstacle(NavigationObstacle* obstacle)
{
    const auto found = std::find(_obstacles.begin(), _obstacles.end(), obstacle);
    if (found == _obstacles.end())
        return;
    _obstacles.erase(found);
    // A zero reference means the tile cache holds nothing for this obstacle.
    if (obstacle->_obstacleRef)
        _tileCache->removeObstacle(obstacle->_obstacleRef);
    obstacle->_mesh = nullptr;
    obstacle->_tileCache = nullptr;
    obstacle->_obstacleRef = 0;
    obstacle->release();
}

bool NavigationMesh::addOffMeshLink(const Vec3& start, const Vec3& end, float radius, bool bidirectional)
{
    if (_offMeshLinkCount >= kMaxOffMeshLinks)
        return false;
    // Each link takes six floats, start then end, so link 2 begins at element 12. Radius and
    // direction sit in parallel arrays under the link's own number.
    float* verts = &_offMeshVerts[static_cast<size_t>(_offMeshLinkCount) * 6];
    verts[0] = start.x;
    verts[1] = start.y;
    verts[2] = start.z;
    verts[3] = end.x;
    verts[4] = end.y;
    verts[5] = end.z;
    _offMeshRadii[static_cast<size_t>(_offMeshLinkCount)] = radius;
    _offMeshDirections[static_cast<size_t>(_offMeshLinkCount)] = bidirectional ? 1 : 0;
    ++_offMeshLinkCount;
    return true;
}

void NavigationMesh::update(float deltaTime)
{
    // Copies: a move callback may add or remove agents.
    const std::vector<NavigationAgent*> agents = _agents;
    const std::vector<NavigationObstacle*> obstacles = _obstacles;
    // The extra references keep members alive until the last loop, even if a callback removes one
    // and the mesh lets go of it. A removed agent has no crowd any more, so its syncs do nothing;
    // one added by a callback waits for the next update.
    for (NavigationAgent* agent : agents)
        agent->retain();
    for (NavigationObstacle* obstacle : obstacles)
        obstacle->retain();

    for (NavigationAgent* agent : agents)
        agent->preUpdate(deltaTime);
    for (NavigationObstacle* obstacle : obstacles)
        obstacle->preUpdate(deltaTime);

    // The crowd steps before the tile cache rebuilds tiles, so obstacle changes made now affect
    // steering from the next update.
    _crowd->update(deltaTime, nullptr);
    if (_tileCache)
        _tileCache->update(deltaTime, _navMesh);

    for (NavigationAgent* agent : agents)
        agent->postUpdate(deltaTime);
    for (NavigationObstacle* obstacle : obstacles)
        obstacle->postUpdate(deltaTime);

    for (NavigationAgent* agent : agents)
        agent->release();
    for (NavigationObstacle* obstacle : obstacles)
        obstacle->release();
}

void NavigationMesh::debugDraw(Renderer* renderer)
{
    if (!_debugDrawEnabled || !renderer)
        return;
    // Without this, each call would add its geometry to that of the last one.
    _debugDraw->clear();
    buildDebugGeometry();
    _debugDrawCommand.init(0.0f, Mat4::IDENTITY, FLAGS_RENDER_AS_3D);
    // Runs when the renderer reaches the command, not here, so this mesh and the renderer must
    // both still exist then.
    _debugDrawCommand.func = [this, renderer] {
        _debugDraw->drawImplementation(renderer, Mat4::IDENTITY, FLAGS_RENDER_AS_3D);
    };
    renderer->addCommand(&_debugDrawCommand);
}

} // namespace ember
