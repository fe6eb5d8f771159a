// A scroll view whose children are widget items laid out one after another,
// vertically or horizontally, with a margin between neighbours and a
// cross-axis gravity. It reports which item a touch selected, and it can
// snap (magnetic scrolling) so that an item comes to rest at a chosen point
// of the view.
//
// A screen's list of rows:
//
//     ListView* list = ListView::create();
//     list->setContentSize(Size(300, 400));
//     list->setItemsMargin(4);
//     list->setItemModel(rowTemplate);         // a widget of one row
//     for (const Entry& e : entries) list->pushBackDefaultItem();
//     list->addEventListener([](Ref*, ListView::EventType type) { ... });
//
// Layout is lazy: changes to the items are laid out at the next frame, or
// at once before a jump or a scroll to an item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ember/base/Vector.h"
#include "ember/ui/ScrollView.h"

namespace ember::ui {

// The legacy listener's event codes.
enum class ListViewEventType : int32_t
{
    ONSELECTEDITEM_START = 0,
    ONSELECTEDITEM_END = 1,
};

using SEL_ListViewEvent = void (Ref::*)(Ref* sender, ListViewEventType type);

class ListView : public ScrollView
{
public:
    enum class Gravity : int32_t
    {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };

    // The point of the view and of an item that snapping brings together.
    enum class MagneticType : int32_t
    {
        NONE = 0,
        CENTER = 1,
        // The start or the end, whichever the glide heads for.
        BOTH_END = 2,
        LEFT = 3,
        RIGHT = 4,
        TOP = 5,
        BOTTOM = 6,
    };

    enum class EventType : int32_t
    {
        ON_SELECTED_ITEM_START = 0,
        ON_SELECTED_ITEM_END = 1,
    };

    using ccListViewCallback = std::function<void(Ref* sender, EventType type)>;

    static ListView* create();

    ~ListView() override;

    bool init() override;
    std::string getDescription() const override;

    // --- items ---------------------------------------------------------------
    // The template of the default items (retained); null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    // A clone of the item model at the end or at `index`; nothing without a
    // model.
    void pushBackDefaultItem();
    void insertDefaultItem(std::ptrdiff_t index);
    void pushBackCustomItem(Widget* item);
    // At `index` (clamped to the list); a selection at or after it moves
    // with its item.
    void insertCustomItem(Widget* item, std::ptrdiff_t index);
    void removeLastItem();
    void removeItem(std::ptrdiff_t index);
    void removeAllItems() { removeAllChildren(); }

    // Null for an index out of range.
    Widget* getItem(std::ptrdiff_t index) const;
    const Vector<Widget*>& getItems() const { return _items; }
    // -1 for null or a widget that is not an item.
    std::ptrdiff_t getIndex(const Widget* item) const;

    // Widgets become items; other nodes go into the container only.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- arrangement ---------------------------------------------------------
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    // VERTICAL and HORIZONTAL also set the container's layout type.
    void setDirection(Direction direction) override;

    void requestDoLayout() override;
    void doLayout() override;

    // --- selection -----------------------------------------------------------
    // The last selected item's index; -1 for none.
    std::ptrdiff_t getCurSelectedIndex() const { return _curSelectedIndex; }
    void setCurSelectedIndex(std::ptrdiff_t index) { _curSelectedIndex = index; }
    // Replaces the typed callback of the selection events.
    void addEventListener(const ccListViewCallback& callback);
    using ScrollView::addEventListener;
    // The legacy listener; the target is not retained.
    void addEventListenerListView(Ref* target, SEL_ListViewEvent selector);
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // --- snapping and scrolling to items ---------------------------------------
    // Stores the type and snaps at once.
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    // Whether snapping may leave the first or last item short of the edge.
    void setMagneticAllowedOutOfBoundary(bool allowed);
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    // Duration of scrolls to an item, in seconds.
    void setScrollDuration(float seconds) { _scrollTime = seconds; }
    float getScrollDuration() const { return _scrollTime; }

    // Glides until the item's `itemAnchorPoint` rests on the view point at
    // `positionRatioInView` (fractions of the view's size).
    void scrollToItem(std::ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(std::ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

    Widget* getCenterItemInCurrentView() const;
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                  const Vec2& itemAnchorPoint) const;
    // A halving search that assumes distances falling and then rising along
    // the list, as they do for items in a row: fast, not exhaustive.
    Widget* getClosestItemToPosition(const Vec2& position, const Vec2& itemAnchorPoint) const;

    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) override;

protected:
    ListView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void jumpTo(ScrollTarget target, const Vec2& percent) override;
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    void handleReleaseLogic(Touch* touch) override;

    virtual void onItemListChanged();
    // Gives the item the linear parameter its place in the list needs.
    virtual void remedyLayoutParameter(Widget* item);

    void updateInnerContainerSize();
    void selectedItemEvent(TouchEventType event);
    void startMagneticScroll();
    static Vec2 anchorOf(MagneticType type);
    // The item's anchored point in the container's space.
    static Vec2 itemPosition(const Widget* item, const Vec2& anchor);
    // The container position that puts the item's anchored point on the
    // view point at `ratio`.
    Vec2 destinationOf(const Widget* item, const Vec2& ratio, const Vec2& anchor) const;
    using ScrollView::destinationOf;
    // An item added or inserted: keeps the selection on its item.
    void adoptItem(Widget* item, std::ptrdiff_t index);
    // Runs `add`, then makes the child an item when it is a widget that
    // found its way into the container.
    template <class Add>
    void addAndAdopt(Node* child, Add add);

    Widget* _model = nullptr;
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _scrollTime = 1.0f;
    std::ptrdiff_t _curSelectedIndex = -1;
    bool _innerContainerDoLayoutDirty = true;

    Ref* _listViewEventListener = nullptr;
    SEL_ListViewEvent _listViewEventSelector = nullptr;
    ccListViewCallback _listViewEventCallback;
};

} // namespace ember::ui
