// The play-through's step scripts: one step per line, blank lines and lines
// starting with '#' ignored.
//
//   wait-screen NAME SECS    until the listing's screen is NAME (which may
//                            have spaces)
//   expect-button NAME SECS  until a button NAME is listed
//   expect-gone NAME SECS    until no button NAME is listed
//   tap NAME [SECS]          press and release at the button's centre (waits
//                            up to SECS, 5 by default, for it to be listed)
//   drag NAME DX DY [SECS]   press at the button's centre, move by DX, DY
//                            window pixels, release
//   drag-to NAME TO [SECS]   press at NAME's centre, move to button TO's
//                            centre, release (waits for both to be listed)
//   tap-hint [SECS]          taps the button the game points the player at
//                            (a tutorial's arrow) once it is listed
//   tap-while NAME SECS      taps NAME again and again, a moment apart, until
//                            it is no longer listed (a dialog read through)
//   type TEXT                the rest of the line as typed text (UTF-8)
//   key KEY                  one key by its X keysym name: Escape, Return...
//   shot LABEL [SECS]        a screenshot that must draw ([A-Za-z0-9._-]); shots
//                            are retaken for up to SECS (3 by default) while
//                            the screen is still coming up
//   sleep SECS
//   exit SECS                until the game ends, with exit status 0
#pragma once

#include <string>
#include <vector>

namespace playthrough {

struct Step
{
    enum class Kind
    {
        WAIT_SCREEN,
        EXPECT_BUTTON,
        EXPECT_GONE,
        TAP,
        DRAG,
        DRAG_TO,
        TAP_HINT,
        TAP_WHILE,
        TYPE,
        KEY,
        SHOT,
        SLEEP,
        EXIT,
    };

    Kind kind = Kind::SLEEP;
    int line = 0;
    // The line as written, for the step log.
    std::string source;
    // The button, screen, key or label; for TYPE the text.
    std::string argument;
    // DRAG_TO: the button the drag ends on.
    std::string target;
    double seconds = 0.0;
    int dx = 0;
    int dy = 0;
};

// How long tap and drag wait for their button by default.
inline constexpr double kDefaultButtonWait = 5.0;
// How long a shot is retaken by default until it draws.
inline constexpr double kDefaultShotWait = 3.0;

// The steps of a script; false with "line N: why" in `error` at the first
// line it cannot read.
bool parseScript(const std::string& text, std::vector<Step>& steps, std::string& error);

} // namespace playthrough
