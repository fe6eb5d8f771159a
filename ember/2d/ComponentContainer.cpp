/*
 * Keeps a node's components in a hash map and pairs each change to the map with the component's
 * reference, owner and hook. Adding sets the owner before onAdd runs; removing clears it only
 * after onRemove, so both hooks can reach the node. Updates and stage events walk the map in no
 * fixed order.
 */
#include "ember/2d/ComponentContainer.h"

#include "ember/2d/Component.h"
#include "ember/2d/Node.h"

#include <utility>

namespace ember {

ComponentContainer::ComponentContainer(Node* owner)
    : _owner(owner)
{
    _components.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer() = default;

Component* ComponentContainer::get(const std::string& name) const
{
    const auto found = _components.find(name);
    return found == _components.end() ? nullptr : found->second;
}

bool ComponentContainer::add(Component* component)
{
    if (!component)
        return false;
    // A taken name returns before the component is touched. The key is a copy of the name, so a
    // component renamed afterwards is still filed under the old one.
    const auto [slot, inserted] = _components.emplace(component->getName(), component);
    if (!inserted)
        return false;
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    const auto found = _components.find(name);
    if (found == _components.end())
        return false;
    Component* component = found->second;
    // Erased before the hook, so onRemove no longer finds it here; the release comes last because
    // it may destroy the component.
    _components.erase(found);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component)
{
    // Only the component registered under its name: another one of the
    // same name stays.
    if (!component || get(component->getName()) != component)
        return false;
    return remove(component->getName());
}

void ComponentContainer::removeAll()
{
    if (_components.empty())
        return;
    // Taken out first, so that a hook touching the container cannot disturb
    // the walk.
    auto components = std::move(_components);
    _components.clear();
    for (auto& entry : components) {
        Component* component = entry.second;
        component->onRemove();
        component->setOwner(nullptr);
        component->release();
    }
    if (_owner)
        _owner->stopComponentUpdate();
}

void ComponentContainer::visit(float delta)
{
    if (_components.empty())
        return;
    // An update may drop the last other reference to the owner, which would destroy this container
    // in mid-walk.
    if (_owner)
        _owner->retain();
    for (auto& entry : _components)
        entry.second->update(delta);
    if (_owner)
        _owner->release();
}

void ComponentContainer::onEnter()
{
    for (auto& entry : _components)
        entry.second->onEnter();
}

void ComponentContainer::onExit()
{
    for (auto& entry : _components)
        entry.second->onExit();
}

} // namespace ember
