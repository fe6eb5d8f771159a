// A component that makes its node a cylindrical obstacle carved out of a
// navigation mesh's tile cache.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Component.h"

class dtTileCache;

namespace ember {

class NavigationMesh;

class NavigationObstacle : public Component
{
public:
    enum SyncFlag : uint8_t
    {
        SYNC_NONE = 0,
        SYNC_NODE_TO_OBSTACLE = 1 << 0,
        SYNC_OBSTACLE_TO_NODE = 1 << 1,
        SYNC_BOTH = SYNC_NODE_TO_OBSTACLE | SYNC_OBSTACLE_TO_NODE,
    };

    // The name an obstacle is registered under in its node.
    static const std::string& getDefaultName();

    static NavigationObstacle* create(float radius, float height);

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setHeight(float height) { _height = height; }
    float getHeight() const { return _height; }

    void setSyncFlags(uint8_t flags) { _syncFlags = flags; }
    uint8_t getSyncFlags() const { return _syncFlags; }

    // The tile cache's reference, 0 while not on a mesh.
    unsigned int getObstacleReference() const { return _obstacleRef; }
    NavigationMesh* getNavigationMesh() const { return _mesh; }

    // Called by the mesh around the tile cache's update.
    void preUpdate(float deltaTime);
    void postUpdate(float deltaTime);

    void syncToObstacle();
    void syncToNode();

    // Leaves the mesh with the node.
    void onRemove() override;

private:
    friend class NavigationMesh;

    NavigationObstacle(float radius, float height);

    float _radius;
    float _height;
    uint8_t _syncFlags = SYNC_BOTH;
    unsigned int _obstacleRef = 0;
    dtTileCache* _tileCache = nullptr;
    NavigationMesh* _mesh = nullptr; // not retained: it retains us
};

} // namespace ember
