// The art a drawn screen did not find. The game logs each picture it
// misses once and draws a stand-in in its place, so a run over missing art
// measures nothing: a benchmark listens to the log while it draws and says so.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ember/base/Console.h"

class MissingArt
{
public:
    MissingArt()
    {
        _console.setSendDebugStrings(true);
        ember::Console::setLogConsole(&_console);
    }
    ~MissingArt() { ember::Console::setLogConsole(nullptr); }

    MissingArt(const MissingArt&) = delete;
    MissingArt& operator=(const MissingArt&) = delete;

    // The log lines naming art missing since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> missing;
        for (std::string& line : _console.takePendingStrings()) {
            if (line.find("; a stand-in is shown") != std::string::npos) missing.push_back(std::move(line));
        }
        return missing;
    }

private:
    ember::Console _console;
};
