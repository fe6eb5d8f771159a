#include "ember/platform/SystemMessage.h"

#include <SDL.h>

namespace ember::platform {

bool showSystemMessage(const std::string& title, const std::string& text)
{
    // Needs no window and no initialised video: SDL opens the display itself.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) == 0;
}

} // namespace ember::platform
