/*
 * Makes and clones layout parameters: clone() gets an empty object from the virtual
 * createCloneInstance and fills it through the virtual copyProperties, where each kind copies the
 * margin by the base method and then its own fields.
 */
#include "ember/ui/LayoutParameter.h"

#include <new>

namespace ember::ui {

namespace {

template <class T>
T* autoreleased(T* object)
{
    // The nothrow new gives null when memory runs out, and create() and clone() pass that null on.
    if (object)
        object->autorelease();
    return object;
}

} // namespace

LayoutParameter* LayoutParameter::create()
{
    return autoreleased(new (std::nothrow) LayoutParameter());
}

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    if (copy)
        copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance()
{
    return create();
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    if (model)
        _margin = model->_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create()
{
    return autoreleased(new (std::nothrow) LinearLayoutParameter());
}

// Without this override a clone would be a plain LayoutParameter and keep only the margin.
LayoutParameter* LinearLayoutParameter::createCloneInstance()
{
    return create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // Null for a model of another kind: a relative one gives its margin, and the gravity here
    // stays.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        _linearGravity = linear->_linearGravity;
}

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    return autoreleased(new (std::nothrow) RelativeLayoutParameter());
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance()
{
    return create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        // _put is not copied, as it belongs to a layout pass; a clone starts with false.
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

} // namespace ember::ui
