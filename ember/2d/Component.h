// A named unit of behaviour attached to a node: the node forwards its enter
// and exit to it and, while it has components, updates them every frame.
#pragma once

#include <string>

#include "ember/base/Ref.h"

namespace ember {

class Node;

class Component : public Ref
{
public:
    static Component* create();

    ~Component() override = default;

    virtual bool init() { return true; }

    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }

    Node* getOwner() const { return _owner; }
    virtual void setOwner(Node* owner) { _owner = owner; }

    // Hooks for derived components; the base does nothing.
    virtual void update(float delta);
    virtual bool serialize(void* data);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

protected:
    Component() = default;

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
};

} // namespace ember
