#pragma once

#include <cstdint>

#include "ember/base/Ref.h"

namespace ember {

class Node;

// One occurrence handed to listeners. Usually built on the stack of the code
// that dispatches it and alive for that one dispatch.
class Event : public Ref
{
public:
    enum class Type : int32_t
    {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }

    // Stops the dispatcher from calling any further listener for this event.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node of the listener being called; not retained.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

} // namespace ember
