// A message the system shows in a box of its own and waits on, for what
// must be read before any window of the game exists (a start refused, say).
#pragma once

#include <string>

namespace ember::platform {

// Shows the message with an OK button and returns once it is closed; false
// (nothing shown, and the message and the reason logged) where no display
// can show it.
bool showSystemMessage(const std::string& title, const std::string& text);

} // namespace ember::platform
