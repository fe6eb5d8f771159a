#pragma once

#include <cstdint>

#include "ember/base/Event.h"

namespace ember {

// A key press or release. Nothing in the engine builds one yet; keyboard
// listeners exist so that a platform layer can.
class EventKeyboard : public Event
{
public:
    enum class KeyCode : int32_t
    {
        KEY_NONE = 0,
        KEY_BACK = 6,
        KEY_ESCAPE = KEY_BACK,
        KEY_ENTER = 35,
        KEY_SPACE = 59,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace ember
