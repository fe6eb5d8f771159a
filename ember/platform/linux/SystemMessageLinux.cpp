#include "ember/platform/SystemMessage.h"

#include <SDL.h>

#include "ember/base/Log.h"

namespace ember::platform {

bool showSystemMessage(const std::string& title, const std::string& text)
{
    // Needs no window and no initialised video: SDL opens the display itself
    // (on X its box draws with the core X fonts of xfonts-base; elsewhere it
    // asks zenity).
    SDL_ClearError();
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) == 0) return true;
    const char* reason = SDL_GetError();
    ember::log("%s: the message box cannot be shown (%s); it said: %s", title.c_str(),
               reason && *reason ? reason : "no reason given", text.c_str());
    return false;
}

} // namespace ember::platform
