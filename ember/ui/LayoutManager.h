// Place the child widgets of a layout once per layout pass, each by its
// layout parameter: stacked downwards from the top (vertical), in a row from
// the left (horizontal), or against the layout's edges and named siblings
// (relative). A manager lives for one pass.
#pragma once

#include "ember/base/Ref.h"

namespace ember::ui {

class LayoutProtocol;

class LayoutManager : public Ref
{
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// Each child below the previous one, by its gravity (left, right or
// centred) and margin.
class LinearVerticalLayoutManager : public LayoutManager
{
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Each child right of the previous one, by its gravity (top, bottom or
// centred) and margin.
class LinearHorizontalLayoutManager : public LayoutManager
{
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Each child against the layout or against the sibling its parameter names.
// A child waits for the sibling it is placed against; there are as many
// passes as children, so a chain longer than that, or a cycle, leaves the
// children it holds up where they were.
class RelativeLayoutManager : public LayoutManager
{
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

} // namespace ember::ui
