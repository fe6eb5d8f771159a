/*
 * Ties the lifetime of Bullet objects to reference-counted handles and tells the simulation when a
 * body's callback changes. Each create takes over its argument at once, so a failed allocation
 * frees the same pieces the destructor would.
 */
#include "ember/3d/physics/Physics3DBody.h"

#include <new>
#include <utility>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "ember/3d/physics/Physics3DSimulation.h"

namespace ember {

void Physics3DBody::setCollisionCallback(CollisionCallback callback)
{
    // Stored before the simulation is told, so that its re-check sees the new callback.
    _collisionCallback = std::move(callback);
    if (_simulation)
        _simulation->setCollisionCheckingDirty();
}

Physics3DRigidBody* Physics3DRigidBody::create(btRigidBody* body)
{
    if (!body)
        return nullptr;
    auto* handle = new (std::nothrow) Physics3DRigidBody(body);
    if (!handle) {
        // Owned from the call on, so not leaked on failure either.
        delete body->getMotionState();
        delete body->getCollisionShape();
        delete body;
        return nullptr;
    }
    handle->autorelease();
    return handle;
}

Physics3DRigidBody::~Physics3DRigidBody()
{
    // The simulation retains its bodies, so by now the world no longer
    // refers to this one.
    delete _body->getMotionState();
    // The shape and motion state are reached through the body, so the body itself must go last.
    delete _body->getCollisionShape();
    delete _body;
}

// Defined here because converting to the base pointer needs Bullet's full class, which the header
// only declares.
btCollisionObject* Physics3DRigidBody::getCollisionObject() const
{
    return _body;
}

Physics3DCollider* Physics3DCollider::create(btPairCachingGhostObject* ghost)
{
    if (!ghost)
        return nullptr;
    auto* handle = new (std::nothrow) Physics3DCollider(ghost);
    if (!handle) {
        delete ghost->getCollisionShape();
        delete ghost;
        return nullptr;
    }
    handle->autorelease();
    return handle;
}

Physics3DCollider::~Physics3DCollider()
{
    delete _ghost->getCollisionShape();
    delete _ghost;
}

btCollisionObject* Physics3DCollider::getCollisionObject() const
{
    return _ghost;
}

} // namespace ember
