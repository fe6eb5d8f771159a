/*
 * Owns a Bullet world and drives it once per frame: stepSimulate has the links push their nodes
 * in, advances the world, has them pull the results out, then hands contacts to bodies with
 * callbacks. Bodies and links sit in raw pointer lists, retained on add and released on remove,
 * and each carries a back pointer that stops it being added twice. Changes to the body list only
 * set two dirty flags; the scans for colliders and callbacks wait until the next step.
 */
#include "ember/3d/physics/Physics3DSimulation.h"

#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "ember/3d/physics/Physics3DBody.h"
#include "ember/3d/physics/Physics3DConversion.h"
#include "ember/3d/physics/Physics3DDebugDrawer.h"
#include "ember/3d/physics/Physics3DNodeLink.h"

namespace ember {

namespace {

// Time beyond three sub-steps is dropped, so a slow frame slows the simulation: 0.08 s holds four
// whole steps of 1/60 s, three are run and the fourth is lost.
constexpr int kMaxSubSteps = 3;
constexpr btScalar kFixedTimeStep = 1.0f / 60.0f;

} // namespace

Physics3DSimulation::Physics3DSimulation() = default;

Physics3DSimulation::~Physics3DSimulation()
{
    // Links first: they hold bodies, and bodies must leave the world before
    // the world goes.
    while (!_links.empty())
        removeNodeLink(_links.back());
    while (!_bodies.empty())
        removeBody(_bodies.back());
    // _debugDrawer is declared after _world and so is destroyed before it; clearing the pointer
    // keeps the world from holding a dead drawer. After a failed init there may be no world here.
    if (_world)
        _world->setDebugDrawer(nullptr);
}

Physics3DSimulation* Physics3DSimulation::create(const Vec3& gravity)
{
    auto* simulation = new (std::nothrow) Physics3DSimulation();
    if (simulation && simulation->init(gravity)) {
        simulation->autorelease();
        return simulation;
    }
    delete simulation;
    return nullptr;
}

bool Physics3DSimulation::init(const Vec3& gravity)
{
    _configuration.reset(new (std::nothrow) btDefaultCollisionConfiguration());
    // The dispatcher's constructor reads the configuration, so a failed allocation has to end here
    // and not at the joint check below.
    if (!_configuration)
        return false;
    _dispatcher.reset(new (std::nothrow) btCollisionDispatcher(_configuration.get()));
    _broadphase.reset(new (std::nothrow) btDbvtBroadphase());
    // Bullet's aligned class allocator has no nothrow form.
    _solver.reset(new btSequentialImpulseConstraintSolver());
    _ghostPairCallback.reset(new (std::nothrow) btGhostPairCallback());
    _debugDrawer.reset(new (std::nothrow) Physics3DDebugDrawer());
    if (!_dispatcher || !_broadphase || !_solver || !_ghostPairCallback || !_debugDrawer)
        return false;
    // The world keeps plain pointers to these parts. They are declared before _world, so they
    // outlive it.
    _world.reset(new btDiscreteDynamicsWorld(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                             _configuration.get()));
    if (!_world)
        return false;
    _world->setGravity(convertVec3TobtVector3(gravity));
    return true;
}

bool Physics3DSimulation::addBody(Physics3DBody* body)
{
    if (!body || body->_simulation || !_world)
        return false;
    btCollisionObject* object = body->getCollisionObject();
    switch (body->getKind()) {
    case Physics3DBody::Kind::RIGID_BODY:
        _world->addRigidBody(static_cast<Physics3DRigidBody*>(body)->getRigidBody());
        break;
    case Physics3DBody::Kind::COLLIDER:
        // The broadphase reports the overlaps a new object starts with while
        // adding it, so the ghost-pair callback must already be there.
        _world->getPairCache()->setInternalGhostPairCallback(_ghostPairCallback.get());
        // Two colliders do not pair with each other: the sensor group bit is 16 and a collider's
        // mask lacks it, so 16 & ~16 gives 0. Bullet's default masks for rigid bodies include the
        // bit, so those still pair with colliders.
        _world->addCollisionObject(object, btBroadphaseProxy::SensorTrigger,
                                   btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
        break;
    default:
        return false;
    }
    body->retain();
    body->_simulation = this;
    _bodies.push_back(body);
    _ghostPairCheckingDirty = true;
    _collisionCheckingDirty = true;
    return true;
}

void Physics3DSimulation::removeBody(Physics3DBody* body)
{
    // Only pointers are compared, so null or a body of another simulation is simply not found.
    const auto found = std::find(_bodies.begin(), _bodies.end(), body);
    if (found == _bodies.end())
        return;
    _bodies.erase(found);
    if (body->getKind() == Physics3DBody::Kind::RIGID_BODY)
        _world->removeRigidBody(static_cast<Physics3DRigidBody*>(body)->getRigidBody());
    else
        _world->removeCollisionObject(body->getCollisionObject());
    body->_simulation = nullptr;
    _ghostPairCheckingDirty = true;
    _collisionCheckingDirty = true;
    // Comes last because it may destroy the body.
    body->release();
}

bool Physics3DSimulation::addNodeLink(Physics3DNodeLink* link)
{
    if (!link || !link->getBody() || link->_simulation)
        return false;
    Physics3DBody* body = link->getBody();
    // A body held by another simulation makes addBody fail, and the link is then refused too.
    if (body->getSimulation() != this && !addBody(body))
        return false;
    link->retain();
    link->_simulation = this;
    _links.push_back(link);
    return true;
}

// The link's body stays in the simulation; removeBody is what takes it out.
void Physics3DSimulation::removeNodeLink(Physics3DNodeLink* link)
{
    const auto found = std::find(_links.begin(), _links.end(), link);
    if (found == _links.end())
        return;
    _links.erase(found);
    link->_simulation = nullptr;
    link->release();
}

void Physics3DSimulation::stepSimulate(float deltaTime)
{
    if (!_world)
        return;
    setGhostPairCallback();
    // Copies: a link's node code may add or remove links.
    const std::vector<Physics3DNodeLink*> links = _links;
    for (Physics3DNodeLink* link : links)
        link->preSimulate();
    // Bullet banks time shorter than a sub-step, so at 120 calls a second roughly every other call
    // advances the bodies.
    _world->stepSimulation(deltaTime, kMaxSubSteps, kFixedTimeStep);
    for (Physics3DNodeLink* link : links)
        link->postSimulate();
    if (needCollisionChecking())
        collisionChecking();
}

void Physics3DSimulation::setGhostPairCallback()
{
    if (!_ghostPairCheckingDirty)
        return;
    const bool anyCollider = std::any_of(_bodies.begin(), _bodies.end(), [](const Physics3DBody* body) {
        return body->getKind() == Physics3DBody::Kind::COLLIDER;
    });
    // Bullet uses this callback to maintain the overlap lists of ghost objects, so it is dropped
    // when no collider is left. removeBody only sets the flag, which leaves the callback in place
    // while the world drops the last collider's pairs.
    _world->getPairCache()->setInternalGhostPairCallback(anyCollider ? _ghostPairCallback.get() : nullptr);
    _ghostPairCheckingDirty = false;
}

// The scan result is cached until the body list changes or setCollisionCheckingDirty is called; a
// callback changed without that call would go unnoticed.
bool Physics3DSimulation::needCollisionChecking()
{
    if (_collisionCheckingDirty) {
        _needCollisionChecking = std::any_of(_bodies.begin(), _bodies.end(), [](const Physics3DBody* body) {
            return body->hasCollisionCallback();
        });
        _collisionCheckingDirty = false;
    }
    return _needCollisionChecking;
}

void Physics3DSimulation::collisionChecking()
{
    // Gathered before any callback runs: a callback that removes a body
    // changes the dispatcher's manifolds.
    std::vector<Physics3DCollisionInfo> collisions;
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        if (contacts <= 0)
            continue;
        Physics3DBody* first = getPhysicsBody(manifold->getBody0());
        Physics3DBody* second = getPhysicsBody(manifold->getBody1());
        // getDynamicsWorld lets other code add objects directly; those have no body here and are
        // skipped.
        if (!first || !second)
            continue;
        if (!first->hasCollisionCallback() && !second->hasCollisionCallback())
            continue;

        Physics3DCollisionInfo& info = collisions.emplace_back();
        info.firstBody = first;
        info.secondBody = second;
        info.contacts.reserve(static_cast<size_t>(contacts));
        for (int c = 0; c < contacts; ++c) {
            const btManifoldPoint& point = manifold->getContactPoint(c);
            info.contacts.push_back({
                convertbtVector3ToVec3(point.m_localPointA),
                convertbtVector3ToVec3(point.m_positionWorldOnA),
                convertbtVector3ToVec3(point.m_localPointB),
                convertbtVector3ToVec3(point.m_positionWorldOnB),
                convertbtVector3ToVec3(point.m_normalWorldOnB),
            });
        }
        // Holds both bodies until the last callback has run, since one callback may remove a body
        // that a later record still names.
        first->retain();
        second->retain();
    }

    // A touching pair is reported on each step call while the contact lasts, not just at its
    // start. Both bodies get the same record, so a receiver must check whether it is firstBody or
    // secondBody.
    for (const Physics3DCollisionInfo& info : collisions) {
        // Copies: a callback may replace its own or the other body's.
        const Physics3DBody::CollisionCallback firstCallback = info.firstBody->getCollisionCallback();
        const Physics3DBody::CollisionCallback secondCallback = info.secondBody->getCollisionCallback();
        if (firstCallback)
            firstCallback(info);
        if (secondCallback)
            secondCallback(info);
    }
    for (const Physics3DCollisionInfo& info : collisions) {
        info.firstBody->release();
        info.secondBody->release();
    }
}

Physics3DBody* Physics3DSimulation::getPhysicsBody(const btCollisionObject* object) const
{
    // A linear search, run twice for each manifold with contacts: 50 such manifolds and 200 bodies
    // can mean 20,000 comparisons.
    for (Physics3DBody* body : _bodies) {
        if (body->getCollisionObject() == object)
            return body;
    }
    return nullptr;
}

void Physics3DSimulation::setDebugDrawEnabled(bool enabled)
{
    if (_world)
        _world->setDebugDrawer(enabled ? _debugDrawer.get() : nullptr);
}

bool Physics3DSimulation::isDebugDrawEnabled() const
{
    return _world && _world->getDebugDrawer() != nullptr;
}

void Physics3DSimulation::debugDraw(Renderer* renderer)
{
    if (!_world || !_debugDrawer)
        return;
    // Drops the lines of the previous call. With drawing off the world adds none, so the drawer
    // has nothing to queue.
    _debugDrawer->clear();
    _world->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

} // namespace ember
