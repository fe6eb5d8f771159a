/*
 * Keeps an ordered list of item widgets beside the scroll view's inner container, and both must
 * change together: adding goes through adoptItem, removal through removeChild or
 * removeAllChildrenWithCleanup. These also correct the selected index and mark the arrangement
 * dirty. doLayout later turns list order, gravity and margin into z orders and linear parameters,
 * sizes the container and has it place the items. Touches passed up from the children set the
 * selected index and are reported to the listeners.
 */
#include "ember/ui/ListView.h"

#include <algorithm>
#include <new>

namespace ember::ui {

ListView* ListView::create()
{
    auto* list = new (std::nothrow) ListView();
    if (list && list->init()) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

ListView::ListView()
{
    setTouchEnabled(true);
}

ListView::~ListView()
{
    _listViewEventListener = nullptr;
    _listViewEventSelector = nullptr;
    _items.clear();
    safeRelease(_model);
}

bool ListView::init()
{
    if (!ScrollView::init()) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

std::string ListView::getDescription() const
{
    return "ListView";
}

// --- items ----------------------------------------------------------------------

void ListView::setItemModel(Widget* model)
{
    if (model) safeAssign(_model, model);
}

void ListView::pushBackDefaultItem()
{
    if (_model) pushBackCustomItem(_model->clone());
}

void ListView::insertDefaultItem(std::ptrdiff_t index)
{
    if (_model) insertCustomItem(_model->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (item) addChild(item);
}

void ListView::insertCustomItem(Widget* item, std::ptrdiff_t index)
{
    // An item that already has a parent is left where it is, so it can't get into the list twice.
    if (!item || item->getParent()) return;
    // The clamp turns index 9 in a list of three into 3, the end, and a negative index into 0.
    adoptItem(item, std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(_items.size())));
    // Straight into the container: the item is in the list already.
    ScrollView::addChild(item, item->getLocalZOrder(), item->getName());
}

void ListView::adoptItem(Widget* item, std::ptrdiff_t index)
{
    // Selection 2 becomes 3 when an item goes in at 1. With no selection the value is -1, below
    // any valid index, and stays so.
    if (_curSelectedIndex >= index) ++_curSelectedIndex;
    _items.insert(static_cast<size_t>(index), item);
    onItemListChanged();
    requestDoLayout();
}

void ListView::removeLastItem()
{
    // An empty list gives -1, for which getItem returns null, so nothing is removed.
    removeItem(static_cast<std::ptrdiff_t>(_items.size()) - 1);
}

void ListView::removeItem(std::ptrdiff_t index)
{
    if (Widget* item = getItem(index)) removeChild(item, true);
}

Widget* ListView::getItem(std::ptrdiff_t index) const
{
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(_items.size())) return nullptr;
    return _items.at(static_cast<size_t>(index));
}

std::ptrdiff_t ListView::getIndex(const Widget* item) const
{
    return item ? _items.getIndex(const_cast<Widget*>(item)) : -1;
}

void ListView::addChild(Node* child)
{
    if (child) addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder)
{
    if (child) addChild(child, localZOrder, child->getName());
}

template <class Add>
void ListView::addAndAdopt(Node* child, Add add)
{
    auto* widget = dynamic_cast<Widget*>(child);
    // Checked before `add` runs, as the child may have a parent afterwards. A widget that had one
    // beforehand is not adopted, even if it is already an item here.
    const bool adopt = widget && !child->getParent();
    add();
    // Only a widget the container took in becomes an item.
    if (adopt && child->getParent()) adoptItem(widget, static_cast<std::ptrdiff_t>(_items.size()));
}

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    addAndAdopt(child, [&] { ScrollView::addChild(child, localZOrder, tag); });
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    addAndAdopt(child, [&] { ScrollView::addChild(child, localZOrder, name); });
}

void ListView::removeChild(Node* child, bool cleanup)
{
    // Held while it leaves both lists.
    if (child) child->retain();
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // The index has to be looked up before the widget is erased. With selection 3, removing
        // item 1 leaves 2, removing item 3 leaves -1, and removing item 5 or a widget that is no
        // item changes nothing.
        if (_curSelectedIndex != -1) {
            const std::ptrdiff_t removed = getIndex(widget);
            if (_curSelectedIndex > removed && removed != -1)
                --_curSelectedIndex;
            else if (_curSelectedIndex == removed)
                _curSelectedIndex = -1;
        }
        _items.eraseObject(widget);
        onItemListChanged();
        requestDoLayout();
    }
    ScrollView::removeChild(child, cleanup);
    if (child) child->release();
}

void ListView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _curSelectedIndex = -1;
    _items.clear();
    onItemListChanged();
    requestDoLayout();
}

// Called after each change to the item list. An override can't rely on the container's state:
// insertCustomItem gets here before the item has joined the container, addChild after.
void ListView::onItemListChanged()
{
    markOutOfBoundaryDirty();
}

// --- arrangement ------------------------------------------------------------------

void ListView::setGravity(Gravity gravity)
{
    if (gravity == _gravity) return;
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setItemsMargin(float margin)
{
    if (margin == _itemsMargin) return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setDirection(Direction direction)
{
    switch (direction) {
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        break;
    // These keep the layout type set before, while a value outside the enum returns without
    // changing anything.
    case Direction::NONE:
    case Direction::BOTH:
        break;
    default:
        return;
    }
    ScrollView::setDirection(direction);
    // Margins and gravity read along the other axis now.
    requestDoLayout();
}

void ListView::requestDoLayout()
{
    _innerContainerDoLayoutDirty = true;
}

void ListView::doLayout()
{
    // Cleared even when the items need no new arrangement; the second flag alone decides on the
    // work below.
    _doLayoutDirty = false;
    if (!_innerContainerDoLayoutDirty) return;
    for (size_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        // An item inserted in the middle joins the container last, so its z order is what carries
        // its place in the list.
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    // The size has to come first: a vertical pass stacks downwards from the container's height, so
    // a stale height would misplace the items.
    updateInnerContainerSize();
    _innerContainer->forceDoLayout();
    // Cleared last, so that a layout request raised by the steps above doesn't cause another pass.
    _innerContainerDoLayoutDirty = false;
}

// Reuses the item's linear parameter when that kind is in force and overwrites its margin;
// otherwise it makes one and attaches it once filled in. The gap sits in front of each item but
// the first: with a margin of 4, three items in a column get top margins 0, 4 and 4.
void ListView::remedyLayoutParameter(Widget* item)
{
    if (!item) return;
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool made = !parameter;
    if (made) parameter = LinearLayoutParameter::create();
    if (!parameter) return;
    const bool first = getIndex(item) == 0;
    using LinearGravity = LinearLayoutParameter::LinearGravity;
    switch (_direction) {
    case Direction::VERTICAL:
        switch (_gravity) {
        case Gravity::LEFT:
            parameter->setGravity(LinearGravity::LEFT);
            break;
        case Gravity::RIGHT:
            parameter->setGravity(LinearGravity::RIGHT);
            break;
        case Gravity::CENTER_HORIZONTAL:
            parameter->setGravity(LinearGravity::CENTER_HORIZONTAL);
            break;
        // A gravity of the other axis leaves the parameter's own value alone. The default
        // CENTER_VERTICAL in a vertical list thus leaves a new parameter at NONE, which places the
        // item at the left.
        default:
            break;
        }
        parameter->setMargin(first ? Margin::ZERO : Margin(0.0f, _itemsMargin, 0.0f, 0.0f));
        break;
    case Direction::HORIZONTAL:
        switch (_gravity) {
        case Gravity::TOP:
            parameter->setGravity(LinearGravity::TOP);
            break;
        case Gravity::BOTTOM:
            parameter->setGravity(LinearGravity::BOTTOM);
            break;
        case Gravity::CENTER_VERTICAL:
            parameter->setGravity(LinearGravity::CENTER_VERTICAL);
            break;
        default:
            break;
        }
        parameter->setMargin(first ? Margin::ZERO : Margin(_itemsMargin, 0.0f, 0.0f, 0.0f));
        break;
    default:
        break;
    }
    if (made) item->setLayoutParameter(parameter);
}

void ListView::updateInnerContainerSize()
{
    const bool vertical = _direction == Direction::VERTICAL;
    if (!vertical && _direction != Direction::HORIZONTAL) return;
    float total = 0.0f;
    for (const Widget* item : _items)
        total += vertical ? item->getContentSize().height : item->getContentSize().width;
    // Three items of height 50 with a margin of 4 come to 158. The check for an empty list matters
    // because size() - 1 is unsigned and would wrap round to a huge number.
    if (!_items.empty()) total += static_cast<float>(_items.size() - 1) * _itemsMargin;
    setInnerContainerSize(vertical ? Size(_contentSize.width, total) : Size(total, _contentSize.height));
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    // The container's cross-axis size is taken from the view, so it has to be worked out again.
    requestDoLayout();
}

void ListView::jumpTo(ScrollTarget target, const Vec2& percent)
{
    doLayout();
    ScrollView::jumpTo(target, percent);
}

// --- selection ----------------------------------------------------------------------

void ListView::addEventListener(const ccListViewCallback& callback)
{
    _listViewEventCallback = callback;
}

void ListView::addEventListenerListView(Ref* target, SEL_ListViewEvent selector)
{
    _listViewEventListener = target;
    _listViewEventSelector = selector;
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // A handler may drop the last reference to the list, and members are still read after the
    // calls.
    KeepAlive keep(this);
    ScrollView::interceptTouchEvent(event, sender, touch);
    // Moves don't alter the selection; it is set by the other touch events.
    if (event == TouchEventType::MOVED || !_touchEnabled) return;

    // The item the touch is in: the sender's ancestor right below the
    // container.
    for (Widget* node = sender; node;) {
        Node* parent = node->getParent();
        if (!parent) break;
        if (parent == _innerContainer) {
            // Gives -1 when the touched child of the container is a widget but not an item. If the
            // climb never reaches the container, the earlier selection stays.
            _curSelectedIndex = getIndex(node);
            break;
        }
        node = dynamic_cast<Widget*>(parent);
    }
    // The index is updated in either case; only the notification depends on the highlight.
    if (sender->isHighlighted()) selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event)
{
    KeepAlive keep(this);
    // Any event other than BEGAN counts as the end, a cancelled touch included.
    const EventType type = event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                          : EventType::ON_SELECTED_ITEM_END;
    if (_listViewEventListener && _listViewEventSelector)
        (_listViewEventListener->*_listViewEventSelector)(this, static_cast<ListViewEventType>(type));
    // Called through a copy, so a handler that replaces or clears the callback doesn't destroy the
    // function while it runs.
    if (const ccListViewCallback callback = _listViewEventCallback) callback(this, type);
    if (const EventCallback callback = _eventCallback) callback(this, static_cast<int>(type));
}

// --- cloning ---------------------------------------------------------------------------

Widget* ListView::createCloneInstance()
{
    return create();
}

void ListView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    ScrollView::copySpecialProperties(model);
    // The copy shares the template widget with its model instead of cloning it.
    setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventListener = model->_listViewEventListener;
    _listViewEventSelector = model->_listViewEventSelector;
    _listViewEventCallback = model->_listViewEventCallback;
}

void ListView::copyClonedWidgetChildren(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) {
        ScrollView::copyClonedWidgetChildren(widget);
        return;
    }
    for (Widget* item : model->_items) {
        if (Widget* copy = item->clone()) {
            // The copy isn't in the list yet, so getIndex gives -1 and even the first one gets the
            // gap margin. The layout requested at the end sets it back to zero.
            remedyLayoutParameter(copy);
            addChild(copy);
        }
    }
    requestDoLayout();
}

} // namespace ember::ui
