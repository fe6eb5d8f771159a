// The touchable entries of a menu. A menu item is a node with a selected
// (pressed) flag, an enabled flag and a callback run when the menu activates
// it; the menu calls selected, unselected and activate as a touch lands on
// the item, leaves it and lifts over it.
#pragma once

#include <functional>
#include <string>

#include "ember/2d/Node.h"

namespace ember {

class MenuItem : public Node
{
public:
    // Receives the item that was activated.
    using Callback = std::function<void(Ref* sender)>;

    // An enabled item without an image, for a menu of custom items.
    static MenuItem* create(const Callback& callback = nullptr);

    std::string getDescription() const override;

    // Runs the callback when the item is enabled and has one.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const Callback& callback) { _callback = callback; }

protected:
    MenuItem() = default;
    ~MenuItem() override = default;

    // Centred anchor, the callback, enabled and not selected.
    bool initWithCallback(const Callback& callback);

    bool _selected = false;
    bool _enabled = false;
    Callback _callback;
};

} // namespace ember
