// A Detour navigation mesh attached to a scene, with the crowd that moves
// its agents and an optional tile cache that carves its obstacles. Each
// frame it pushes agents and obstacles from their nodes into the library,
// steps the crowd and the tile cache and pulls the results back.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ember/base/Ref.h"
#include "ember/math/Vec3.h"
#include "ember/renderer/CustomCommand.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtTileCache;

namespace ember {

class NavMeshDebugDraw;
class NavigationAgent;
class NavigationObstacle;
class Renderer;

class NavigationMesh : public Ref
{
public:
    static constexpr int kMaxOffMeshLinks = 256;
    static constexpr int kDefaultMaxAgents = 128;
    static constexpr float kDefaultMaxAgentRadius = 2.0f;
    static constexpr int kMaxQueryNodes = 2048;

    // Takes ownership of `navMesh` (required) and `tileCache` (may be null:
    // then obstacles cannot be added). The tile cache's allocator,
    // compressor and mesh processor stay the caller's and must outlive this
    // object. Null on failure, having freed what it took.
    static NavigationMesh* create(dtNavMesh* navMesh, dtTileCache* tileCache = nullptr,
                                  int maxAgents = kDefaultMaxAgents,
                                  float maxAgentRadius = kDefaultMaxAgentRadius);

    ~NavigationMesh() override;

    // Retains the agent and places it in the crowd at its node's world
    // position. False for null, an agent already on a mesh, or a full crowd.
    bool addNavigationAgent(NavigationAgent* agent);
    void removeNavigationAgent(NavigationAgent* agent);
    const std::vector<NavigationAgent*>& getNavigationAgents() const { return _agents; }

    // Retains the obstacle and adds it to the tile cache at its node's world
    // position. False for null, no tile cache, an obstacle already on a
    // mesh, or a tile cache that refuses it.
    bool addNavigationObstacle(NavigationObstacle* obstacle);
    void removeNavigationObstacle(NavigationObstacle* obstacle);
    const std::vector<NavigationObstacle*>& getNavigationObstacles() const { return _obstacles; }

    // Off-mesh links known to the debug drawing (at most kMaxOffMeshLinks).
    // False when full.
    bool addOffMeshLink(const Vec3& start, const Vec3& end, float radius, bool bidirectional);
    int getOffMeshLinkCount() const { return _offMeshLinkCount; }

    // One frame: agents' and obstacles' pre-update, crowd, tile cache,
    // agents' and obstacles' post-update.
    void update(float deltaTime);

    void setDebugDrawEnabled(bool enabled) { _debugDrawEnabled = enabled; }
    bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
    // When debug drawing is on: rebuilds the debug geometry and queues a 3D
    // command that draws it.
    void debugDraw(Renderer* renderer);
    // Fills the debug drawer from scratch: obstacles, mesh, agents, links.
    void buildDebugGeometry();
    const NavMeshDebugDraw& getDebugDraw() const { return *_debugDraw; }

    dtNavMesh* getNavMesh() const { return _navMesh; }
    dtNavMeshQuery* getNavMeshQuery() const { return _query; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }

private:
    NavigationMesh(dtNavMesh* navMesh, dtTileCache* tileCache);
    bool init(int maxAgents, float maxAgentRadius);

    void drawObstacles();
    void drawAgents();
    void drawOffMeshConnections();

    dtNavMesh* _navMesh;
    dtTileCache* _tileCache;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;

    // Off-mesh links: endpoints (start xyz, end xyz), radius, direction
    // flags (bit 0: both ways).
    std::array<float, kMaxOffMeshLinks * 6> _offMeshVerts{};
    std::array<float, kMaxOffMeshLinks> _offMeshRadii{};
    std::array<unsigned char, kMaxOffMeshLinks> _offMeshDirections{};
    int _offMeshLinkCount = 0;

    std::vector<NavigationAgent*> _agents;
    std::vector<NavigationObstacle*> _obstacles;

    std::unique_ptr<NavMeshDebugDraw> _debugDraw;
    CustomCommand _debugDrawCommand;
    bool _debugDrawEnabled = false;
};

} // namespace ember
