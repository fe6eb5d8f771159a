// Engine-side handles for Bullet's collision objects, so that the
// simulation can hand collisions back to game code and links can move nodes.
// Each handle owns its library object together with the motion state and
// collision shape attached to it; shapes are therefore not shared between
// bodies.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ember/base/Ref.h"
#include "ember/math/Vec3.h"

class btCollisionObject;
class btPairCachingGhostObject;
class btRigidBody;

namespace ember {

class Physics3DBody;
class Physics3DSimulation;

struct Physics3DContactPoint
{
    Vec3 localPositionOnFirst;
    Vec3 worldPositionOnFirst;
    Vec3 localPositionOnSecond;
    Vec3 worldPositionOnSecond;
    Vec3 worldNormalOnSecond;
};

struct Physics3DCollisionInfo
{
    Physics3DBody* firstBody = nullptr;
    Physics3DBody* secondBody = nullptr;
    std::vector<Physics3DContactPoint> contacts;
};

class Physics3DBody : public Ref
{
public:
    enum class Kind : uint8_t
    {
        UNKNOWN = 0,
        RIGID_BODY = 1,
        COLLIDER = 2,
    };

    using CollisionCallback = std::function<void(const Physics3DCollisionInfo&)>;

    virtual Kind getKind() const = 0;
    virtual btCollisionObject* getCollisionObject() const = 0;

    // Setting or clearing a callback makes the simulation re-check whether
    // it must walk the contacts at all.
    void setCollisionCallback(CollisionCallback callback);
    const CollisionCallback& getCollisionCallback() const { return _collisionCallback; }
    bool hasCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    // The simulation this body was added to, or null.
    Physics3DSimulation* getSimulation() const { return _simulation; }

protected:
    Physics3DBody() = default;

private:
    friend class Physics3DSimulation;

    CollisionCallback _collisionCallback;
    Physics3DSimulation* _simulation = nullptr; // not retained: it retains us
};

// A dynamic, kinematic or static body that the world moves.
class Physics3DRigidBody : public Physics3DBody
{
public:
    // Takes ownership of `body`, its motion state and its shape; null when
    // `body` is null.
    static Physics3DRigidBody* create(btRigidBody* body);

    ~Physics3DRigidBody() override;

    Kind getKind() const override { return Kind::RIGID_BODY; }
    btCollisionObject* getCollisionObject() const override;
    btRigidBody* getRigidBody() const { return _body; }

private:
    explicit Physics3DRigidBody(btRigidBody* body) : _body(body) {}

    btRigidBody* _body;
};

// A shape that reports overlaps and contacts but is not moved by the world.
class Physics3DCollider : public Physics3DBody
{
public:
    // Takes ownership of `ghost` and its shape; null when `ghost` is null.
    static Physics3DCollider* create(btPairCachingGhostObject* ghost);

    ~Physics3DCollider() override;

    Kind getKind() const override { return Kind::COLLIDER; }
    btCollisionObject* getCollisionObject() const override;
    btPairCachingGhostObject* getGhostObject() const { return _ghost; }

private:
    explicit Physics3DCollider(btPairCachingGhostObject* ghost) : _ghost(ghost) {}

    btPairCachingGhostObject* _ghost;
};

} // namespace ember
