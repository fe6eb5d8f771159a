// The components of one node, keyed by name. Owned by the node; holds one
// reference to each component.
#pragma once

#include <string>
#include <unordered_map>

namespace ember {

class Component;
class Node;

class ComponentContainer
{
public:
    explicit ComponentContainer(Node* owner);
    // Does not release the components: the node removes them first.
    ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False, changing nothing, when the name is already taken (the empty
    // name included) or the component is null.
    bool add(Component* component);
    bool remove(const std::string& name);
    bool remove(Component* component);
    // Detaches every component and stops the owner's per-frame update unless
    // the owner scheduled that update itself.
    void removeAll();

    bool isEmpty() const { return _components.empty(); }
    size_t size() const { return _components.size(); }

    // Updates every component; the owner is kept alive meanwhile. Components
    // must not be added or removed from inside.
    void visit(float delta);
    void onEnter();
    void onExit();

private:
    std::unordered_map<std::string, Component*> _components;
    Node* _owner;
};

} // namespace ember
