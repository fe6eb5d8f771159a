// The indicator a scroll view lays over its content: a rounded bar whose
// length shows the visible share of the content and whose place shows where
// the view is. It shrinks fast while the content is pulled past an edge and,
// with auto-hide on, shows while scrolling and fades out shortly after.
#pragma once

#include <cstdint>

#include "ember/2d/ProtectedNode.h"
#include "ember/ui/ScrollView.h"

namespace ember {

class Sprite;

namespace ui {

class ScrollViewBar : public ProtectedNode
{
public:
    // Only VERTICAL and HORIZONTAL bars exist: null for another direction.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    bool init() override;
    void onEnter() override;
    // Steps the fade.
    void update(float dt) override;

    // (distance of the bar's axis from the view's edge, space left free at
    // each end of its travel) for a vertical bar; the other way round for a
    // horizontal one.
    void setPositionFromCorner(const Vec2& position);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;

    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }

    // The opacity the bar shows with; it takes effect the next time the bar
    // becomes visible. getDisplayedOpacity tells what it shows now.
    uint8_t getOpacity() const override { return _opacity; }
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }

    // Told by the view.
    void onTouchBegan();
    void onTouchEnded();
    void onScrolled(const Vec2& outOfBoundary);

    // The bar's length along its axis, as last laid out.
    float getLength() const { return _length; }

    static constexpr uint8_t kDefaultOpacity = 102;
    static constexpr float kDefaultMargin = 20.0f;
    static constexpr float kDefaultAutoHideTime = 0.2f;

private:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

    // The opacity the node (and its sprites) show now.
    void showOpacity(uint8_t opacity) { ProtectedNode::setOpacity(opacity); }
    void setLength(float length);

    ScrollView* _scrollView;
    ScrollView::Direction _direction;
    Sprite* _upperHalfCircle = nullptr;
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    uint8_t _opacity = kDefaultOpacity;
    float _marginFromBoundary = kDefaultMargin;
    float _marginForLength = kDefaultMargin;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = kDefaultAutoHideTime;
    float _autoHideRemainingTime = 0.0f;
    float _length = 0.0f;
};

} // namespace ui
} // namespace ember
