/*
 * Carries a pose between a node and a physics body, with a fixed placement of the node relative to
 * the body. preSimulate writes the node's pose to the body and postSimulate writes the body's pose
 * back, each only if its sync flag is set. The two directions undo each other because they use the
 * placement and its inverse, which are set together. The link retains the body for its whole life
 * and does nothing while it has no owner.
 */
#include "ember/3d/physics/Physics3DNodeLink.h"

#include <cmath>
#include <new>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "ember/2d/Node.h"
#include "ember/3d/physics/Physics3DBody.h"
#include "ember/3d/physics/Physics3DConversion.h"
#include "ember/3d/physics/Physics3DSimulation.h"
#include "ember/math/Quaternion.h"

namespace ember {

namespace {

// Scale is not something a rigid body can carry: only rotation and
// translation cross between node and body.
void normalizeBasis(Mat4* matrix)
{
    for (int column = 0; column < 3; ++column) {
        float* axis = &matrix->m[column * 4];
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        // A zero-length axis is left alone to avoid dividing by zero. Otherwise only the length
        // changes: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
        if (length > 0.0f) {
            axis[0] /= length;
            axis[1] /= length;
            axis[2] /= length;
        }
    }
}

} // namespace

const std::string& Physics3DNodeLink::getDefaultName()
{
    static const std::string name = "Physics3DNodeLink";
    return name;
}

Physics3DNodeLink::Physics3DNodeLink(Physics3DBody* body, const Mat4& transformInPhysics)
    : _body(body)
{
    _body->retain();
    _name = getDefaultName();
    setTransformInPhysics(transformInPhysics);
}

Physics3DNodeLink::~Physics3DNodeLink()
{
    _body->release();
}

Physics3DNodeLink* Physics3DNodeLink::create(Physics3DBody* body, const Mat4& transformInPhysics)
{
    // The constructor retains the body without a check, so null has to be stopped here.
    if (!body)
        return nullptr;
    auto* link = new (std::nothrow) Physics3DNodeLink(body, transformInPhysics);
    if (!link)
        return nullptr;
    link->autorelease();
    return link;
}

void Physics3DNodeLink::setTransformInPhysics(const Mat4& transform)
{
    // A singular placement has no inverse; the identity keeps the node and
    // body together rather than producing garbage.
    bool invertible = false;
    const Mat4 inverse = transform.getInversed(&invertible);
    // Both fields follow the same flag so that they remain an inverse pair. For an unrotated node
    // without a parent and a placement of (0, 1, 0), a node at y = 5 puts the body at y = 4, and
    // reading back gives 5.
    _transformInPhysics = invertible ? transform : Mat4::IDENTITY;
    _inverseTransformInPhysics = invertible ? inverse : Mat4::IDENTITY;
}

void Physics3DNodeLink::preSimulate()
{
    if (_syncFlags & SYNC_NODE_TO_PHYSICS)
        syncNodeToPhysics();
}

void Physics3DNodeLink::postSimulate()
{
    if (_syncFlags & SYNC_PHYSICS_TO_NODE)
        syncPhysicsToNode();
}

void Physics3DNodeLink::syncNodeToPhysics()
{
    if (!_owner)
        return;
    Mat4 world = _owner->getNodeToWorldTransform();
    // Must come before the product, so that the node's scale does not stretch the placement
    // offset.
    normalizeBasis(&world);
    const btTransform transform = convertMat4TobtTransform(world * _inverseTransformInPhysics);

    switch (_body->getKind()) {
    case Physics3DBody::Kind::RIGID_BODY: {
        btRigidBody* body = static_cast<Physics3DRigidBody*>(_body)->getRigidBody();
        if (btMotionState* motionState = body->getMotionState()) {
            motionState->setWorldTransform(transform);
            btTransform fromMotionState;
            // Read back rather than reusing the input: a motion state may apply an offset of its
            // own, and the body should hold the pose it reports.
            motionState->getWorldTransform(fromMotionState);
            body->setWorldTransform(fromMotionState);
        } else {
            body->setWorldTransform(transform);
        }
        break;
    }
    case Physics3DBody::Kind::COLLIDER:
        // Bullet's setter also bumps the object's update revision.
        static_cast<Physics3DCollider*>(_body)->getGhostObject()->setWorldTransform(transform);
        break;
    default:
        break;
    }
}

void Physics3DNodeLink::syncPhysicsToNode()
{
    if (!_owner)
        return;
    const Physics3DBody::Kind kind = _body->getKind();
    if (kind != Physics3DBody::Kind::RIGID_BODY && kind != Physics3DBody::Kind::COLLIDER)
        return;

    Mat4 parentToWorld;
    if (const Node* parent = _owner->getParent())
        parentToWorld = parent->getNodeToWorldTransform();
    // Takes the body's world pose into the parent's space, since the node's position and rotation
    // are set relative to its parent.
    Mat4 matrix = parentToWorld.getInversed() * convertbtTransformToMat4(_body->getCollisionObject()->getWorldTransform());
    // Dividing out a scaled parent leaves scale in the axes, which would otherwise distort the
    // rotation extracted below.
    normalizeBasis(&matrix);
    matrix = matrix * _transformInPhysics;

    Vec3 translation;
    Quaternion rotation;
    // No scale is requested and none is written, so the node keeps its own.
    matrix.decompose(nullptr, &rotation, &translation);
    rotation.normalize();
    _owner->setPosition3D(translation);
    _owner->setRotationQuat(rotation);
}

void Physics3DNodeLink::onRemove()
{
    // Takes the link off the simulation's list when the component leaves its node.
    if (_simulation)
        _simulation->removeNodeLink(this);
}

} // namespace ember
