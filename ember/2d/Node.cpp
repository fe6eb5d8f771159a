#include "ember/2d/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <regex>
#include <vector>

#include "ember/2d/ActionManager.h"
#include "ember/2d/Camera.h"
#include "ember/2d/Component.h"
#include "ember/2d/ComponentContainer.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/base/Log.h"
#include "ember/base/ScriptHooks.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/RenderCommand.h"

namespace ember {

static_assert(RenderCommand::kRenderAs3DFlag == FLAGS_RENDER_AS_3D, "the render-as-3D flag moved");

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr auto kModelView = Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

// Script event codes of the life-cycle calls.
enum NodeScriptEvent { kScriptEnter = 0, kScriptExit = 1, kScriptEnterTransitionDidFinish = 2,
                       kScriptExitTransitionDidStart = 3, kScriptCleanup = 4 };

// Plain counter: nodes belong to the main thread.
uint32_t g_orderOfArrival = 0;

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

size_t hashName(const std::string& name)
{
    return std::hash<std::string>{}(name);
}

using Segments = std::vector<std::regex>;

// Segment `index` and below must match successive levels under `node`.
bool enumerateOneLevel(const Node* node, const Segments& segments, size_t index,
                       const std::function<bool(Node*)>& callback)
{
    const bool deeper = index + 1 < segments.size();
    for (Node* child : node->getChildren()) {
        if (!std::regex_match(child->getName(), segments[index]))
            continue;
        if (deeper) {
            if (enumerateOneLevel(child, segments, index + 1, callback))
                return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

bool enumerateRecursively(const Node* node, const Segments& segments, const std::function<bool(Node*)>& callback)
{
    if (enumerateOneLevel(node, segments, 0, callback))
        return true;
    for (Node* child : node->getChildren())
        if (enumerateRecursively(child, segments, callback))
            return true;
    return false;
}

} // namespace

Node* Node::create()
{
    Node* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node()
    : _director(Director::getInstance())
{
    if (_director) {
        _scheduler = _director->getScheduler();
        _actionManager = _director->getActionManager();
        _eventDispatcher = _director->getEventDispatcher();
    }
    if (_scheduler)
        _scheduler->retain();
    if (_actionManager)
        _actionManager->retain();
    if (_eventDispatcher)
        _eventDispatcher->retain();

    ScriptEngineManager* scripts = ScriptEngineManager::getInstance();
    if (scripts && scripts->getScriptEngine())
        _scriptType = static_cast<int>(scripts->getScriptEngine()->getScriptType());
}

Node::~Node()
{
    safeRelease(_userObject);
    safeRelease(_glProgramState);

    for (Node* child : _children)
        child->_parent = nullptr;

    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
        safeRelease(_actionManager);
    }
    if (_scheduler) {
        _scheduler->unscheduleTarget(this);
        safeRelease(_scheduler);
    }
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        safeRelease(_eventDispatcher);
    }

    delete[] _additionalTransform;
    // The children vector releases every child as it is destroyed.
}

std::string Node::getDescription() const
{
    return "<Node | Tag = " + std::to_string(_tag);
}

// --- script hooks (dormant unless a script engine is installed) ------------

void Node::sendScriptNodeEvent(int action)
{
    if (_scriptType == static_cast<int>(ScriptEngineInterface::ScriptType::Lua))
        ScriptEngineManager::getInstance()->sendNodeEvent(this, action);
}

bool Node::offerScriptNodeEvent(int action)
{
    if (_scriptType != static_cast<int>(ScriptEngineInterface::ScriptType::JavaScript))
        return false;
    return ScriptEngineManager::getInstance()->sendNodeEventUnlessFromScript(this, action);
}

// --- ordering ---------------------------------------------------------------

void Node::setLocalZOrder(int localZOrder)
{
    if (getLocalZOrder() == localZOrder)
        return;
    setLocalZOrderSilently(localZOrder);
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::setLocalZOrderSilently(int localZOrder)
{
    const uint64_t upper = static_cast<uint64_t>(static_cast<int64_t>(localZOrder)) << 32;
    const uint64_t lower = static_cast<uint64_t>(_sortKey) & 0xFFFFFFFFull;
    _sortKey = static_cast<int64_t>(upper | lower);
    _localZOrder = localZOrder;
}

void Node::updateArrivalOrder()
{
    ++g_orderOfArrival;
    const uint64_t upper = static_cast<uint64_t>(_sortKey) & 0xFFFFFFFF00000000ull;
    _sortKey = static_cast<int64_t>(upper | g_orderOfArrival);
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

// --- transform inputs -------------------------------------------------------

void Node::setDirtyTransforms()
{
    _transformDirty = true;
    _inverseDirty = true;
    _transformUpdated = true;
}

void Node::setDirtyShape()
{
    setDirtyTransforms();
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
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    setDirtyTransforms();
}

void Node::setContentSize(const Size& contentSize)
{
    if (contentSize.equals(_contentSize))
        return;
    _contentSize = contentSize;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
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
    _rotationQuat = quat;
    updateRotation3D();
    setDirtyShape();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX)
        return;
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
    const float halfZ = _rotationZ_X == _rotationZ_Y ? _rotationZ_X * -0.5f * kDegreesToRadians : 0.0f;
    const float sx = std::sin(halfX), cx = std::cos(halfX);
    const float sy = std::sin(halfY), cy = std::cos(halfY);
    const float sz = std::sin(halfZ), cz = std::cos(halfZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D()
{
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    const float sinY = std::clamp(2.0f * (y * w - x * z), -1.0f, 1.0f);
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
}

// --- children ---------------------------------------------------------------

void Node::addChild(Node* child)
{
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

bool Node::canAddChild(const Node* child) const
{
    // Refused rather than corrupting the tree (a second parent, or a cycle).
    if (!child) {
        log("Node::addChild: the child is null");
        return false;
    }
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == child) {
            log("Node::addChild: a node cannot be added below itself");
            return false;
        }
    }
    return true;
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (!canAddChild(child)) return;

    if (_children.empty())
        _children.reserve(4);
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->setLocalZOrderSilently(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->updateArrivalOrder();

    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }

    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : _children)
        if (child->_tag == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const size_t hash = hashName(name);
    for (Node* child : _children)
        if (child->_hashOfName == hash && child->_name == name)
            return child;
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    if (!callback) {
        log("Node::enumerateChildren: no callback given");
        return;
    }

    std::string pattern = name;
    bool recursive = false;
    const size_t length = name.size();
    if (length > 2) {
        if (pattern.compare(0, 2, "//") == 0) {
            recursive = true;
            pattern.erase(0, 2);
        }
        if (length >= 4 && pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, "/..") == 0) {
            pattern.erase(pattern.size() - 3);
            pattern.insert(0, "[[:alnum:]]+/");
        }
    }

    // Every segment is compiled before anything is searched, so a malformed
    // pattern fails as a whole instead of part way through the callbacks.
    Segments segments;
    try {
        size_t start = 0;
        while (true) {
            const size_t slash = pattern.find('/', start);
            const std::string segment = pattern.substr(start, slash == std::string::npos ? slash : slash - start);
            segments.emplace_back(segment, std::regex::ECMAScript);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    } catch (const std::regex_error& error) {
        log("Node::enumerateChildren: invalid pattern \"%s\": %s", name.c_str(), error.what());
        return;
    }

    try {
        if (recursive)
            enumerateRecursively(this, segments, callback);
        else
            enumerateOneLevel(this, segments, 0, callback);
    } catch (const std::regex_error& error) {
        // Matching itself can give up on pathological expressions.
        log("Node::enumerateChildren: pattern \"%s\" failed: %s", name.c_str(), error.what());
    }
}

void Node::setParent(Node* parent)
{
    _parent = parent;
    setDirtyTransforms();
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty() || !child)
        return;
    const ptrdiff_t index = _children.getIndex(child);
    if (index >= 0)
        detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::releaseFromTree(Node* child, bool doCleanup)
{
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup)
        child->cleanup();
    child->setParent(nullptr);
}

void Node::detachChild(Node* child, ptrdiff_t index, bool doCleanup)
{
    releaseFromTree(child, doCleanup);

    // The exit calls may have changed the list; find the child again then.
    if (index >= static_cast<ptrdiff_t>(_children.size()) || _children.at(static_cast<size_t>(index)) != child)
        index = _children.getIndex(child);
    if (index >= 0)
        _children.erase(static_cast<size_t>(index));
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    for (size_t i = 0; i < _children.size(); ++i)
        releaseFromTree(_children.at(i), cleanup);
    _children.clear();
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child)
        return;
    _reorderChildDirty = true;
    child->updateArrivalOrder();
    child->setLocalZOrderSilently(localZOrder);
}

void Node::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    sortBySortKey(_children);
    _reorderChildDirty = false;
}

void Node::sortBySortKey(Vector<Node*>& nodes)
{
    std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) { return a->_sortKey < b->_sortKey; });
}

void Node::setName(const std::string& name)
{
    _name = name;
    _hashOfName = hashName(_name);
}

void Node::setUserObject(Ref* userObject)
{
    safeAssign(_userObject, userObject);
}

Scene* Node::getScene() const
{
    if (!_parent)
        return nullptr;
    Node* root = _parent;
    while (root->_parent)
        root = root->_parent;
    return dynamic_cast<Scene*>(root);
}

// --- life cycle -------------------------------------------------------------

void Node::onEnter()
{
    if (offerScriptNodeEvent(kScriptEnter))
        return;
    if (_onEnterCallback)
        _onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onEnter();
    _isTransitionFinished = false;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnter();
    resume();
    _running = true;
    sendScriptNodeEvent(kScriptEnter);
}

void Node::onEnterTransitionDidFinish()
{
    if (offerScriptNodeEvent(kScriptEnterTransitionDidFinish))
        return;
    if (_onEnterTransitionDidFinishCallback)
        _onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnterTransitionDidFinish();
    sendScriptNodeEvent(kScriptEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart()
{
    if (offerScriptNodeEvent(kScriptExitTransitionDidStart))
        return;
    if (_onExitTransitionDidStartCallback)
        _onExitTransitionDidStartCallback();
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExitTransitionDidStart();
    sendScriptNodeEvent(kScriptExitTransitionDidStart);
}

void Node::onExit()
{
    if (offerScriptNodeEvent(kScriptExit))
        return;
    if (_onExitCallback)
        _onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onExit();
    pause();
    _running = false;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExit();
    sendScriptNodeEvent(kScriptExit);
}

void Node::cleanup()
{
    if (offerScriptNodeEvent(kScriptCleanup))
        return;
    sendScriptNodeEvent(kScriptCleanup);
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
    if (_scheduler)
        _scheduler->unscheduleTarget(this);
    _ownUpdateScheduled = false;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->cleanup();
}

// --- drawing ----------------------------------------------------------------

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::draw()
{
    draw(_director ? _director->getRenderer() : nullptr, _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit()
{
    if (!_director)
        return;
    // A copy: the visit pushes onto the stack the reference would point into.
    const Mat4 parentTransform = _director->getMatrix(kModelView);
    visit(_director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    return !camera || (camera->getCameraFlag() & _cameraMask) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_usingNormalizedPosition && _parent &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& parentSize = _parent->getContentSize();
        _position.set(_normalizedPosition.x * parentSize.width, _normalizedPosition.y * parentSize.height);
        setDirtyTransforms();
        _normalizedPositionDirty = false;
    }

    if (!isVisitableByVisitingCamera())
        return parentFlags;

    uint32_t flags = parentFlags;
    if (_transformUpdated)
        flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty)
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (flags & FLAGS_DIRTY_MASK)
        composeModelView(parentTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

size_t Node::visitChildrenBelowZero(const Vector<Node*>& children, Renderer* renderer, uint32_t flags)
{
    size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children.at(i);
        if (child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    return i;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director)
        _director->pushModelView(_modelViewTransform);

    const bool drawSelf = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        size_t i = visitChildrenBelowZero(_children, renderer, flags);
        if (drawSelf)
            draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else if (drawSelf) {
        draw(renderer, _modelViewTransform, flags);
    }

    if (_director)
        _director->popModelView();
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
        for (int column : {0, 4, 8}) {
            const float p = rotation.m[column];
            const float q = rotation.m[column + 1];
            rotation.m[column] = cy * p - sx * q;
            rotation.m[column + 1] = sy * p + cx * q;
        }
    }

    _transform.m[12] = x;
    _transform.m[13] = y;
    _transform.m[14] = z;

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
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        _transform.multiply(skew);
    }

    // The anchor is the origin of rotation and scale, ignored or not.
    if (!_anchorPointInPoints.isZero()) {
        const float px = _anchorPointInPoints.x;
        const float py = _anchorPointInPoints.y;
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
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }

        if (_shapeDirty) {
            // A -0.0 left by turning back counts as no turn.
            const Quaternion& q = _rotationQuat;
            _turns = !(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f);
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
        _transformIsTranslation = false;
        if (_transformDirty)
            _additionalTransform[1] = _transform;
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
    _transformDirty = false;
    _transformUpdated = true;
    if (_additionalTransform)
        _additionalTransform[1] = transform;
}

const Mat4& Node::getParentToNodeTransform() const
{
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
    getWorldToNodeTransform().transformPoint(Vec3(worldPoint.x, worldPoint.y, 0.0f), &result);
    return {result.x, result.y};
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Rect Node::getBoundingBox() const
{
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// --- scheduler, actions, events --------------------------------------------

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher)
        return;
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this, false);
    safeAssign(_eventDispatcher, dispatcher);
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager)
        return;
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
    safeAssign(_actionManager, actionManager);
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler)
        return;
    if (_scheduler)
        _scheduler->unscheduleTarget(this);
    _ownUpdateScheduled = false;
    safeAssign(_scheduler, scheduler);
}

Action* Node::runAction(Action* action)
{
    if (action && _actionManager)
        _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions()
{
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (action && _actionManager)
        _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    if (_actionManager)
        _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    if (_actionManager)
        _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags)
{
    if (flags > 0 && _actionManager)
        _actionManager->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag)
{
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

std::ptrdiff_t Node::getNumberOfRunningActions() const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return _scheduler && _scheduler->isScheduled(selector, this);
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    if (!_scheduler)
        return;
    _ownUpdateScheduled = true;
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate()
{
    _ownUpdateScheduled = false;
    if (_scheduler)
        _scheduler->cancelPerFrame(this);
}

void Node::stopComponentUpdate()
{
    if (!_ownUpdateScheduled && _scheduler)
        _scheduler->cancelPerFrame(this);
}

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay)
{
    if (selector && _scheduler)
        _scheduler->scheduleSelector(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    if (selector && _scheduler)
        _scheduler->unscheduleSelector(selector, this);
}

void Node::unscheduleAllCallbacks()
{
    _ownUpdateScheduled = false;
    if (_scheduler)
        _scheduler->unscheduleTarget(this);
}

void Node::resume()
{
    if (_scheduler)
        _scheduler->resumeTargetEntries(this);
    if (_actionManager)
        _actionManager->resumeTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::pause()
{
    if (_scheduler)
        _scheduler->pauseTargetEntries(this);
    if (_actionManager)
        _actionManager->pauseTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this, false);
}

void Node::update(float delta)
{
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->visit(delta);
}

// --- components -------------------------------------------------------------

Component* Node::getComponent(const std::string& name)
{
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component)
{
    if (!component)
        return false;
    if (!_componentContainer) {
        _componentContainer = new (std::nothrow) ComponentContainer(this);
        if (!_componentContainer)
            return false;
    }
    if (!_componentContainer->add(component))
        return false;
    // An update the node scheduled itself keeps its own priority.
    if (!_ownUpdateScheduled && _scheduler)
        _scheduler->scheduleUpdate(this, 0, !_running);
    return true;
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component)
{
    return _componentContainer && component && _componentContainer->remove(component);
}

void Node::removeAllComponents()
{
    if (_componentContainer)
        _componentContainer->removeAll();
}

// --- colour and opacity -----------------------------------------------------

void Node::setOpacity(uint8_t opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (_cascadeOpacityEnabled == enabled)
        return;
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (_cascadeColorEnabled == enabled)
        return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled())
        parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : _children)
            child->setCameraMask(mask, true);
}

// --- program state ----------------------------------------------------------

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState) return;
    safeRelease(_glProgramState);
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* glProgram)
{
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram) return;
    safeRelease(_glProgramState);
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

} // namespace ember
