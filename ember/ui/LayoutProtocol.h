// What a layout manager sees of the layout it arranges.
#pragma once

#include "ember/base/Vector.h"
#include "ember/math/Geometry.h"

namespace ember {

class Node;

namespace ui {

class LayoutManager;

class LayoutProtocol
{
public:
    virtual ~LayoutProtocol() = default;

    // A new autoreleased manager for the layout's type; null when the
    // children keep their own positions.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

} // namespace ui
} // namespace ember
