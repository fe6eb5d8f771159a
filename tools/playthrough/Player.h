// Plays a step script against the game's window: finds buttons in the
// game's listing file, acts through the X session, takes and checks shots,
// and keeps a step log.
//
// Every wait is for a state (a screen, a button, a settled picture) with a
// deadline for a hang: the step's own, the run's (when given), and an
// outside stop (requestStop, from a signal handler). Whichever ends a wait,
// the step log names the step and what it waited for.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tools/playthrough/Listing.h"
#include "tools/playthrough/Script.h"
#include "tools/playthrough/Shot.h"

namespace playthrough {

class GameProcess;
class XSession;

struct PlayerOptions
{
    std::string listingPath;
    // Shots, the step log and the game's log go here.
    std::string outputFolder;
    DrawThresholds thresholds;
    // The whole run's deadline in seconds from the player's start; none
    // when 0.
    double runSeconds = 0.0;
    // A picture holds still while no more than this share of its pixels
    // changes: room for small endless animations (a pulsing button, a
    // bobbing arrow), none for a screen coming up or fading.
    double stillShare = 0.03;
};

// Ends every wait at its next poll; safe to call from a signal handler.
void requestStop();
bool stopRequested();

class Player
{
public:
    // `game` may be null when the game was started by someone else.
    Player(XSession& session, GameProcess* game, PlayerOptions options);

    // Runs the steps in order; false at the first that fails, with the
    // reason in the step log.
    bool play(const std::vector<Step>& steps);

    // Appends a line to the step log (and standard output).
    void log(const std::string& line);
    const std::string& logPath() const { return _logPath; }
    // The file of the last shot taken; empty before the first.
    const std::string& lastShot() const { return _lastShot; }
    // Saves the X screen as "failure.png" beside the shots, for the log.
    void keepFailureShot();

private:
    using Clock = std::chrono::steady_clock;

    bool run(const Step& step, std::string& outcome);
    // The step's deadline, cut to the run's.
    Clock::time_point deadline(double seconds) const;
    // Polls until `done` holds; false at the deadline, an outside stop or
    // the game's end, with `outcome` naming `what` was waited for.
    template <class Done>
    bool waitUntil(Clock::time_point until, const std::string& what, Done done, std::string& outcome);
    // The same, reading the listing before each test of `done`.
    template <class Done>
    bool waitFor(Clock::time_point until, const std::string& what, Done done, std::string& outcome);
    bool readListing();
    // `settled`: waits as well for the screen to have settled (nothing
    // fading, sliding or typing), so that the tap acts on the page as shown.
    bool tap(const Step& step, std::string& outcome, bool settled = false);
    bool tapHint(const Step& step, std::string& outcome);
    bool dragHint(const Step& step, std::string& outcome);
    bool tapWhile(const Step& step, std::string& outcome);
    bool readTutorial(const Step& step, std::string& outcome);
    // Waits for the listing to change from the one read last: the game has
    // taken the tap or drag just made. `what` names it for the log.
    bool waitTaken(Clock::time_point until, const std::string& what, std::string& outcome);
    // The listing points at a button to tap, or at a drag not done last,
    // between buttons it lists.
    bool pointsAtTap() const;
    bool pointsAtDrag() const;
    // The hinted drag as "FROM TO".
    std::string hintedDrag() const;
    // `step` as another kind (on another button when given), ending at
    // `until`.
    static Step withDeadline(const Step& step, Step::Kind kind, Clock::time_point until,
                             const std::string& argument = "");
    bool type(const Step& step, std::string& outcome);
    bool shot(const Step& step, std::string& outcome);
    bool exit(const Step& step, std::string& outcome);

    XSession& _session;
    GameProcess* _game;
    PlayerOptions _options;
    std::string _logPath;
    std::ofstream _log;
    Clock::time_point _start;
    Listing _listing;
    std::string _listingError;
    // The screen of the last wait-screen step: the one shots expect.
    std::string _expectedScreen;
    Image _previousShot;
    std::string _lastShot;
    // The hinted drag done last: the game moves its hint on once it took it.
    std::string _lastDraggedHint;
    int _shots = 0;
};

} // namespace playthrough
