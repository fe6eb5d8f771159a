// The navigation mesh's debug picture, rebuilt from scratch each frame it
// is drawn.
#include <DebugDraw.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include "ember/3d/navmesh/NavMeshDebugDraw.h"
#include "ember/3d/navmesh/NavigationAgent.h"
#include "ember/3d/navmesh/NavigationMesh.h"

namespace ember {

namespace {

// Picks the cylinder colour from the tile cache's obstacle state. The default is fully transparent
// and is left for an empty slot, which drawObstacles skips before it asks for a colour.
unsigned int obstacleColor(unsigned char state)
{
    switch (state) {
    case DT_OBSTACLE_PROCESSING:
        return duRGBA(255, 255, 0, 128);
    case DT_OBSTACLE_PROCESSED:
        return duRGBA(255, 192, 0, 192);
    case DT_OBSTACLE_REMOVING:
        return duRGBA(220, 0, 0, 128);
    default:
        return duRGBA(0, 0, 0, 0);
    }
}

// By the crowd agent's move-request state.
unsigned int agentColor(unsigned char targetState, int alpha)
{
    // The caller chooses the opacity, so an agent's body (alpha 128) and the ring above it (alpha
    // 192) share one hue. An agent with no move request falls to the default and gets the same
    // grey as one with a valid target.
    switch (targetState) {
    case DT_CROWDAGENT_TARGET_FAILED:
        return duRGBA(255, 32, 16, alpha);
    case DT_CROWDAGENT_TARGET_VALID:
        return duRGBA(220, 220, 220, alpha);
    // In both of these states the request has not yet entered the crowd's path queue;
    // WAITING_FOR_PATH is for one that has.
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        return duRGBA(208, 192, 224, alpha);
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        return duRGBA(173, 109, 237, alpha);
    case DT_CROWDAGENT_TARGET_VELOCITY:
        return duRGBA(141, 237, 109, alpha);
    default:
        return duRGBA(220, 220, 220, alpha);
    }
}

// The first flag shows the off-mesh connections baked into the mesh tiles, as distinct from the
// links listed in _offMeshVerts. The second highlights polygons in the closed list of the query's
// latest search.
constexpr unsigned char kDrawOffMeshAndClosedList = DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST;

} // namespace

// Submits the layers in a fixed order, obstacles first while depth writes are still on. The
// drawer, mesh and query are dereferenced unchecked, so all three must exist by now.
void NavigationMesh::buildDebugGeometry()
{
    drawObstacles();
    _debugDraw->depthMask(false);
    duDebugDrawNavMeshWithClosedList(_debugDraw.get(), *_navMesh, *_query, kDrawOffMeshAndClosedList);
    drawAgents();
    drawOffMeshConnections();
    // Leaves depth writes on for the next user of the drawer, such as the obstacles of the next
    // build.
    _debugDraw->depthMask(true);
}

void NavigationMesh::drawObstacles()
{
    if (!_tileCache)
        return;
    NavMeshDebugDraw* dd = _debugDraw.get();
    // The count is the tile cache's capacity, not the number of live obstacles, so unused slots
    // turn up here and must be skipped.
    for (int i = 0; i < _tileCache->getObstacleCount(); ++i) {
        const dtTileCacheObstacle* obstacle = _tileCache->getObstacle(i);
        if (obstacle->state == DT_OBSTACLE_EMPTY)
            continue;
        float bmin[3], bmax[3];
        // The drawing helpers fit a cylinder inside this box. A cylinder obstacle at (10, 0, 4)
        // with radius 1 and height 2 gives (9, 0, 3) to (11, 2, 5).
        _tileCache->getObstacleBounds(obstacle, bmin, bmax);
        const unsigned int color = obstacleColor(obstacle->state);
        duDebugDrawCylinder(dd, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], color);
        // Darkening halves red, green and blue and keeps alpha, so (255, 192, 0, 192) gets an
        // outline of (127, 96, 0, 192).
        duDebugDrawCylinderWire(dd, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], duDarkenCol(color),
                                2.0f);
    }
}

void NavigationMesh::drawAgents()
{
    NavMeshDebugDraw* dd = _debugDraw.get();
    // Two passes over the agents: ground circles and bodies for the whole list first, then rings
    // and velocity arrows, so no body is submitted after an arrow.
    for (const NavigationAgent* agent : _agents) {
        const dtCrowdAgent* crowdAgent = agent->getCrowdAgent();
        if (!crowdAgent)
            continue;
        const float* pos = crowdAgent->npos;
        const float radius = agent->getParameters().radius;
        const float height = agent->getParameters().height;
        duDebugDrawCircle(dd, pos[0], pos[1], pos[2], radius, duRGBA(0, 0, 0, 32), 2.0f);
        // The body starts a tenth of the radius above the ground circle. With radius 0.5, height 2
        // and feet at y = 0 it spans y 0.05 to 2.
        duDebugDrawCylinder(dd, pos[0] - radius, pos[1] + radius * 0.1f, pos[2] - radius, pos[0] + radius,
                            pos[1] + height, pos[2] + radius, agentColor(crowdAgent->targetState, 128));
    }

    for (const NavigationAgent* agent : _agents) {
        const dtCrowdAgent* crowdAgent = agent->getCrowdAgent();
        if (!crowdAgent)
            continue;
        // Sizes here are the ones the crowd itself holds, while the first pass used the
        // component's parameters.
        const float radius = crowdAgent->params.radius;
        const float height = crowdAgent->params.height;
        const float* pos = crowdAgent->npos;
        const float* vel = crowdAgent->vel;
        const float top = pos[1] + height;
        duDebugDrawCircle(dd, pos[0], top, pos[2], radius, agentColor(crowdAgent->targetState, 192), 2.0f);
        // The arrow spans one second of travel at the current velocity: (2, 0, 0) ends 2 units
        // along x.
        duDebugDrawArrow(dd, pos[0], top, pos[2], pos[0] + vel[0], top + vel[1], pos[2] + vel[2], 0.0f, 0.4f,
                         duRGBA(0, 0, 0, 160), 2.0f);
    }
}

void NavigationMesh::drawOffMeshConnections()
{
    NavMeshDebugDraw* dd = _debugDraw.get();
    const unsigned int tickColor = duRGBA(0, 0, 0, 64);
    const unsigned int arcColor = duRGBA(192, 0, 128, 192);

    // One line batch holds all the links. The duAppend helpers only add vertices, so they must
    // stay between begin and end.
    dd->begin(DU_DRAW_LINES, 2.0f);
    for (int i = 0; i < _offMeshLinkCount; ++i) {
        // Six floats per link, start then end: link 2 begins at index 12.
        const float* v = &_offMeshVerts[static_cast<size_t>(i) * 6];
        const float radius = _offMeshRadii[static_cast<size_t>(i)];
        const bool twoWay = (_offMeshDirections[static_cast<size_t>(i)] & 1) != 0;

        // Vertices pair up into lines, so these four make a 0.2 high tick at each endpoint.
        dd->vertex(v[0], v[1], v[2], tickColor);
        dd->vertex(v[0], v[1] + 0.2f, v[2], tickColor);
        dd->vertex(v[3], v[4], v[5], tickColor);
        dd->vertex(v[3], v[4] + 0.2f, v[5], tickColor);
        duAppendCircle(dd, v[0], v[1] + 0.1f, v[2], radius, tickColor);
        duAppendCircle(dd, v[3], v[4] + 0.1f, v[5], radius, tickColor);
        duAppendArc(dd, v[0], v[1], v[2], v[3], v[4], v[5], 0.25f, 0.0f, twoWay ? 0.6f : 0.0f, arcColor);
    }
    dd->end();
}

} // namespace ember
