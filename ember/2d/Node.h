// The scene-graph node: a retaining list of children in drawing order, a
// local transform cached until one of its inputs changes, a colour and
// opacity that may cascade to the children, and the node's attachment to the
// director's scheduler, action manager and event dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <cstddef>
#include <string>

#include "ember/base/Ref.h"
#include "ember/base/Scheduler.h"
#include "ember/base/Vector.h"
#include "ember/math/AffineTransform.h"
#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "ember/math/Mat4.h"
#include "ember/math/Quaternion.h"
#include "ember/math/Vec2.h"
#include "ember/math/Vec3.h"

namespace ember {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;

// Flags passed from parent to child through visit into draw.
enum : uint32_t
{
    FLAGS_TRANSFORM_DIRTY = 1u << 0,
    FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
    FLAGS_RENDER_AS_3D = 1u << 3,

    FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
};

class Node : public Ref
{
public:
    // The tag of a node that has none.
    static constexpr int INVALID_TAG = -1;

    static Node* create();

    ~Node() override;

    virtual bool init() { return true; }
    virtual std::string getDescription() const;

    // --- ordering ---------------------------------------------------------
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Writes the z-order into the sort key without reordering the parent.
    virtual void setLocalZOrderSilently(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // Local z-order in the upper 32 bits, arrival number in the lower.
    int64_t getSortKey() const { return _sortKey; }
    // Gives the node the next number of the process-wide arrival counter.
    void updateArrivalOrder();

    // --- scale, position, skew, anchor, size --------------------------------
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position) { setPosition(position.x, position.y); }
    virtual void setNormalizedPosition(const Vec2& position);
    virtual void setPositionNormalized(const Vec2& position) { setNormalizedPosition(position); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    virtual const Vec2& getPositionNormalized() const { return getNormalizedPosition(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x) { setPosition(x, _position.y); }
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y) { setPosition(_position.x, y); }
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return {_position.x, _position.y, _positionZ}; }
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }

    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // --- rotation (degrees) -------------------------------------------------
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return {_rotationX, _rotationY, _rotationZ_X}; }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // --- children -----------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // False, with a log line, for a child addChild refuses: null, one that
    // already has a parent, or this node or one of its ancestors (a cycle).
    bool canAddChild(const Node* child) const;
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template <typename T>
    T getChildByTag(int tag) const { return static_cast<T>(getChildByTag(tag)); }
    template <typename T>
    T getChildByName(const std::string& name) const { return static_cast<T>(getChildByName(name)); }

    // Searches by name pattern: segments separated by "/" are regular
    // expressions (ECMAScript, whole-name match) applied one level each;
    // a leading "//" searches the whole subtree and a trailing "/.." names
    // the children of alphanumerically named children. The callback returns
    // true to stop. A malformed pattern is logged and calls back nothing.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;

    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual size_t getChildrenCount() const { return _children.size(); }

    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }

    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children by sort key when a reorder is due.
    virtual void sortAllChildren();

    // --- identity and user data --------------------------------------------
    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);

    // --- life cycle ---------------------------------------------------------
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();

    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        _onExitTransitionDidStartCallback = callback;
    }

    // --- drawing ------------------------------------------------------------
    // Queues the node's own drawing; nothing for a plain node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // Computes the model-view, then draws children below z 0, the node, and
    // the rest. Invisible nodes are skipped with their subtree.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    // Nearest root scene; null without a parent or when the root is not a scene.
    virtual Scene* getScene() const;

    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // --- scheduler, actions, events -----------------------------------------
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }

    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    std::ptrdiff_t getNumberOfRunningActions() const;

    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }

    bool isScheduled(SEL_SCHEDULE selector) const;
    // Calls update(dt) every frame, at priority 0 or the given one.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllCallbacks();

    // Pause and resume the node's timers, update, actions and listeners.
    virtual void resume();
    virtual void pause();

    // Per-frame step; the base runs the node's components.
    virtual void update(float delta);

    // --- transforms ---------------------------------------------------------
    virtual void updateTransform();
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Product of local transforms up to, not including, `ancestor` (null:
    // through the root).
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }

    // Inverse transforms. A singular transform (a node scaled to 0) has no
    // inverse: these then answer a matrix of NaNs, so that every point
    // mapped through it is NaN and no containment test accepts it.
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    // False when the node-to-parent transform is singular.
    bool isInverseValid() const;

    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // An extra transform applied in the node's own space after the plain
    // local transform; null removes it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const Mat4& additionalTransform) { setAdditionalTransform(&additionalTransform); }

    // Parent transform times the local transform.
    Mat4 transform(const Mat4& parentTransform);

    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // NaN coordinates when the node's world transform is singular.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // The same, measured from the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;

    // Whether a touch at a window point seen through `camera` may reach the
    // node's children: a node that shows them only inside an area (a
    // clipping layout) refuses touches outside it, so nothing it hides can
    // be tapped. Plain nodes let every touch through.
    virtual bool letsTouchReachChildren(const Vec2& point, const Camera* camera) const;
    // Whether every ancestor of the node lets the touch through.
    bool isTouchInsideAncestorClips(const Vec2& point, const Camera* camera) const;

    // --- components -------------------------------------------------------
    Component* getComponent(const std::string& name);
    // Attaches the component and runs the node's update every frame. A
    // refused component (null, or its name taken) schedules nothing.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    // Detaches every component; stops the node's per-frame update unless
    // the node scheduled it itself.
    virtual void removeAllComponents();

    // --- colour and opacity -------------------------------------------------
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);

    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);

    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // --- cameras ----------------------------------------------------------
    unsigned short getCameraMask() const { return _cameraMask; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    // True when no camera is visiting or the visiting camera's flag shares a
    // bit with the node's mask.
    bool isVisitableByVisitingCamera() const;

    // --- program state ----------------------------------------------------
    // The state drawables draw with (retained; shared through the cache).
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    virtual void setGLProgramState(GLProgramState* glProgramState);
    // Takes the program's shared state; nothing when the state already
    // uses the program.
    virtual void setGLProgram(GLProgram* glProgram);
    GLProgram* getGLProgram() const;

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Where drawables turn displayed colour and opacity into vertex colours.
    virtual void updateColor() {}

    // Derives the position from the normalized position when due, computes
    // the model-view and answers the flags for the children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);

    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

protected:
    Node();

    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, ptrdiff_t index, bool doCleanup);
    // Takes a child out of the running tree (exit calls, optional cleanup) and
    // clears its parent; the caller removes it from its list.
    void releaseFromTree(Node* child, bool doCleanup);
    // Orders a child list by sort key: local z-order, then arrival.
    static void sortBySortKey(Vector<Node*>& nodes);
    void setDirtyTransforms();
    // The same for rotation, scale and skew, which change the transform's shape.
    void setDirtyShape();
    void updateRotationQuat();
    void updateRotation3D();
    // Visits children with a local z-order below 0; answers the index of
    // the first child not visited.
    size_t visitChildrenBelowZero(const Vector<Node*>& children, Renderer* renderer, uint32_t flags);
    void sendScriptNodeEvent(int action);
    bool offerScriptNodeEvent(int action);

    // Transform inputs (angles in degrees).
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;

    // Transform caches, rebuilt lazily by the const getters.
    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    // The local transform is a plain translation (nothing turns, scales or
    // skews): composing it with the parent's is cheap.
    mutable bool _transformIsTranslation = true;
    // Whether the node turns, and whether it only moves, as of the last
    // rebuild; the rotation, scale and skew setters mark them stale.
    mutable bool _shapeDirty = true;
    mutable bool _turns = false;
    mutable bool _shapeIsPlain = true;
    mutable Mat4 _inverse;
    mutable bool _inverseDirty = true;
    mutable bool _inverseValid = true;
    // [0] the extra transform, [1] the plain local transform last built.
    mutable Mat4* _additionalTransform = nullptr;
    mutable bool _additionalTransformDirty = false;
    bool _transformUpdated = true;

    int64_t _sortKey = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    Vector<Node*> _children;
    Node* _parent = nullptr;
    Director* _director = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;
    // The node asked for its own per-frame update (not only its components).
    bool _ownUpdateScheduled = false;
    int _scriptType = 0;

    ComponentContainer* _componentContainer = nullptr;

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    unsigned short _cameraMask = 1;

    GLProgramState* _glProgramState = nullptr;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    friend class ComponentContainer;
    // Called when the last components went all at once.
    void stopComponentUpdate();
    // The local transform of a node that turns, scales or skews.
    void composeGeneralTransform(float x, float y, float z, bool turns) const;
    // Parent transform times the local transform, into `out`.
    void composeTransform(const Mat4& parentTransform, Mat4* out) const;
    void composeModelView(const Mat4& parentTransform) { composeTransform(parentTransform, &_modelViewTransform); }
};

} // namespace ember
