/*
 * Gives a component that does nothing by itself: create returns it autoreleased, or null on
 * failure, and its hooks are empty for subclasses to override.
 */
#include "ember/2d/Component.h"

#include <new>

namespace ember {

Component* Component::create()
{
    Component* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

void Component::update(float) {}

bool Component::serialize(void*)
{
    return true;
}

void Component::onEnter() {}

void Component::onExit() {}

void Component::onAdd() {}

void Component::onRemove() {}

} // namespace ember
