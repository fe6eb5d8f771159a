/*
 * Keeps a cylinder in the tile cache in step with the node that owns this component, both ways
 * unless the sync flags say otherwise. preUpdate pushes the node's world position and the stored
 * size into the cache, and postUpdate reads the cylinder back into the node and the size fields.
 * Both do nothing without an owner and a tile cache. They share the obstacle reference, which
 * changes whenever the cylinder is replaced, so a copy of it goes stale.
 */
#include "ember/3d/navmesh/NavigationObstacle.h"

#include <new>

#include <DetourTileCache.h>

#include "ember/2d/Node.h"
#include "ember/3d/navmesh/NavigationMesh.h"
#include "ember/math/Mat4.h"
#include "ember/math/Vec3.h"

namespace ember {

const std::string& NavigationObstacle::getDefaultName()
{
    static const std::string name = "NavigationObstacle";
    return name;
}

NavigationObstacle::NavigationObstacle(float radius, float height)
    : _radius(radius)
    , _height(height)
{
    _name = getDefaultName();
}

NavigationObstacle* NavigationObstacle::create(float radius, float height)
{
    auto* obstacle = new (std::nothrow) NavigationObstacle(radius, height);
    if (!obstacle)
        return nullptr;
    obstacle->autorelease();
    return obstacle;
}

void NavigationObstacle::preUpdate(float /*deltaTime*/)
{
    if (_syncFlags & SYNC_NODE_TO_OBSTACLE)
        syncToObstacle();
}

void NavigationObstacle::postUpdate(float /*deltaTime*/)
{
    if (_syncFlags & SYNC_OBSTACLE_TO_NODE)
        syncToNode();
}

void NavigationObstacle::syncToObstacle()
{
    if (!_tileCache || !_owner)
        return;
    // A zero or stale reference yields null, which skips the removal and goes straight to adding.
    const dtTileCacheObstacle* obstacle = _obstacleRef ? _tileCache->getObstacleByRef(_obstacleRef) : nullptr;
    const Mat4 world = _owner->getNodeToWorldTransform();
    const float position[3] = {world.m[12], world.m[13], world.m[14]};
    if (obstacle) {
        const dtObstacleCylinder& cylinder = obstacle->cylinder;
        // Exact comparison works because the cache stores the values it was given, so an obstacle
        // at rest triggers no tile rebuild.
        if (position[0] == cylinder.pos[0] && position[1] == cylinder.pos[1] && position[2] == cylinder.pos[2] &&
            _radius == cylinder.radius && _height == cylinder.height)
            return;
        // The tile cache moves nothing in place: the old cylinder goes, a
        // new one comes.
        _tileCache->removeObstacle(_obstacleRef);
    }
    // Also retries an obstacle the tile cache refused earlier (its request
    // queue is bounded per update).
    dtObstacleRef added = 0;
    if (dtStatusFailed(_tileCache->addObstacle(position, _radius, _height, &added)))
        added = 0;
    _obstacleRef = added;
}

void NavigationObstacle::syncToNode()
{
    if (!_tileCache || !_owner || !_obstacleRef)
        return;
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleRef);
    if (!obstacle)
        return;
    const Node* parent = _owner->getParent();
    // The cylinder is in world space but a node's position is relative to its parent.
    const Mat4 toParent = parent ? parent->getWorldToNodeTransform() : Mat4::IDENTITY;
    const dtObstacleCylinder& cylinder = obstacle->cylinder;
    Vec3 position;
    toParent.transformPoint(Vec3(cylinder.pos[0], cylinder.pos[1], cylinder.pos[2]), &position);
    _owner->setPosition3D(position);
    // With only SYNC_OBSTACLE_TO_NODE set, this overwrites a radius given to setRadius.
    _radius = cylinder.radius;
    _height = cylinder.height;
}

void NavigationObstacle::onRemove()
{
    if (_mesh)
        _mesh->removeNavigationObstacle(this);
}

} // namespace ember
