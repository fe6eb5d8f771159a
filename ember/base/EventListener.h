#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "ember/base/Ref.h"

namespace ember {

class Event;
class Node;

// The listener IDs under which the dispatcher files listeners of each kind.
// Custom listeners use their event's name instead.
namespace listener_id {
inline const std::string TOUCH_ONE_BY_ONE = "__em_touch_one_by_one";
inline const std::string TOUCH_ALL_AT_ONCE = "__em_touch_all_at_once";
inline const std::string KEYBOARD = "__em_keyboard";
inline const std::string ACCELERATION = "__em_acceleration";
inline const std::string FOCUS = "__em_focus_event";
inline const std::string MOUSE = "__em_mouse";
inline const std::string CONTROLLER = "__em_controller";
} // namespace listener_id

// Base of every listener. A new listener is unregistered, paused and enabled;
// the dispatcher resumes it when it is registered with a fixed priority or
// its node is running.
class EventListener : public Ref
{
public:
    enum class Type : int32_t
    {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        ACCELERATION = 5,
        FOCUS = 6,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override;

    // Whether the listener has what it needs to be registered.
    virtual bool checkAvailable() = 0;
    // A fresh, unregistered, paused and enabled copy (autoreleased), or null.
    virtual EventListener* clone() = 0;

    // Only the owner changes this; a disabled listener receives nothing.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Dispatcher bookkeeping.
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    int getFixedPriority() const { return _fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }

    // The internal callback the dispatcher calls for non-touch events.
    const std::function<void(Event*)>& getOnEvent() const { return _onEvent; }

protected:
    EventListener();
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;
};

// Shared tail of every kind's create(): init, then autorelease or delete.
template <class T, class... Args>
T* createListener(Args&&... args)
{
    T* listener = new (std::nothrow) T();
    if (listener && listener->init(std::forward<Args>(args)...)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

} // namespace ember
