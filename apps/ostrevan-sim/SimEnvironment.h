// What a headless run of the game needs around it: the data tables from a
// resource folder, and settings and save files in a folder of the run's own
// (a fresh temporary one unless told otherwise), never the player's, and an
// offscreen GL context for the textures units load (nothing is drawn). The
// game's log lines go to a file there, so the tool's own output stays
// readable. One per process.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace ember {
class HeadlessGLContext;
}

class SimEnvironment
{
public:
    // resourceDir: the folder holding "data/" (empty: the one beside the
    // executable). workDir: where settings, saves and the log go (empty: a
    // new temporary folder, removed again at the end). logToFile: send the
    // game's log lines (standard output) to "game.log" in workDir.
    SimEnvironment(const std::string& resourceDir, const std::string& workDir, bool logToFile);
    ~SimEnvironment();

    SimEnvironment(const SimEnvironment&) = delete;
    SimEnvironment& operator=(const SimEnvironment&) = delete;

    // The tables loaded; otherwise `error()` says why.
    bool ready() const { return _ready; }
    const std::string& error() const { return _error; }
    const std::string& workDir() const { return _workDir; }
    // Where the tool prints its report (the original standard output).
    std::FILE* report() const { return _report; }

    // The save slot as a new game (each battle sets up the game's own
    // per-battle state).
    void newGame();

private:
    bool _ready = false;
    bool _ownsWorkDir = false;
    std::string _error;
    std::string _workDir;
    std::FILE* _report = stdout;
    int _savedStdout = -1;
    // Units load their sheets as textures, which needs a current context;
    // without one they fight with stand-in sprites.
    std::unique_ptr<ember::HeadlessGLContext> _gl;
};
