// A component that ties its node to a physics body: before each world step
// the node's placement can be pushed into the body, after it the body's
// placement can be pulled back into the node.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Component.h"
#include "ember/math/Mat4.h"

namespace ember {

class Physics3DBody;
class Physics3DSimulation;

class Physics3DNodeLink : public Component
{
public:
    enum SyncFlag : uint8_t
    {
        SYNC_NONE = 0,
        SYNC_NODE_TO_PHYSICS = 1 << 0,
        SYNC_PHYSICS_TO_NODE = 1 << 1,
        SYNC_BOTH = SYNC_NODE_TO_PHYSICS | SYNC_PHYSICS_TO_NODE,
    };

    // The name a link is registered under in its node.
    static const std::string& getDefaultName();

    // Retains `body`. `transformInPhysics` places the body relative to the
    // node (for a shape whose centre is not the node's origin). Null when
    // `body` is null.
    static Physics3DNodeLink* create(Physics3DBody* body, const Mat4& transformInPhysics = Mat4::IDENTITY);

    ~Physics3DNodeLink() override;

    Physics3DBody* getBody() const { return _body; }

    void setTransformInPhysics(const Mat4& transform);
    const Mat4& getTransformInPhysics() const { return _transformInPhysics; }

    void setSyncFlags(uint8_t flags) { _syncFlags = flags; }
    uint8_t getSyncFlags() const { return _syncFlags; }

    // The simulation this link was added to, or null.
    Physics3DSimulation* getSimulation() const { return _simulation; }

    // Called by the simulation around each world step.
    void preSimulate();
    void postSimulate();

    void syncNodeToPhysics();
    void syncPhysicsToNode();

    // Leaves the simulation with the node: a link without a node has
    // nothing to keep in step.
    void onRemove() override;

private:
    friend class Physics3DSimulation;

    Physics3DNodeLink(Physics3DBody* body, const Mat4& transformInPhysics);

    Physics3DBody* _body;
    Mat4 _transformInPhysics;
    Mat4 _inverseTransformInPhysics;
    uint8_t _syncFlags = SYNC_BOTH;
    Physics3DSimulation* _simulation = nullptr; // not retained: it retains us
};

} // namespace ember
