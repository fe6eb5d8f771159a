/*
 * Computes a node's size and position from its parent's size, one axis at a time. refreshLayout
 * starts from the owner's current values, packs the settings into one AxisRule per axis, and lets
 * placeAlongAxis overwrite what the rules cover, so both axes share the same arithmetic. The
 * result is written back to the owner before the nodes below are refreshed, since they depend on
 * its new size. The percent setters resize the owner directly and then measure the margins again,
 * because a later refresh may place the owner by them.
 */
#include "ember/ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "ember/2d/Node.h"
#include "ember/ui/Widget.h"
#include "ember/ui/WidgetUtils.h"

namespace ember::ui {

namespace {

// The rules of one axis; the low edge is left or bottom, the high edge
// right or top.
struct AxisRule
{
    // The order must match the values of HorizontalEdge and VerticalEdge, since refreshLayout
    // casts them straight to this type.
    enum Edge { NONE, LOW, HIGH, CENTER } edge;
    float lowMargin, highMargin;
    bool usePositionPercent;
    float positionPercent;
    bool stretch;
    // A fraction of the parent's size, so 0.5 means half.
    float percent;
    bool usePercent;
};

// On entry, size and position hold the owner's current values, and whatever no rule covers stays
// as it was. The position is that of the anchor point, so size has to be settled before a margin
// can be turned into a position.
void placeAlongAxis(const AxisRule& rule, bool percentOnly, float parent, float anchor, float& size,
                    float& position)
{
    switch (percentOnly ? AxisRule::NONE : rule.edge) {
    case AxisRule::NONE:
        if (rule.stretch && !percentOnly) {
            // Stretching without an edge takes the size from the percentage and keeps the low
            // margin: parent 400, percent 0.5, margin 10 and anchor 0.5 give size 200 and position
            // 110.
            size = parent * rule.percent;
            position = rule.lowMargin + anchor * size;
        } else {
            if (rule.usePositionPercent)
                position = parent * rule.positionPercent;
            if (rule.usePercent)
                size = parent * rule.percent;
        }
        break;
    case AxisRule::LOW:
        if (rule.usePercent || rule.stretch)
            size = parent * rule.percent;
        position = rule.lowMargin + anchor * size;
        break;
    case AxisRule::HIGH:
        if (rule.usePercent || rule.stretch)
            size = parent * rule.percent;
        // With parent 400, margin 20, size 100 and anchor 0.5 the position is 330, which puts the
        // high edge at 380, 20 short of the parent's.
        position = parent - (rule.highMargin + (1.0f - anchor) * size);
        break;
    case AxisRule::CENTER:
        if (rule.stretch) {
            // The size is what the two margins leave: 30 and 50 in a parent of 400 leave 320.
            // Margins wider than the parent give zero, not a negative size.
            size = std::max(parent - rule.lowMargin - rule.highMargin, 0.0f);
            position = rule.lowMargin + anchor * size;
        } else {
            if (rule.usePercent)
                size = parent * rule.percent;
            // Centring goes by the position percentage even when usePositionPercent is off, and
            // ignores both margins.
            position = parent * rule.positionPercent;
        }
        break;
    }
}

} // namespace

LayoutComponent* LayoutComponent::create()
{
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

LayoutComponent::LayoutComponent()
{
    _name = COMPONENT_NAME;
}

bool LayoutComponent::init()
{
    return Component::init();
}

void LayoutComponent::setPercentWidth(float percent)
{
    _percentWidth = percent;
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_usingPercentWidth || !parent)
        return;
    _owner->setContentSize(Size(parent->getContentSize().width * percent, _owner->getContentSize().height));
    // The resize moves the owner's edges about its anchor, so the old margins no longer describe
    // where it stands.
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent)
{
    _percentHeight = percent;
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_usingPercentHeight || !parent)
        return;
    _owner->setContentSize(Size(_owner->getContentSize().width, parent->getContentSize().height * percent));
    refreshVerticalMargin();
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

void LayoutComponent::refreshHorizontalMargin()
{
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent)
        return;
    const float x = _owner->getPosition().x;
    const float anchor = _owner->getAnchorPoint().x;
    const float width = _owner->getContentSize().width;
    // The inverse of the LOW and HIGH formulas in placeAlongAxis, so a refresh with an unchanged
    // size puts the owner back where it was. An owner reaching beyond its parent gets a negative
    // margin.
    _leftMargin = x - anchor * width;
    _rightMargin = parent->getContentSize().width - (x + (1.0f - anchor) * width);
}

void LayoutComponent::refreshVerticalMargin()
{
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent)
        return;
    const float y = _owner->getPosition().y;
    const float anchor = _owner->getAnchorPoint().y;
    const float height = _owner->getContentSize().height;
    _bottomMargin = y - anchor * height;
    _topMargin = parent->getContentSize().height - (y + (1.0f - anchor) * height);
}

void LayoutComponent::refreshLayout()
{
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_actived || !parent)
        return;

    const Size& parentSize = parent->getContentSize();
    const Vec2& anchor = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    // The values are matched to the AxisRule fields by position, so both lists must change
    // together.
    const AxisRule horizontal{static_cast<AxisRule::Edge>(_horizontalEdge),
                              _leftMargin,
                              _rightMargin,
                              _usingPositionPercentX,
                              _positionPercentX,
                              _isStretchWidthEnabled,
                              _percentWidth,
                              _usingPercentWidth};
    const AxisRule vertical{static_cast<AxisRule::Edge>(_verticalEdge),
                            _bottomMargin,
                            _topMargin,
                            _usingPositionPercentY,
                            _positionPercentY,
                            _isStretchHeightEnabled,
                            _percentHeight,
                            _usingPercentHeight};
    placeAlongAxis(horizontal, _isPercentOnly, parentSize.width, anchor.x, size.width, position.x);
    placeAlongAxis(vertical, _isPercentOnly, parentSize.height, anchor.y, size.height, position.y);

    _owner->setPosition(position);
    _owner->setContentSize(size);

    if (auto* widget = dynamic_cast<Widget*>(_owner))
        widget->refreshChildLayoutComponents();
    else
        WidgetUtils::doLayout(_owner);
}

} // namespace ember::ui
