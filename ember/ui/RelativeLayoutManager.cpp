#include <new>
#include <vector>

#include "ember/ui/LayoutManager.h"
#include "ember/ui/LayoutProtocol.h"
#include "ember/ui/Widget.h"

namespace ember::ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// Where a widget goes along one axis, against the layout or the sibling,
// and which margin then applies: +1 adds the low one (left, bottom), -1
// subtracts the high one (right, top), 0 none.
enum class Place
{
    LAYOUT_LOW,       // at the layout's left (bottom) edge
    LAYOUT_CENTER,
    LAYOUT_HIGH,      // at the layout's right (top) edge
    SIBLING_LOW_IN,   // sharing the sibling's left (bottom) edge
    SIBLING_CENTER,
    SIBLING_HIGH_IN,  // sharing the sibling's right (top) edge
    SIBLING_LOW_OUT,  // beyond the sibling's left (bottom) edge
    SIBLING_HIGH_OUT, // beyond the sibling's right (top) edge
};

struct Rule
{
    Place x, y;
};

// By alignment value, 0 to 21.
constexpr Rule kRules[] = {
    {Place::LAYOUT_LOW, Place::LAYOUT_HIGH},             // none
    {Place::LAYOUT_LOW, Place::LAYOUT_HIGH},             // parent top left
    {Place::LAYOUT_CENTER, Place::LAYOUT_HIGH},          // parent top, centred
    {Place::LAYOUT_HIGH, Place::LAYOUT_HIGH},            // parent top right
    {Place::LAYOUT_LOW, Place::LAYOUT_CENTER},           // parent left, centred
    {Place::LAYOUT_CENTER, Place::LAYOUT_CENTER},        // centre of parent
    {Place::LAYOUT_HIGH, Place::LAYOUT_CENTER},          // parent right, centred
    {Place::LAYOUT_LOW, Place::LAYOUT_LOW},              // parent left bottom
    {Place::LAYOUT_CENTER, Place::LAYOUT_LOW},           // parent bottom, centred
    {Place::LAYOUT_HIGH, Place::LAYOUT_LOW},             // parent right bottom
    {Place::SIBLING_LOW_IN, Place::SIBLING_HIGH_OUT},    // above, left edges aligned
    {Place::SIBLING_CENTER, Place::SIBLING_HIGH_OUT},    // above, centred
    {Place::SIBLING_HIGH_IN, Place::SIBLING_HIGH_OUT},   // above, right edges aligned
    {Place::SIBLING_LOW_OUT, Place::SIBLING_HIGH_IN},    // left of, tops aligned
    {Place::SIBLING_LOW_OUT, Place::SIBLING_CENTER},     // left of, centred
    {Place::SIBLING_LOW_OUT, Place::SIBLING_LOW_IN},     // left of, bottoms aligned
    {Place::SIBLING_HIGH_OUT, Place::SIBLING_HIGH_IN},   // right of, tops aligned
    {Place::SIBLING_HIGH_OUT, Place::SIBLING_CENTER},    // right of, centred
    {Place::SIBLING_HIGH_OUT, Place::SIBLING_LOW_IN},    // right of, bottoms aligned
    {Place::SIBLING_LOW_IN, Place::SIBLING_LOW_OUT},     // below, left edges aligned
    {Place::SIBLING_CENTER, Place::SIBLING_LOW_OUT},     // below, centred
    {Place::SIBLING_HIGH_IN, Place::SIBLING_LOW_OUT},    // below, right edges aligned
};

bool againstSibling(Place place)
{
    return place >= Place::SIBLING_LOW_IN;
}

// The sibling's extent along the axis.
struct Extent
{
    float low, high, size;
};

// Position along one axis of a widget of size `s` and anchor `a`.
float positionAlong(Place place, float a, float s, float layout, const Extent& sibling)
{
    switch (place) {
    case Place::LAYOUT_LOW: return a * s;
    case Place::LAYOUT_CENTER: return layout / 2.0f - (0.5f - a) * s;
    case Place::LAYOUT_HIGH: return layout - (1.0f - a) * s;
    case Place::SIBLING_LOW_IN: return sibling.low + a * s;
    case Place::SIBLING_CENTER: return sibling.low + sibling.size / 2.0f + a * s - s / 2.0f;
    case Place::SIBLING_HIGH_IN: return sibling.high - (1.0f - a) * s;
    case Place::SIBLING_LOW_OUT: return sibling.low - (1.0f - a) * s;
    case Place::SIBLING_HIGH_OUT: return sibling.high + a * s;
    }
    return 0.0f;
}

// The margin along one axis: the low one pushes up (right), the high one
// down (left), a centred place takes none.
float marginAlong(Place place, float lowMargin, float highMargin)
{
    switch (place) {
    case Place::LAYOUT_LOW:
    case Place::SIBLING_LOW_IN:
    case Place::SIBLING_HIGH_OUT: return lowMargin;
    case Place::LAYOUT_HIGH:
    case Place::SIBLING_HIGH_IN:
    case Place::SIBLING_LOW_OUT: return -highMargin;
    case Place::LAYOUT_CENTER:
    case Place::SIBLING_CENTER: return 0.0f;
    }
    return 0.0f;
}

RelativeLayoutParameter* relativeParameterOf(const Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

// The first widget whose own relative name is `name`; null for an empty name.
Widget* findSibling(const std::vector<Widget*>& widgets, const std::string& name)
{
    if (name.empty())
        return nullptr;
    for (Widget* widget : widgets) {
        RelativeLayoutParameter* parameter = relativeParameterOf(widget);
        if (parameter && parameter->getRelativeName() == name)
            return widget;
    }
    return nullptr;
}

// Places `widget` unless the sibling it is placed against is not placed
// yet; answers whether it did.
bool place(Widget* widget, RelativeLayoutParameter* parameter, const std::vector<Widget*>& widgets,
           const Size& layout)
{
    const auto align = static_cast<size_t>(parameter->getAlign());
    const Margin& m = parameter->getMargin();
    if (align >= std::size(kRules)) {
        widget->setPosition(Vec2::ZERO);
        return true;
    }
    const Rule rule = kRules[align];
    const Vec2& a = widget->getAnchorPoint();
    const Size& s = widget->getContentSize();

    Vec2 position;
    if (againstSibling(rule.x)) {
        Widget* sibling = findSibling(widgets, parameter->getRelativeToWidgetName());
        if (sibling) {
            if (!relativeParameterOf(sibling)->isPut())
                return false;
            const Size& r = sibling->getContentSize();
            const Extent horizontal{sibling->getLeftBoundary(), sibling->getRightBoundary(), r.width};
            const Extent vertical{sibling->getBottomBoundary(), sibling->getTopBoundary(), r.height};
            position.x = positionAlong(rule.x, a.x, s.width, layout.width, horizontal);
            position.y = positionAlong(rule.y, a.y, s.height, layout.height, vertical);
        }
    } else {
        position.x = positionAlong(rule.x, a.x, s.width, layout.width, {});
        position.y = positionAlong(rule.y, a.y, s.height, layout.height, {});
    }
    position.x += marginAlong(rule.x, m.left, m.right);
    position.y += marginAlong(rule.y, m.bottom, m.top);
    widget->setPosition(position);
    return true;
}

} // namespace

RelativeLayoutManager* RelativeLayoutManager::create()
{
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    if (manager)
        manager->autorelease();
    return manager;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    // The layout's children keep the widgets alive for the pass.
    std::vector<Widget*> widgets;
    for (Node* child : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget)
            continue;
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget))
            parameter->setPut(false);
        widgets.push_back(widget);
    }

    for (size_t pass = 0; pass < widgets.size(); ++pass) {
        for (Widget* widget : widgets) {
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            if (!parameter || parameter->isPut())
                continue;
            if (place(widget, parameter, widgets, layoutSize))
                parameter->setPut(true);
        }
    }
}

} // namespace ember::ui
