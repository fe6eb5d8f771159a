// Plays a step script against the game's window: finds buttons in the
// game's listing file, acts through the X session, takes and checks shots,
// and keeps a step log.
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
};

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
    bool run(const Step& step, std::string& outcome);
    // Polls the listing until `done` holds or the time is up; false then,
    // or when the game ended.
    template <class Done>
    bool waitFor(double seconds, Done done, std::string& outcome);
    bool tap(const Step& step, std::string& outcome);
    bool tapHint(const Step& step, std::string& outcome);
    bool tapWhile(const Step& step, std::string& outcome);
    bool shot(const Step& step, std::string& outcome);

    XSession& _session;
    GameProcess* _game;
    PlayerOptions _options;
    std::string _logPath;
    std::ofstream _log;
    std::chrono::steady_clock::time_point _start;
    Listing _listing;
    std::string _listingError;
    Image _previousShot;
    std::string _lastShot;
    int _shots = 0;
};

} // namespace playthrough
