// A Bullet dynamics world attached to a scene: each frame it pushes linked
// nodes into the world, steps it, pulls the results back into the nodes and
// reports contacts to the bodies that asked for them.
#pragma once

#include <memory>
#include <vector>

#include "ember/base/Ref.h"
#include "ember/math/Vec3.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace ember {

class Physics3DBody;
class Physics3DDebugDrawer;
class Physics3DNodeLink;
class Renderer;

class Physics3DSimulation : public Ref
{
public:
    // A world with Bullet's default collision configuration, dispatcher,
    // dynamic-tree broadphase and sequential impulse solver.
    static Physics3DSimulation* create(const Vec3& gravity = Vec3(0.0f, -9.8f, 0.0f));

    ~Physics3DSimulation() override;

    // Retains the body and puts its library object into the world. False
    // for null or for a body that already belongs to a simulation.
    bool addBody(Physics3DBody* body);
    void removeBody(Physics3DBody* body);
    const std::vector<Physics3DBody*>& getBodies() const { return _bodies; }

    // Retains the link and adds its body when not yet added. False for
    // null, a link without a body, or a link already added.
    bool addNodeLink(Physics3DNodeLink* link);
    void removeNodeLink(Physics3DNodeLink* link);
    const std::vector<Physics3DNodeLink*>& getNodeLinks() const { return _links; }

    // One frame: ghost-pair callback, node to physics, world step (at most
    // 3 sub-steps of 1/60 s), physics to node, collision callbacks.
    void stepSimulate(float deltaTime);

    // The body whose library object is `object`, or null.
    Physics3DBody* getPhysicsBody(const btCollisionObject* object) const;

    // Debug drawing is on while the world has the debug drawer.
    void setDebugDrawEnabled(bool enabled);
    bool isDebugDrawEnabled() const;
    // Collects the world's debug lines and queues them on `renderer`.
    void debugDraw(Renderer* renderer);
    Physics3DDebugDrawer* getDebugDrawer() const { return _debugDrawer.get(); }

    btDiscreteDynamicsWorld* getDynamicsWorld() const { return _world.get(); }
    btCollisionDispatcher* getCollisionDispatcher() const { return _dispatcher.get(); }

    // Called when a body's collision callback changes.
    void setCollisionCheckingDirty() { _collisionCheckingDirty = true; }

private:
    Physics3DSimulation();
    bool init(const Vec3& gravity);

    void setGhostPairCallback();
    bool needCollisionChecking();
    void collisionChecking();

    std::vector<Physics3DBody*> _bodies;
    std::vector<Physics3DNodeLink*> _links;

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btGhostPairCallback> _ghostPairCallback;
    std::unique_ptr<Physics3DDebugDrawer> _debugDrawer;

    bool _needCollisionChecking = false;
    bool _collisionCheckingDirty = true;
    bool _ghostPairCheckingDirty = true;
};

} // namespace ember
