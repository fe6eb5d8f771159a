// What a layout manager reads of a child widget to place it: a margin and,
// by kind, a gravity (linear layouts) or an alignment against the layout or
// a named sibling (relative layouts). A widget keeps one parameter of each
// kind; the one set last is in force.
#pragma once

#include <cstdint>
#include <string>

#include "ember/base/Ref.h"

namespace ember::ui {

// Distances around a widget, in points.
struct Margin
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr Margin() = default;
    constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    void setMargin(float l, float t, float r, float b) { *this = Margin(l, t, r, b); }
    constexpr bool operator==(const Margin&) const = default;

    static const Margin ZERO;
};

inline constexpr Margin Margin::ZERO{};

class LayoutParameter : public Ref
{
public:
    enum class Type : int32_t
    {
        NONE = 0,
        LINEAR = 1,
        RELATIVE = 2,
    };

    // A parameter of no kind: only its margin counts.
    static LayoutParameter* create();

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // A new parameter of the same kind with this one's properties.
    LayoutParameter* clone();
    virtual LayoutParameter* createCloneInstance();
    // The margin, and what the model shares of this kind.
    virtual void copyProperties(LayoutParameter* model);

protected:
    explicit LayoutParameter(Type type = Type::NONE) : _layoutParameterType(type) {}

    Margin _margin;
    Type _layoutParameterType;
};

// Read by the vertical and horizontal layouts.
class LinearLayoutParameter : public LayoutParameter
{
public:
    // A vertical layout reads LEFT, RIGHT and CENTER_HORIZONTAL; a horizontal
    // one TOP, BOTTOM and CENTER_VERTICAL.
    enum class LinearGravity : int32_t
    {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}

    LinearGravity _linearGravity = LinearGravity::NONE;
};

// Read by the relative layout: where to place the widget against the
// layout's edges or against the sibling named by the relative-to name.
class RelativeLayoutParameter : public LayoutParameter
{
public:
    enum class RelativeAlign : int32_t
    {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER_HORIZONTAL = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER_VERTICAL = 4,
        CENTER_IN_PARENT = 5,
        PARENT_RIGHT_CENTER_VERTICAL = 6,
        PARENT_LEFT_BOTTOM = 7,
        PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
        PARENT_RIGHT_BOTTOM = 9,
        LOCATION_ABOVE_LEFTALIGN = 10,
        LOCATION_ABOVE_CENTER = 11,
        LOCATION_ABOVE_RIGHTALIGN = 12,
        LOCATION_LEFT_OF_TOPALIGN = 13,
        LOCATION_LEFT_OF_CENTER = 14,
        LOCATION_LEFT_OF_BOTTOMALIGN = 15,
        LOCATION_RIGHT_OF_TOPALIGN = 16,
        LOCATION_RIGHT_OF_CENTER = 17,
        LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
        LOCATION_BELOW_LEFTALIGN = 19,
        LOCATION_BELOW_CENTER = 20,
        LOCATION_BELOW_RIGHTALIGN = 21,
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    // The sibling (by its relative name) to place against.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    // This widget's own name for siblings to refer to.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    // Set by the relative layout once the widget is placed in a pass.
    void setPut(bool put) { _put = put; }
    bool isPut() const { return _put; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeLayoutParameter() : LayoutParameter(Type::RELATIVE) {}

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _put = false;
};

// What carries layout parameters.
class LayoutParameterProtocol
{
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace ember::ui
