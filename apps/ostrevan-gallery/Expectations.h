// The gallery's known failures: one line per state, window size and check
// that fails today ("gate.itemshop@960x640 contrast"), with '#' comments.
// A run is held against the lines of the states and sizes it ran: a
// failure the file does not list is new, and a listed one that passes is
// fixed and is to be struck from the file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScreenChecks.h"

// What one state gave at one window size.
struct StateResult
{
    std::string state;
    std::string size;
    // False when the steps to it failed (then `findings` holds that).
    bool reached = true;
    std::vector<Finding> findings;

    // "state@size".
    std::string key() const { return state + "@" + size; }
};

// Findings that cannot be had because the state was not reached.
inline constexpr const char* kUnreachable = "unreachable";

class Expectations
{
public:
    // False (with the reason) when the file cannot be read; a line that is
    // not "state@size check" is an error too.
    bool read(const std::string& path, std::string& error);

    struct Comparison
    {
        // "state@size check", each with the findings that make it.
        std::map<std::string, std::vector<Finding>> added;
        std::vector<std::string> fixed;
        bool matches() const { return added.empty() && fixed.empty(); }
    };
    Comparison compare(const std::vector<StateResult>& results) const;

    // The file again with the lines of the states the results hold
    // replaced by what they found; the other lines stay.
    std::string rewritten(const std::vector<StateResult>& results) const;

private:
    std::set<std::string> _lines;
};

// "state@size check" of every failing check, once each, sorted.
std::set<std::string> failingLines(const std::vector<StateResult>& results);
