// Node: the transform inputs (position, scale, rotation, skew, anchor,
// size) and the transforms made from them, the coordinate conversions, the
// bounding box and the touch clip of the ancestors.
#include "ember/2d/Node.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>

#include "ember/base/Log.h"

namespace ember {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Stands in for an inverse that does not exist. Points sent through it come out as NaN, and since
// comparisons such as < or == with NaN are false, a hit test on them fails instead of matching at
// some wrong place.
Mat4 nanMatrix()
{
    Mat4 result;
    std::fill(std::begin(result.m), std::end(result.m), std::numeric_limits<float>::quiet_NaN());
    return result;
}

AffineTransform nanAffineTransform()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan, nan, nan, nan};
}

} // namespace

// --- transform inputs -------------------------------------------------------

void Node::setDirtyTransforms()
{
    // The flags are separate because they are cleared at different times: getNodeToParentTransform
    // clears _transformDirty, while _inverseDirty waits until someone asks for the inverse. This
    // marks the node itself and not its children, whose matrices are relative to it and stay
    // valid.
    _transformDirty = true;
    _inverseDirty = true;
    _transformUpdated = true;
}

void Node::setDirtyShape()
{
    setDirtyTransforms();
    // Scale, rotation and skew setters come through here, so that getNodeToParentTransform works
    // out _turns and _shapeIsPlain again. A setter that changes one of these inputs but calls
    // setDirtyTransforms alone could leave the node on the plain path, with the change not
    // showing.
    _shapeDirty = true;
}

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX)
        return;
    _scaleX = scaleX;
    setDirtyShape();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY)
        return;
    _scaleY = scaleY;
    setDirtyShape();
}

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ)
        return;
    _scaleZ = scaleZ;
    setDirtyShape();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale)
        return;
    _scaleX = _scaleY = _scaleZ = scale;
    setDirtyShape();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY)
        return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    setDirtyShape();
}

void Node::setPosition(float x, float y)
{
    if (_position.x == x && _position.y == y)
        return;
    // Position is no part of the shape, so setDirtyTransforms is enough and a moving node keeps
    // its cached shape answers.
    _position.set(x, y);
    setDirtyTransforms();
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const
{
    if (x)
        *x = _position.x;
    if (y)
        *y = _position.y;
}

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ)
        return;
    setDirtyTransforms();
    _positionZ = positionZ;
}

void Node::setPosition3D(const Vec3& position)
{
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setNormalizedPosition(const Vec2& position)
{
    if (position.equals(_normalizedPosition))
        return;
    // Stores the request and marks it; _position is not touched here, so getPosition still gives
    // the old value right after this call.
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    setDirtyTransforms();
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX)
        return;
    _skewX = skewX;
    setDirtyShape();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY)
        return;
    _skewY = skewY;
    setDirtyShape();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (anchorPoint.equals(_anchorPoint))
        return;
    _anchorPoint = anchorPoint;
    // The anchor in points is a product of size and anchor, so setContentSize has to compute it as
    // well. A size of 200 by 100 with anchor (0.5, 0.5) gives (100, 50). It moves the translation
    // column alone, which the plain path handles too, so the shape is not marked.
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    setDirtyTransforms();
}

void Node::setContentSize(const Size& contentSize)
{
    if (contentSize.equals(_contentSize))
        return;
    _contentSize = contentSize;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    // Kept apart from the transform flags, because a new size matters beyond the matrix: with an
    // anchor of (0, 0) the matrix comes out the same although the size has changed.
    _contentSizeDirty = true;
    setDirtyTransforms();
}

void Node::setVisible(bool visible)
{
    if (visible == _visible)
        return;
    _visible = visible;
    if (_visible)
        setDirtyTransforms();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == _ignoreAnchorPointForPosition)
        return;
    _ignoreAnchorPointForPosition = ignore;
    setDirtyTransforms();
}

// --- rotation ---------------------------------------------------------------

void Node::setRotation(float rotation)
{
    if (_rotationZ_X == rotation)
        return;
    // With both Z angles equal, updateRotationQuat puts the turn into the quaternion and
    // composeGeneralTransform leaves out its skew-rotation step.
    _rotationZ_X = _rotationZ_Y = rotation;
    setDirtyShape();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z)
        return;
    setDirtyShape();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat)
{
    // The quaternion is kept exactly as given and the angles are derived from it. Calling
    // updateRotationQuat here would replace it with one rebuilt from those angles, with rounding
    // added.
    _rotationQuat = quat;
    updateRotation3D();
    setDirtyShape();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX)
        return;
    // Once the two Z angles differ, the quaternion can no longer hold the Z turn.
    // updateRotationQuat must still run, to take Z out of it or to put it back when the angles
    // become equal again.
    _rotationZ_X = rotationX;
    setDirtyShape();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZ_Y == rotationY)
        return;
    _rotationZ_Y = rotationY;
    setDirtyShape();
    updateRotationQuat();
}

void Node::updateRotationQuat()
{
    // The Z half angle is negated: node angles turn clockwise.
    const float halfX = _rotationX * 0.5f * kDegreesToRadians;
    const float halfY = _rotationY * 0.5f * kDegreesToRadians;
    // With unequal Z angles the quaternion gets no Z turn, since composeGeneralTransform applies
    // both angles itself and the turn would otherwise count twice. With equal angles, a rotation
    // of 90 gives a half angle of -45 degrees, hence z = -0.707 and w = 0.707.
    const float halfZ = _rotationZ_X == _rotationZ_Y ? _rotationZ_X * -0.5f * kDegreesToRadians : 0.0f;
    const float sx = std::sin(halfX), cx = std::cos(halfX);
    const float sy = std::sin(halfY), cy = std::cos(halfY);
    const float sz = std::sin(halfZ), cz = std::cos(halfZ);
    // The product of the three half-angle turns, in which X is applied first, then Y, then Z.
    // updateRotation3D undoes exactly this order, so the two must change together.
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D()
{
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    // Rounding can push the sine slightly past 1 or -1, where asin would return NaN; the clamp
    // keeps the angle at 90 or -90 degrees.
    const float sinY = std::clamp(2.0f * (y * w - x * z), -1.0f, 1.0f);
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    // The minus sign mirrors the negated half angle in updateRotationQuat: z = -0.707 and w =
    // 0.707 give atan2(-1, 0) = -90 degrees, stored as 90. Both Z angles get the value, so an
    // earlier skew-rotation ends here.
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
}

// --- transforms -------------------------------------------------------------

void Node::updateTransform()
{
    for (Node* child : _children)
        child->updateTransform();
}

// Rotation, skew-rotation, scale, skew and anchor, for nodes that do more
// than move.
void Node::composeGeneralTransform(float x, float y, float z, bool turns) const
{
    // Translation × rotation is the rotation with the translation in
    // its last column; the rotation is built only when there is one.
    Mat4& rotation = _transform;
    if (turns)
        Mat4::createRotation(_rotationQuat, &rotation);
    else
        rotation.setIdentity();

    if (_rotationZ_X != _rotationZ_Y) {
        // Skew-rotation: the X and Y axes turn by different angles.
        const float radiansX = -_rotationZ_X * kDegreesToRadians;
        const float radiansY = -_rotationZ_Y * kDegreesToRadians;
        const float cx = std::cos(radiansX), sx = std::sin(radiansX);
        const float cy = std::cos(radiansY), sy = std::sin(radiansY);
        // Multiplies the skew-rotation from the left into the three axis columns. From the
        // identity, angles of 0 for _rotationZ_X and 30 for _rotationZ_Y turn the X axis to
        // (0.866, -0.5) and leave the Y axis at (0, 1). Both old values are copied first, because
        // the first store overwrites one that the second sum needs.
        for (int column : {0, 4, 8}) {
            const float p = rotation.m[column];
            const float q = rotation.m[column + 1];
            rotation.m[column] = cy * p - sx * q;
            rotation.m[column + 1] = sy * p + cx * q;
        }
    }

    // The translation goes in after the turning steps, which would otherwise rotate the position
    // as well. The scale steps below leave this column alone.
    _transform.m[12] = x;
    _transform.m[13] = y;
    _transform.m[14] = z;

    // Scaling whole columns stretches the node along its own axes, before it is turned. A factor
    // of 1 is skipped because it would change nothing.
    if (_scaleX != 1.0f) {
        _transform.m[0] *= _scaleX;
        _transform.m[1] *= _scaleX;
        _transform.m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        _transform.m[4] *= _scaleY;
        _transform.m[5] *= _scaleY;
        _transform.m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        _transform.m[8] *= _scaleZ;
        _transform.m[9] *= _scaleZ;
        _transform.m[10] *= _scaleZ;
    }

    if (_skewX != 0.0f || _skewY != 0.0f) {
        Mat4 skew;
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        // Shifts x in proportion to y: a _skewX of 45 degrees has a tangent of 1, so the point (0,
        // 10) moves to (10, 10) before scale and rotation.
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        _transform.multiply(skew);
    }

    // The anchor is the origin of rotation and scale, ignored or not.
    if (!_anchorPointInPoints.isZero()) {
        const float px = _anchorPointInPoints.x;
        const float py = _anchorPointInPoints.y;
        // Moves the node so that its anchor lands on (x, y, z). With scale 2, anchor (50, 50) and
        // x = 100, m[12] becomes 100 - 2 * 50 = 0, and the anchor comes out at 2 * 50 + 0 = 100.
        // It has to come last, as it uses the finished axis columns.
        _transform.m[12] -= _transform.m[0] * px + _transform.m[4] * py;
        _transform.m[13] -= _transform.m[1] * px + _transform.m[5] * py;
        _transform.m[14] -= _transform.m[2] * px + _transform.m[6] * py;
    }
}

const Mat4& Node::getNodeToParentTransform() const
{
    if (_transformDirty) {
        float x = _position.x;
        float y = _position.y;
        const float z = _positionZ;
        // Adding the anchor here cancels its later subtraction, so the position places the node's
        // lower corner at (0, 0) instead of its anchor. In the plain case, position 100 and anchor
        // 50 give m[12] = 50 normally and 100 when the anchor is ignored.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }

        if (_shapeDirty) {
            // A -0.0 left by turning back counts as no turn.
            const Quaternion& q = _rotationQuat;
            _turns = !(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f);
            // The Z angles are tested apart from _turns: when they differ, the quaternion holds no
            // Z turn, so _turns can be false for a node that is rotated all the same.
            _shapeIsPlain = !_turns && _rotationZ_X == _rotationZ_Y && _scaleX == 1.0f && _scaleY == 1.0f &&
                            _scaleZ == 1.0f && _skewX == 0.0f && _skewY == 0.0f;
            _shapeDirty = false;
        }
        _transformIsTranslation = _shapeIsPlain;
        if (_transformIsTranslation) {
            // Most nodes only move: the identity with the position, less
            // the anchor, in its last column (the general path below gives
            // the same values).
            _transform.setIdentity();
            _transform.m[12] = x - _anchorPointInPoints.x;
            _transform.m[13] = y - _anchorPointInPoints.y;
            _transform.m[14] = z;
        } else {
            composeGeneralTransform(x, y, z, _turns);
        }
    }

    if (_additionalTransform) {
        // The product with an additional transform may scale or turn, so composeTransform must not
        // take its shortcut.
        _transformIsTranslation = false;
        if (_transformDirty)
            _additionalTransform[1] = _transform;
        // Slot 1 holds the node's own matrix and slot 0 the added one. The product starts from
        // slot 1 and not from _transform, which may already be combined; otherwise each call would
        // apply the addition once more.
        if (_transformUpdated)
            _transform = _additionalTransform[1] * _additionalTransform[0];
    }

    _transformDirty = false;
    _additionalTransformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    return AffineTransformFromMat4(getNodeToParentTransform());
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 result = getNodeToParentTransform();
    // Each parent is multiplied on the left, so the node's own matrix acts first. The ancestor's
    // own transform is left out, giving coordinates inside the ancestor. With null, or a node that
    // is not among the ancestors, the walk runs through the root.
    for (const Node* p = _parent; p && p != ancestor; p = p->_parent)
        result = p->getNodeToParentTransform() * result;
    return result;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p && p != ancestor; p = p->_parent)
        result = AffineTransformConcat(result, p->getNodeToParentAffineTransform());
    return result;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    _transform = transform;
    _transformIsTranslation = false;
    // Clearing the flag makes getNodeToParentTransform return the given matrix. Position, scale
    // and rotation are not derived from it, and the next setter that marks the transform dirty
    // replaces it with one built from them.
    _transformDirty = false;
    _transformUpdated = true;
    if (_additionalTransform)
        _additionalTransform[1] = transform;
}

const Mat4& Node::getParentToNodeTransform() const
{
    // The inverse is computed on demand and kept, as many nodes are never asked for it. A node
    // scaled to 0 on an axis has no inverse; it then gets the NaN matrix and _inverseValid is
    // false.
    if (_inverseDirty) {
        bool invertible = false;
        _inverse = getNodeToParentTransform().getInversed(&invertible);
        _inverseValid = invertible;
        if (!invertible)
            _inverse = nanMatrix();
        _inverseDirty = false;
    }
    return _inverse;
}

bool Node::isInverseValid() const
{
    // Called for its side effect: _inverseValid describes the current transform only after a
    // pending inverse has been worked out.
    getParentToNodeTransform();
    return _inverseValid;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    return AffineTransformFromMat4(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const
{
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToParentAffineTransform(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const
{
    bool invertible = false;
    // Computed anew on each call, since a moved ancestor does not mark this node. A single
    // ancestor scaled to 0 makes the whole chain singular and the result NaN.
    const Mat4 inverse = getNodeToWorldTransform().getInversed(&invertible);
    return invertible ? inverse : nanMatrix();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    bool invertible = false;
    const AffineTransform inverse = AffineTransformInvert(getNodeToWorldAffineTransform(), &invertible);
    return invertible ? inverse : nanAffineTransform();
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform) {
        if (!_additionalTransform) {
            _additionalTransform = new (std::nothrow) Mat4[2];
            if (!_additionalTransform) {
                log("Node::setAdditionalTransform: out of memory");
                return;
            }
            // If _transform is out of date at this point, the next getNodeToParentTransform
            // rebuilds it and refreshes this slot.
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additionalTransform;
    } else if (_additionalTransform) {
        // Go back to the plain transform at once rather than keep showing
        // the combined one until some other change rebuilds it.
        if (!_transformDirty)
            _transform = _additionalTransform[1];
        delete[] _additionalTransform;
        _additionalTransform = nullptr;
    }
    _inverseDirty = true;
    _additionalTransformDirty = true;
    _transformUpdated = true;
}

Mat4 Node::transform(const Mat4& parentTransform)
{
    Mat4 result;
    composeTransform(parentTransform, &result);
    return result;
}

void Node::composeTransform(const Mat4& parentTransform, Mat4* out) const
{
    // This call has to come before the test below, because it is what brings
    // _transformIsTranslation up to date.
    const Mat4& local = getNodeToParentTransform();
    // The flag describes our own matrix; a subclass may hand back another.
    if (!_transformIsTranslation || &local != &_transform) {
        Mat4::multiply(parentTransform, local, out);
        return;
    }
    // Parent × translation: the parent with its last column moved; the same
    // sums as the full product, without the products by 0 and 1.
    const float* p = parentTransform.m;
    const float x = local.m[12], y = local.m[13], z = local.m[14];
    // With a parent that scales by 2 and sits at x = 10, a local x of 5 gives 2 * 5 + 10 = 20. The
    // four sums are finished before *out is written, so on this path out may be the parent matrix
    // itself.
    const float m12 = p[0] * x + p[4] * y + p[8] * z + p[12];
    const float m13 = p[1] * x + p[5] * y + p[9] * z + p[13];
    const float m14 = p[2] * x + p[6] * y + p[10] * z + p[14];
    const float m15 = p[3] * x + p[7] * y + p[11] * z + p[15];
    *out = parentTransform;
    out->m[12] = m12;
    out->m[13] = m13;
    out->m[14] = m14;
    out->m[15] = m15;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Vec3 result;
    getNodeToWorldTransform().transformPoint(Vec3(nodePoint.x, nodePoint.y, 0.0f), &result);
    return {result.x, result.y};
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    Vec3 result;
    // If the world transform cannot be inverted, both coordinates come back as NaN.
    getWorldToNodeTransform().transformPoint(Vec3(worldPoint.x, worldPoint.y, 0.0f), &result);
    return {result.x, result.y};
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    // Here (0, 0) means the anchor, so the anchor is added before converting; convertToNodeSpaceAR
    // subtracts it after converting, and the two undo each other.
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

// A plain node clips nothing, so it lets the touch through wherever it falls.
bool Node::letsTouchReachChildren(const Vec2&, const Camera*) const
{
    return true;
}

bool Node::isTouchInsideAncestorClips(const Vec2& point, const Camera* camera) const
{
    // Starts at the parent, so the node's own clip is not asked. One refusing ancestor is enough
    // to reject the touch; a node without a parent accepts it.
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent())
        if (!ancestor->letsTouchReachChildren(point, camera))
            return false;
    return true;
}

Rect Node::getBoundingBox() const
{
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    // The result is in the parent's coordinates and upright even for a turned node: a size of 100
    // by 50 rotated by 90 degrees gives a box about 50 wide and 100 high. Children that reach
    // outside the content size are not counted.
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

} // namespace ember
