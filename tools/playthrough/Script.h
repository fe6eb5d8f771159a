// The play-through's step scripts: one step per line, blank lines and lines
// starting with '#' ignored.
//
//   wait-screen NAME SECS    until the listing's screen is NAME (which may
//                            have spaces); later shots expect that screen
//   expect-button NAME SECS  until a button NAME is listed
//   expect-gone NAME SECS    until no button NAME is listed
//   tap NAME [SECS]          press and release at the button's centre once
//                            it is listed and holds still
//   drag NAME DX DY [SECS]   press at the button's centre, move by DX, DY
//                            window pixels, release
//   drag-to NAME TO [SECS]   press at NAME's centre, move to button TO's
//                            centre, release (waits for both to be listed)
//   tap-hint [SECS]          taps the button the game points the player at
//                            (a tutorial's arrow) once it is listed
//   drag-hint [SECS]         drags the button the game points at onto the
//                            one it shows the drag to, once both are listed
//                            and the pair is not the one dragged last
//   read-tutorial [SECS]     reads the tutorial as a newcomer does, up to
//                            the next thing it asks for, and does that: on
//                            each settled page, when the game points at a
//                            listed button (a tap, or a drag onto another
//                            listed button), uses it and ends; otherwise
//                            taps the dialog (tutorial.next) to read on.
//                            Every tap and drag must be taken (the listing
//                            changes): a button the game points at that
//                            does nothing fails the step
//   tap-while NAME SECS      taps NAME again and again, each time once the
//                            screen has settled (nothing fading or typing)
//                            and after the game has listed the tap before
//                            as taken, until NAME is no longer listed (a
//                            dialog read through)
//   type TEXT                the rest of the line as typed text (UTF-8),
//                            once a text field has the keyboard
//   key KEY                  one key by its X keysym name: Escape, Return...
//   shot LABEL [SECS] [MODE] a screenshot ([A-Za-z0-9._-]) that must draw,
//                            taken once the screen has settled: the listing
//                            names the screen the script waited for last and
//                            nothing runs by itself (no transition, no
//                            animation), and the picture holds still. MODE
//                            "looping": an endless animation (a blinking
//                            prompt) keeps the picture changing, so it is
//                            not asked to hold still; "live": the screen
//                            never settles (a battle being fought), so the
//                            shot is taken as soon as it draws
//   exit SECS                until the game ends, with exit status 0
//
// Every SECS is a deadline for a hang, never a pause: a step ends as soon as
// what it waits for holds.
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
        DRAG_HINT,
        READ_TUTORIAL,
        TAP_WHILE,
        TYPE,
        KEY,
        SHOT,
        EXIT,
    };
    // How a shot waits for the screen (see above).
    enum class ShotMode
    {
        STILL,
        LOOPING,
        LIVE,
    };

    Kind kind = Kind::KEY;
    int line = 0;
    // The line as written, for the step log.
    std::string source;
    // The button, screen, key or label; for TYPE the text.
    std::string argument;
    // DRAG_TO: the button the drag ends on.
    std::string target;
    double seconds = 0.0;
    ShotMode shotMode = ShotMode::STILL;
    int dx = 0;
    int dy = 0;
};

// The default deadlines, far above what a quiet machine needs (a button is
// listed within a second or two, a screen settles within a few): on a busy
// machine the game may draw only a few frames a second.
// Tap, drag and tap-hint, for their button; type, for a text field.
inline constexpr double kDefaultButtonWait = 120.0;
// A shot, for the screen to settle and the picture to draw.
inline constexpr double kDefaultShotWait = 240.0;

// The steps of a script; false with "line N: why" in `error` at the first
// line it cannot read.
bool parseScript(const std::string& text, std::vector<Step>& steps, std::string& error);

} // namespace playthrough
