/*
 * Links a node to one agent of a Detour crowd, with the mesh calling preUpdate before the crowd
 * steps and postUpdate after it. Setters and move only record what is wanted; preUpdate hands the
 * node's position, changed parameters and a pending destination to the crowd. Afterwards
 * postUpdate copies the agent's position and state back and may turn the node along its velocity.
 * The crowd, query and index are filled in by the mesh when the agent joins, and without them the
 * syncs do nothing. The crowd works in world space, the node in its parent's space, so results are
 * converted on the way back.
 */
#include "ember/3d/navmesh/NavigationAgent.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "ember/2d/Node.h"
#include "ember/3d/navmesh/NavigationMesh.h"
#include "ember/math/Mat4.h"
#include "ember/math/Quaternion.h"

namespace ember {

namespace {

// Below this speed on every axis the agent keeps its facing, so that
// jitter around a stop does not spin the node.
constexpr float kOrientationMinSpeed = 0.3f;

// The matrix is column-major, so elements 12 to 14 hold the translation. The node must not be
// null.
Vec3 worldTranslation(const Node* node)
{
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

// A node without a parent gets the identity, as its local space is world space.
Mat4 parentWorldToNode(const Node* node)
{
    const Node* parent = node->getParent();
    return parent ? parent->getWorldToNodeTransform() : Mat4::IDENTITY;
}

// The rotation taking unit vector `from` onto unit vector `to`.
Quaternion rotationBetween(const Vec3& from, const Vec3& to)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float cosine = std::clamp(from.dot(to), -1.0f, 1.0f);
    Vec3 axis;
    Vec3::cross(from, to, &axis);
    // The general case: from (0, 0, -1) to (1, 0, 0) the cosine is 0 and the axis (0, -1, 0), a
    // quarter turn. Nearly parallel vectors give a cross product too short to serve as an axis, so
    // the sign of the cosine decides below.
    if (axis.length() > 1e-6f)
        return Quaternion(axis, std::acos(cosine));
    if (cosine > 0.0f)
        return Quaternion();
    // Opposite: half a turn about any axis perpendicular to `from`.
    Vec3::cross(from, std::fabs(from.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f), &axis);
    // The x axis served as the second vector unless `from` lies close to it, where that product
    // would nearly vanish. For (0, 0, -1) the axis is (0, -1, 0).
    return Quaternion(axis, static_cast<float>(M_PI));
}

} // namespace

const std::string& NavigationAgent::getDefaultName()
{
    static const std::string name = "NavigationAgent";
    return name;
}

NavigationAgent* NavigationAgent::create(const Parameters& parameters)
{
    auto* agent = new (std::nothrow) NavigationAgent();
    if (!agent)
        return nullptr;
    agent->_name = getDefaultName();
    agent->_parameters = parameters;
    agent->autorelease();
    return agent;
}

// Only stores the request, so a second move before the next update replaces the first, callback
// included.
void NavigationAgent::move(const Vec3& destination, MoveCallback callback)
{
    _destination = destination;
    _moveCallback = std::move(callback);
    _needMove = true;
}

void NavigationAgent::setParameters(const Parameters& parameters)
{
    _parameters = parameters;
    _needUpdateAgent = true;
}

void NavigationAgent::setRadius(float radius)
{
    _parameters.radius = radius;
    _needUpdateAgent = true;
}

void NavigationAgent::setHeight(float height)
{
    _parameters.height = height;
    _needUpdateAgent = true;
}

void NavigationAgent::setMaxSpeed(float maxSpeed)
{
    _parameters.maxSpeed = maxSpeed;
    _needUpdateAgent = true;
}

void NavigationAgent::setMaxAcceleration(float maxAcceleration)
{
    _parameters.maxAcceleration = maxAcceleration;
    _needUpdateAgent = true;
}

// Works without a crowd, because the mesh calls it to build the record it passes when adding the
// agent.
void NavigationAgent::fillCrowdParameters(dtCrowdAgentParams* params) const
{
    *params = dtCrowdAgentParams{};
    params->radius = _parameters.radius;
    params->height = _parameters.height;
    params->maxAcceleration = _parameters.maxAcceleration;
    params->maxSpeed = _parameters.maxSpeed;
    params->collisionQueryRange = _parameters.collisionQueryRange;
    params->pathOptimizationRange = _parameters.pathOptimizationRange;
    params->separationWeight = _parameters.separationWeight;
    params->updateFlags = _parameters.updateFlags;
    params->obstacleAvoidanceType = _parameters.obstacleAvoidanceType;
    params->queryFilterType = _parameters.queryFilterType;
    params->userData = nullptr;
}

// The one gate to the crowd's agent: callers test for null instead of checking the crowd and index
// themselves.
dtCrowdAgent* NavigationAgent::editableCrowdAgent() const
{
    if (!_crowd || _agentIndex < 0)
        return nullptr;
    return _crowd->getEditableAgent(_agentIndex);
}

const dtCrowdAgent* NavigationAgent::getCrowdAgent() const
{
    return editableCrowdAgent();
}

Vec3 NavigationAgent::getCurrentVelocity() const
{
    const dtCrowdAgent* agent = getCrowdAgent();
    return agent ? Vec3(agent->vel[0], agent->vel[1], agent->vel[2]) : Vec3();
}

void NavigationAgent::preUpdate(float deltaTime)
{
    if (_state != STATE_IDLE) {
        _timeSinceMove += deltaTime;
        if (_moveCallback) {
            // A copy: the callback may start a new move and replace itself.
            const MoveCallback callback = _moveCallback;
            callback(this, _timeSinceMove);
        }
    }

    if (_syncFlags & SYNC_NODE_TO_AGENT)
        syncToAgent();

    // Tested after the callback, so a move started there is taken up in this same call, and an
    // agent the callback removed from its mesh has no crowd and is skipped. While the agent
    // crosses an off-mesh link the request stays pending.
    if (_needMove && _crowd && _query && _state != STATE_OFF_MESH) {
        _state = STATE_WALKING;
        _timeSinceMove = 0.0f;
        dtPolyRef polygon = 0;
        float nearest[3] = {};
        const float destination[3] = {_destination.x, _destination.y, _destination.z};
        // The crowd needs a polygon and a point on it, so the destination is snapped to the
        // nearest polygon the agent's own filter accepts.
        _query->findNearestPoly(destination, _crowd->getQueryHalfExtents(),
                                _crowd->getFilter(_parameters.queryFilterType), &polygon, nearest);
        _crowd->requestMoveTarget(_agentIndex, polygon, nearest);
        _needMove = false;
    }
}

void NavigationAgent::postUpdate(float /*deltaTime*/)
{
    if (_syncFlags & SYNC_AGENT_TO_NODE)
        syncToNode();
}

void NavigationAgent::syncToAgent()
{
    dtCrowdAgent* agent = editableCrowdAgent();
    if (!agent || !_owner)
        return;
    // Written straight into the agent, so a node moved by other code carries its agent along
    // before the crowd steps.
    const Vec3 position = worldTranslation(_owner);
    agent->npos[0] = position.x;
    agent->npos[1] = position.y;
    agent->npos[2] = position.z;

    if (_needUpdateAgent) {
        fillCrowdParameters(&agent->params);
        agent->state = _state;
        _needUpdateAgent = false;
    }
}

void NavigationAgent::syncToNode()
{
    const dtCrowdAgent* agent = getCrowdAgent();
    if (!agent || !_owner)
        return;
    // With a parent shifted by (10, 0, 0), an agent at (12, 0, 3) puts the node at (2, 0, 3).
    const Mat4 toParent = parentWorldToNode(_owner);
    Vec3 position;
    toParent.transformPoint(Vec3(agent->npos[0], agent->npos[1], agent->npos[2]), &position);
    _owner->setPosition3D(position);
    // Read by the next preUpdate to decide whether the timer runs and a move may start.
    _state = agent->state;

    const Vec3 velocity(agent->vel[0], agent->vel[1], agent->vel[2]);
    // Each axis is tested by itself: a velocity of (0.2, 0, 0.25) is about 0.32 long, yet the node
    // keeps its facing.
    const bool fastEnough = std::fabs(velocity.x) > kOrientationMinSpeed ||
                            std::fabs(velocity.y) > kOrientationMinSpeed ||
                            std::fabs(velocity.z) > kOrientationMinSpeed;
    if (!_autoOrientation || !fastEnough)
        return;
    Vec3 axis = _rotationReferenceAxis;
    if (axis.length() <= 0.0f)
        return;
    axis.normalize();
    Vec3 direction;
    // The rotation is relative to the parent, so the velocity is turned into that space too, as a
    // vector, without the parent's translation.
    toParent.transformVector(velocity, &direction);
    if (direction.length() <= 0.0f)
        return;
    direction.normalize();
    // Computed afresh from the reference axis and replacing the old rotation, so turns don't
    // accumulate from frame to frame.
    _owner->setRotationQuat(rotationBetween(axis, direction));
}

void NavigationAgent::onRemove()
{
    // The mesh clears _mesh while removing the agent, so a repeated call does nothing.
    if (_mesh)
        _mesh->removeNavigationAgent(this);
}

} // namespace ember
