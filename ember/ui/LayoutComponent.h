// Keeps a node's size and position tied to its parent's: by an edge and the
// margin to it, by percentages of the parent's size, or stretched between
// two margins. A refresh recomputes the owner from these rules and then
// refreshes the components below it. Attached under the name "__ui_layout"
// (Widget::getOrCreateLayoutComponent).
#pragma once

#include <cstdint>

#include "ember/2d/Component.h"
#include "ember/math/Vec2.h"

namespace ember::ui {

class LayoutComponent : public Component
{
public:
    static constexpr const char* COMPONENT_NAME = "__ui_layout";

    enum class HorizontalEdge : int32_t
    {
        None = 0,
        Left = 1,
        Right = 2,
        Center = 3,
    };

    enum class VerticalEdge : int32_t
    {
        None = 0,
        Bottom = 1,
        Top = 2,
        Center = 3,
    };

    static LayoutComponent* create();

    bool init() override;

    void setHorizontalEdge(HorizontalEdge edge) { _horizontalEdge = edge; }
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge) { _verticalEdge = edge; }
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }

    // Distances from the owner's edges to the parent's.
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }

    void setPositionPercentXEnabled(bool enabled) { _usingPositionPercentX = enabled; }
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentX(float percent) { _positionPercentX = percent; }
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentYEnabled(bool enabled) { _usingPositionPercentY = enabled; }
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPositionPercentY(float percent) { _positionPercentY = percent; }
    float getPositionPercentY() const { return _positionPercentY; }

    void setStretchWidthEnabled(bool enabled) { _isStretchWidthEnabled = enabled; }
    bool isStretchWidthEnabled() const { return _isStretchWidthEnabled; }
    void setStretchHeightEnabled(bool enabled) { _isStretchHeightEnabled = enabled; }
    bool isStretchHeightEnabled() const { return _isStretchHeightEnabled; }

    // Both percent-size switches at once.
    void setUsingPercentContentSize(bool enabled) { _usingPercentWidth = _usingPercentHeight = enabled; }
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    void setPercentWidthEnabled(bool enabled) { _usingPercentWidth = enabled; }
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentHeightEnabled(bool enabled) { _usingPercentHeight = enabled; }
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    // While the percent size is on and the owner has a parent, the owner's
    // width (height) follows at once and the margins are taken anew.
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    void setPercentContentSize(const Vec2& percent);
    Vec2 getPercentContentSize() const { return {_percentWidth, _percentHeight}; }

    // An inactive component's refresh does nothing.
    void setActiveEnabled(bool enabled) { _actived = enabled; }
    bool isActiveEnabled() const { return _actived; }
    // Ignore the edges: only the percent rules apply.
    void setPercentOnlyEnabled(bool enabled) { _isPercentOnly = enabled; }
    bool isPercentOnlyEnabled() const { return _isPercentOnly; }

    // The margins from the owner's current place in its parent.
    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    // Recomputes the owner's size and position, then refreshes below it.
    void refreshLayout();

protected:
    LayoutComponent();

private:
    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _isStretchWidthEnabled = false;
    bool _isStretchHeightEnabled = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

} // namespace ember::ui
