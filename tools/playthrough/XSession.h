// The X server side of the play-through: the game's window, input through
// the XTest extension as a player's, and screenshots of the X screen.
//
// Typed text: characters the keyboard map has (on the first or the shifted
// level) are typed with their key; any other character gets a spare key code
// mapped to its Unicode keysym for the length of the text, and the map is put
// back afterwards.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

#include "tools/playthrough/Shot.h"

typedef struct _XDisplay Display;

namespace playthrough {

class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Opens the display named by DISPLAY; false with the reason when it
    // cannot, or when the server lacks XTest.
    bool open(std::string& error);

    // Looks for a viewable top-level window of the process, or titled
    // `title` when `pid` is 0; true once found (it is then the target).
    bool findWindow(pid_t pid, const std::string& title);
    // The window's client area in screen pixels; false when it went away.
    bool windowArea(int& x, int& y, int& width, int& height) const;

    // Input at window pixels (origin at the window's top left).
    void tap(int x, int y);
    void drag(int x, int y, int dx, int dy);
    // False with the reason for a key name X does not know.
    bool key(const std::string& keysymName, std::string& error);
    // UTF-8 text; false with the reason when it is not UTF-8 or a character
    // cannot be given a key.
    bool type(const std::string& text, std::string& error);

    // The whole X screen.
    Image screenshot() const;

private:
    void pointerTo(int x, int y);
    void pressKey(unsigned int keycode, bool shifted);
    static void pause(std::chrono::milliseconds length);

    Display* _display = nullptr;
    unsigned long _window = 0;
};

} // namespace playthrough
