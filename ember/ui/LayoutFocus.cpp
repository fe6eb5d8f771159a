// Directional focus inside layouts: along a vertical or horizontal layout
// the focus moves to the previous or next focusable child, may wrap, is
// handed down into child layouts and up to the parent layout, and picks
// the child nearest to (or farthest from) the widget that had it when it
// enters a layout.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ember/ui/FocusSearch.h"
#include "ember/ui/Layout.h"

namespace ember::ui {

namespace {

// Gives null at the top of the tree and also under a parent that is not a layout, so walks up the
// layouts end there.
Layout* layoutParentOf(const Widget* widget)
{
    return dynamic_cast<Layout*>(const_cast<Widget*>(widget)->getParent());
}

} // namespace

// Layouts hand the search to each other through this method and not through
// searchNextFocusedWidget, so each level passes through focus_search::step.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    return focus_search::step(current, [&] { return searchNextFocusedWidget(direction, current); });
}

// Works in two ways. A layout that has the focus, or was marked by _isFocusPassing, is being
// entered and looks for a child to take the focus or passes the search up. Otherwise current is
// taken as a child of this layout, and the search moves from it along or across the layout's axis.
Widget* Layout::searchNextFocusedWidget(FocusDirection direction, Widget* current)
{
    Layout* parent = layoutParentOf(this);
    if (_isFocusPassing || isFocused()) {
        // The mark is good for one call. Left set, it would make the next search enter the layout
        // again instead of moving on from the current child.
        _isFocusPassing = false;
        if (!_passFocusToChild) {
            if (!parent)
                return this;
            // The mark sends the parent into this same branch, so the search climbs until a layout
            // passes the focus to its children or no layout parent is left.
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        Widget* next = passFocusToChild(direction, current);
        // Getting a layout back means that no plain widget took the focus, since passFocusToChild
        // returns the layout itself when it finds no candidate. The parent then goes on from here.
        if (dynamic_cast<Layout*>(next) && parent) {
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return next;
    }

    // A plain widget must have the focus to be a starting point. A layout is let through without
    // it, because layouts pass themselves as current when they hand the search on.
    if (!current || (!current->isFocused() && !dynamic_cast<Layout*>(current)))
        return current;

    // Across the layout's axis the focus leaves the layout, unless it is
    // at the end of everything with nothing looping there.
    auto across = [&]() -> Widget* {
        if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(this, direction))
            return current;
        // The qualified name selects the base class's version; a plain call would come straight
        // back into this layout.
        return Widget::findNextFocusedWidget(direction, this);
    };
    switch (_layoutType) {
    case Type::HORIZONTAL:
        switch (direction) {
        case FocusDirection::LEFT: return getPreviousFocusedWidget(direction, current);
        case FocusDirection::RIGHT: return getNextFocusedWidget(direction, current);
        case FocusDirection::UP:
        case FocusDirection::DOWN: return across();
        }
        break;
    case Type::VERTICAL:
        switch (direction) {
        case FocusDirection::UP: return getPreviousFocusedWidget(direction, current);
        case FocusDirection::DOWN: return getNextFocusedWidget(direction, current);
        case FocusDirection::LEFT:
        case FocusDirection::RIGHT: return across();
        }
        break;
    // These types give the children no order along an axis, so the focus stays with current.
    case Type::ABSOLUTE:
    case Type::RELATIVE: break;
    }
    return current;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current)
{
    if (!checkFocusEnabledChild())
        return this;
    // Distances are measured from the widget that has the focus now, which may lie in another
    // layout, and not from current, which may be a layout handing the search on.
    Widget* previous = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, previous);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    Widget* next = getChildWidgetByIndex(index);
    if (!next)
        return this;
    if (auto* layout = dynamic_cast<Layout*>(next)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, next);
    return next;
}

// Chooses how the layout is entered by the side the focus comes from, judged against the first
// plain widget inside. Going LEFT from x 500 into a row at 300, 400 and 500 takes the nearest
// child. Going LEFT from x 50, as after wrapping round, takes the farthest, the one at 500.
// Without a base or a plain widget inside, onPassFocusToChild keeps its earlier value.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget)
{
    if (!baseWidget)
        return;
    Widget* first = findFirstNonLayoutWidget();
    if (!first)
        return;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    const Vec2 inside = getWorldCenterPoint(first);
    bool nearest = true;
    switch (direction) {
    case FocusDirection::LEFT: nearest = base.x > inside.x; break;
    // Equal centres count as nearest here, while the other three directions treat them as
    // farthest.
    case FocusDirection::RIGHT: nearest = !(base.x > inside.x); break;
    case FocusDirection::DOWN: nearest = base.y > inside.y; break;
    case FocusDirection::UP: nearest = base.y < inside.y; break;
    }
    if (nearest)
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    else
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findFarthestChildWidgetIndex(d, w); };
}

int Layout::findNearestChildWidgetIndex(FocusDirection, Widget* baseWidget)
{
    return findChildWidgetIndexByDistance(baseWidget, true);
}

int Layout::findFarthestChildWidgetIndex(FocusDirection, Widget* baseWidget)
{
    return findChildWidgetIndexByDistance(baseWidget, false);
}

int Layout::findChildWidgetIndexByDistance(Widget* baseWidget, bool nearest)
{
    // There is no distance to measure from nothing or from the layout itself, so the first child
    // that can take the focus is used.
    if (!baseWidget || baseWidget == this)
        return findFirstFocusEnabledWidgetIndex();
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = nearest ? FLT_MAX : -FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (!widget || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        const float distance = layout ? layout->calculateDistance(baseWidget, nearest)
                                      : (getWorldCenterPoint(widget) - base).length();
        // Strictly better only: the earliest of equal children wins.
        if (nearest ? distance < best : distance > best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

float Layout::calculateNearestDistance(Widget* baseWidget)
{
    return calculateDistance(baseWidget, true);
}

float Layout::calculateFarthestDistance(Widget* baseWidget)
{
    return calculateDistance(baseWidget, false);
}

float Layout::calculateDistance(Widget* baseWidget, bool nearest)
{
    const Vec2 base = getWorldCenterPoint(baseWidget);
    // A layout without focusable children returns this starting value. It is not strictly better
    // than the caller's own starting value, so such a layout is not chosen by distance.
    float best = nearest ? FLT_MAX : -FLT_MAX;
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        // Whole points: children a fraction apart count as equally far.
        const float distance = layout ? layout->calculateDistance(baseWidget, nearest)
                                      : std::trunc((getWorldCenterPoint(widget) - base).length());
        best = nearest ? std::min(best, distance) : std::max(best, distance);
    }
    return best;
}

// Returns 0 both for the first child and for no match, so the result means something only once
// checkFocusEnabledChild has succeeded, as passFocusToChild makes sure of.
int Layout::findFirstFocusEnabledWidgetIndex()
{
    for (size_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget && widget->isFocusEnabled())
            return static_cast<int>(i);
    }
    return 0;
}

// Searches from index to the end and then from the start up to index, skipping children that are
// not widgets: with five children and index 3 the order is 3, 4, 0, 1, 2. A negative index starts
// at 0. Whether the widget can take the focus is not checked.
Widget* Layout::getChildWidgetByIndex(std::ptrdiff_t index) const
{
    const auto count = static_cast<std::ptrdiff_t>(_children.size());
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(index, 0); i < count; ++i)
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>(i))))
            return widget;
    for (std::ptrdiff_t i = 0; i < index && i < count; ++i)
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>(i))))
            return widget;
    return nullptr;
}

// Goes depth first, and a nested layout with no plain widget is passed over. Focus switches are
// ignored, as the result serves only as a reference point for findProperSearchingFunctor.
Widget* Layout::findFirstNonLayoutWidget()
{
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget())
                return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current)
{
    return getNeighbourFocusedWidget(direction, current, -1);
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current)
{
    return getNeighbourFocusedWidget(direction, current, +1);
}

Widget* Layout::getNeighbourFocusedWidget(FocusDirection direction, Widget* current, int step)
{
    // By the time this runs, current may be a disabled widget that was stepped over, so for a
    // plain widget the actual holder of the focus is returned.
    auto stayHere = [&]() -> Widget* {
        return dynamic_cast<Layout*>(current) ? current : getCurrentFocusedWidget();
    };
    const auto count = static_cast<std::ptrdiff_t>(_children.size());
    std::ptrdiff_t index = _children.getIndex(current);
    bool wrapped = false;
    // Each child is looked at once, so children that cannot take the focus
    // (not widgets, or focus disabled) are stepped over and never make the
    // walk go round.
    for (std::ptrdiff_t looked = 0; looked <= count; ++looked) {
        index += step;
        if (index < 0 || index >= count) {
            // Past the end of a layout that does not loop, the search leaves it if a layout above
            // has more children in this direction or loops along it. Otherwise the focus stays.
            if (!_loopFocus) {
                if (!isLastWidgetInContainer(current, direction))
                    return Widget::findNextFocusedWidget(direction, this);
                if (isWidgetAncestorSupportLoopFocus(current, direction))
                    return Widget::findNextFocusedWidget(direction, this);
                return stayHere();
            }
            // Reaching an end for the second time means that the whole round found nobody.
            if (wrapped || !checkFocusEnabledChild())
                return stayHere();
            wrapped = true;
            index = step < 0 ? count - 1 : 0;
        }
        auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>(index)));
        if (!widget)
            continue;
        if (!widget->isFocusEnabled()) {
            // Moves the starting point along, so that the end checks above ask about the child at
            // the edge and not the one where the walk began.
            current = widget;
            continue;
        }
        if (auto* layout = dynamic_cast<Layout*>(widget)) {
            layout->_isFocusPassing = true;
            return layout->findNextFocusedWidget(direction, layout);
        }
        dispatchFocusEvent(current, widget);
        return widget;
    }
    return stayHere();
}

// True when nothing follows the widget in this direction at any level. Only layouts along the
// direction's axis set a condition: for RIGHT, a widget in a column inside a row needs the column
// to be the last child of the row, whatever its own place in the column. A widget without a layout
// parent counts as last.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const
{
    Layout* parent = layoutParentOf(widget);
    if (!parent)
        return true;
    const Vector<Node*>& siblings = parent->getChildren();
    const std::ptrdiff_t index = siblings.getIndex(widget);
    const bool first = index == 0;
    const bool last = index == static_cast<std::ptrdiff_t>(siblings.size()) - 1;
    switch (parent->getLayoutType()) {
    case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT)
            return first && isLastWidgetInContainer(parent, direction);
        if (direction == FocusDirection::RIGHT)
            return last && isLastWidgetInContainer(parent, direction);
        return isLastWidgetInContainer(parent, direction);
    case Type::VERTICAL:
        if (direction == FocusDirection::UP)
            return first && isLastWidgetInContainer(parent, direction);
        if (direction == FocusDirection::DOWN)
            return last && isLastWidgetInContainer(parent, direction);
        return isLastWidgetInContainer(parent, direction);
    case Type::ABSOLUTE:
    case Type::RELATIVE: break;
    }
    return false;
}

// Starts at the widget's parent, so the widget's own loop setting does not count. A looping layout
// across the direction is passed over and the search goes on upwards, but a looping ABSOLUTE or
// RELATIVE layout ends it with false.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const
{
    for (Layout* parent = layoutParentOf(widget); parent; parent = layoutParentOf(parent)) {
        if (!parent->isLoopFocus())
            continue;
        const bool alongRow = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
        switch (parent->getLayoutType()) {
        case Type::HORIZONTAL:
            if (alongRow)
                return true;
            break;
        case Type::VERTICAL:
            if (!alongRow)
                return true;
            break;
        case Type::ABSOLUTE:
        case Type::RELATIVE: return false;
        }
    }
    return false;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const
{
    auto* layout = dynamic_cast<Layout*>(widget);
    // A layout may be far larger than its content, so its centre is taken from the size its
    // children add up to. The widget must not be null.
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

Size Layout::getLayoutAccumulatedSize() const
{
    Size size;
    int widgets = 0;
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++widgets;
            const LayoutParameter* parameter = widget->getLayoutParameter();
            const Margin margin = parameter ? parameter->getMargin() : Margin::ZERO;
            size = size + widget->getContentSize() +
                   Size(margin.left + margin.right, margin.top + margin.bottom) * 0.5f;
        }
    }
    if (widgets > 0) {
        // Both dimensions were summed above, but across the axis the children lie side by side, so
        // that sum is divided by the number of widgets: three widgets 50 high in a row give 150 -
        // 150 * 2/3 = 50.
        const float shareOthers = static_cast<float>(widgets - 1) / static_cast<float>(widgets);
        if (_layoutType == Type::HORIZONTAL)
            size.height -= size.height * shareOthers;
        else if (_layoutType == Type::VERTICAL)
            size.width -= size.width * shareOthers;
    }
    return size;
}

// A nested layout counts by its own switch, without a look at its children. Entering it can
// therefore still find nobody, a case searchNextFocusedWidget handles when it gets a layout back.
bool Layout::checkFocusEnabledChild() const
{
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled())
            return true;
    }
    return false;
}

} // namespace ember::ui
