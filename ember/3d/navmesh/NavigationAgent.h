// A component that makes its node an agent of a navigation mesh's crowd:
// the crowd steers it toward a destination and the node follows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ember/2d/Component.h"
#include "ember/math/Vec3.h"

class dtCrowd;
class dtNavMeshQuery;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace ember {

class NavigationMesh;

// What the crowd needs to steer an agent.
struct NavigationAgentParameters
{
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 0.6f * 12.0f;
    float pathOptimizationRange = 0.6f * 30.0f;
    float separationWeight = 2.0f;
    // Anticipate turns, avoid obstacles, optimise visibility and topology.
    uint8_t updateFlags = 1 | 2 | 8 | 16;
    uint8_t obstacleAvoidanceType = 3;
    uint8_t queryFilterType = 0;
};

class NavigationAgent : public Component
{
public:
    enum SyncFlag : uint8_t
    {
        SYNC_NONE = 0,
        SYNC_NODE_TO_AGENT = 1 << 0,
        SYNC_AGENT_TO_NODE = 1 << 1,
        SYNC_BOTH = SYNC_NODE_TO_AGENT | SYNC_AGENT_TO_NODE,
    };

    // Mirrors the crowd agent's state byte.
    enum State : uint8_t
    {
        STATE_IDLE = 0,
        STATE_WALKING = 1,
        STATE_OFF_MESH = 2,
    };

    using Parameters = NavigationAgentParameters;

    // Called every frame while the agent is not idle, with the seconds
    // since the move began.
    using MoveCallback = std::function<void(NavigationAgent* agent, float timeSinceMove)>;

    // The name an agent is registered under in its node.
    static const std::string& getDefaultName();

    static NavigationAgent* create(const Parameters& parameters = Parameters());

    // Heads for `destination` (world space) from the next update on.
    void move(const Vec3& destination, MoveCallback callback = nullptr);

    // Parameter changes reach the crowd agent at the next update.
    void setParameters(const Parameters& parameters);
    const Parameters& getParameters() const { return _parameters; }
    void setRadius(float radius);
    void setHeight(float height);
    void setMaxSpeed(float maxSpeed);
    void setMaxAcceleration(float maxAcceleration);

    void setSyncFlags(uint8_t flags) { _syncFlags = flags; }
    uint8_t getSyncFlags() const { return _syncFlags; }

    // Turns the node toward its velocity; the reference axis is the node's
    // forward direction when unrotated.
    void setAutoOrientation(bool enabled) { _autoOrientation = enabled; }
    bool isAutoOrientation() const { return _autoOrientation; }
    void setOrientationReferenceAxis(const Vec3& axis) { _rotationReferenceAxis = axis; }
    const Vec3& getOrientationReferenceAxis() const { return _rotationReferenceAxis; }

    const Vec3& getDestination() const { return _destination; }
    uint8_t getState() const { return _state; }
    float getTimeSinceMove() const { return _timeSinceMove; }
    // Index in the crowd, or -1 while not on a mesh.
    int getCrowdAgentIndex() const { return _agentIndex; }
    // The crowd's agent, or null while not on a mesh.
    const dtCrowdAgent* getCrowdAgent() const;
    Vec3 getCurrentVelocity() const;
    NavigationMesh* getNavigationMesh() const { return _mesh; }

    // Called by the mesh around the crowd's update.
    void preUpdate(float deltaTime);
    void postUpdate(float deltaTime);

    void syncToAgent();
    void syncToNode();

    // Leaves the mesh with the node.
    void onRemove() override;

    // The library's parameter record for these parameters.
    void fillCrowdParameters(dtCrowdAgentParams* params) const;

private:
    friend class NavigationMesh;

    NavigationAgent() = default;

    dtCrowdAgent* editableCrowdAgent() const;

    Parameters _parameters;
    MoveCallback _moveCallback;
    Vec3 _destination;
    Vec3 _rotationReferenceAxis{0.0f, 0.0f, -1.0f};
    uint8_t _syncFlags = SYNC_BOTH;
    uint8_t _state = STATE_IDLE;
    bool _autoOrientation = true;
    bool _needUpdateAgent = true;
    bool _needMove = false;
    float _timeSinceMove = 0.0f;
    int _agentIndex = -1;
    dtCrowd* _crowd = nullptr;
    dtNavMeshQuery* _query = nullptr;
    NavigationMesh* _mesh = nullptr; // not retained: it retains us
};

} // namespace ember
