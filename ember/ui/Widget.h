// The base of the widget set: a node with its own single-touch handling (hit
// test through the visiting camera and through clipping layouts, a pressed
// look while the finger stays on it, touch and click callbacks), touches
// offered to widget ancestors so that a scrolling container can take over a
// drag, sizes and positions that may follow the parent in percent, layout
// parameters read by layouts, one process-wide focused widget, flipping by
// negative scale, and cloning.
//
// Derived widgets change their look in the three press-state hooks, create
// their renderers in initRenderer and copy their own properties in
// copySpecialProperties.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ember/2d/ProtectedNode.h"
#include "ember/base/Map.h"
#include "ember/ui/LayoutParameter.h"

namespace ember {

class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace ui {

class LayoutComponent;

class Widget : public ProtectedNode, public LayoutParameterProtocol
{
public:
    enum class FocusDirection : int32_t
    {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };

    enum class PositionType : int32_t
    {
        ABSOLUTE = 0,
        PERCENT = 1,
    };

    enum class SizeType : int32_t
    {
        ABSOLUTE = 0,
        PERCENT = 1,
    };

    enum class TouchEventType : int32_t
    {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    enum class BrightStyle : int32_t
    {
        NONE = -1,
        NORMAL = 0,
        HIGHLIGHT = 1,
    };

    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;
    // Events of a derived widget's own kind, by number.
    using EventCallback = std::function<void(Ref* sender, int eventType)>;

    static Widget* create();

    ~Widget() override;

    bool init() override;
    std::string getDescription() const override;

    // --- state and look ---------------------------------------------------
    // Disabled widgets (and widgets below a disabled widget) are not hit;
    // enabling shows the normal look, disabling the disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // False shows the disabled look without disabling the widget.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    // Runs the look hook of the style when it changes.
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    // The pressed look while a finger is on the widget.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }

    // --- touches ------------------------------------------------------------
    // On: the widget owns a swallowing one-by-one listener at scene-graph
    // priority, so it only hears touches while it is on the stage.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    // The listener's flag; false without a listener.
    bool isSwallowTouches() const;
    // Whether the widget's touches are also offered to its widget parent.
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }

    // Reports began, moved, ended and cancelled.
    void addTouchEventListener(const TouchCallback& callback) { _touchEventCallback = callback; }
    // Runs after a release that ends on the widget.
    void addClickEventListener(const ClickCallback& callback) { _clickEventCallback = callback; }
    virtual void addEditorEventListener(const EventCallback& callback) { _eventCallback = callback; }

    // Whether the screen point (GL coordinates) falls on the widget's
    // rectangle seen through `camera`.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec2* hitPoint) const;
    // Whether every clipping layout above the widget contains the point.
    bool isClippingParentContainsPoint(const Vec2& point);
    bool isAffectedByClipping() const { return _affectByClipping; }

    // Reached through the widget's listener.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Offers a touch of `sender` (this widget or a descendant) to the widget
    // parent; scrolling containers override the interception.
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // Last touch locations, GL coordinates.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // --- flipping ---------------------------------------------------------
    // A flipped widget keeps reporting positive scales while the node holds
    // the negative ones.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScaleX() const override;
    float getScaleY() const override;
    float getScale() const override { return getScaleX(); }

    // --- size and position --------------------------------------------------
    // Records the custom size; the content size follows it unless the size
    // is ignored in favour of the renderer's own.
    void setContentSize(const Size& size) override;
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getCustomSize() const { return _customSize; }
    virtual Size getLayoutSize() const { return _contentSize; }

    // Size as a fraction of the parent's, used by the percent size type.
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }

    // Also records the position as a fraction of the widget parent's size.
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override { setPosition(Vec2(x, y)); }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }

    // True: the content size is the renderer's natural size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    // The node that draws the widget, and its natural size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // Edges in the parent's space: position minus anchor times size, and
    // that plus the size.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // Re-derives size and position from the parent's size by the size and
    // position types.
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);

    // --- layout parameters and component -----------------------------------
    // Kept one per kind; the last one set is the one in force.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const
    {
        return _layoutParameters.at(static_cast<int>(type));
    }

    // Size percentages then go through the node's layout component, which
    // also takes over the percent bookkeeping and the children's updates.
    void setLayoutComponentEnabled(bool enabled) { _usingLayoutComponent = enabled; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    LayoutComponent* getOrCreateLayoutComponent();
    // Run after the widget's own layout component refreshed it: refreshes
    // the components of the children.
    virtual void refreshChildLayoutComponents();

    // --- focus ----------------------------------------------------------------
    bool isFocused() const { return _focused; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    // The widget to focus from `current` in `direction`; layouts search their
    // children, a plain widget asks its layout parent.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Moves the focus from `lose` (or, when it is not focused, from the
    // focused widget) to `get`: both widgets hear of it, then the focus
    // listeners.
    void dispatchFocusEvent(Widget* lose, Widget* get);
    void requestFocus() { dispatchFocusEvent(getCurrentFocusedWidget(), this); }
    // The process-wide focused widget; null when none.
    static Widget* getCurrentFocusedWidget();

    // Run on both widgets of a focus change; init points it at onFocusChange.
    std::function<void(Widget* lost, Widget* gained)> onFocusChanged;
    // When set and it answers a widget, that widget gets the focus instead
    // of the directional search.
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // --- tree -----------------------------------------------------------------
    // The parent when it is a widget.
    Widget* getWidgetParent() const;
    // The nearest widget above `node`.
    static Widget* getAncestorWidget(const Node* node);

    // --- cloning --------------------------------------------------------------
    Widget* clone();
    void copyProperties(Widget* model);
    int getActionTag() const { return _actionTag; }
    void setActionTag(int tag) { _actionTag = tag; }

    // --- node overrides -------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using ProtectedNode::visit;

protected:
    Widget() = default;

    // Hooks for derived widgets.
    virtual void initRenderer() {}
    virtual void onSizeChanged();
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // Fits the renderers to the content size before a visit.
    virtual void adaptRenderers() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(Widget* model);

    // Marks `lost` unfocused and `gained` focused (and the focused widget).
    void onFocusChange(Widget* lost, Widget* gained);

    // The touch callback, run with a reference to the widget held.
    void reportTouch(TouchEventType type);
    void pushDownEvent();
    void moveEvent();

    // The parent's content size, from the widget parent or the plain parent.
    Size parentSize() const;
    // Sets the node's content size and, when it changed, tells the children.
    void applyContentSize(const Size& size);
    // Whether the widget may still take part in the touch it is handling:
    // a callback may have taken it off the stage or switched touch off.
    bool isStillTouchable() const { return _running && _touchEnabled; }
    // Ends the touch in progress without events and drops its claim.
    void abandonTouch();

    bool _usingLayoutComponent = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;

    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;

    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;

    bool _hit = false;
    const Camera* _hitCamera = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;

    bool _flippedX = false;
    bool _flippedY = false;

    Map<int, LayoutParameter*> _layoutParameters;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;

    bool _focused = false;
    bool _focusEnabled = true;

    TouchCallback _touchEventCallback;
    ClickCallback _clickEventCallback;
    EventCallback _eventCallback;

private:
    static Widget* _focusedWidget;
};

} // namespace ui
} // namespace ember
