// The gallery's known failures, in a file with a section per state:
//
//   [gate.itemshop]
//   label-cut  label "Potion" in Gate Scene  @960x640 @1136x640
//
// each line a check, the node it names, and the window sizes where it fails
// today; '#' starts a comment: the reason, after a line or under a section's
// header, which a rewrite keeps. A run is held against the sizes it ran: a
// failure the file does not list is new, and a listed one that no longer
// happens is fixed, and its size is to be struck from the line (the line
// with its last size). Several people fixing different screens edit
// different sections.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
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
    // False (with the file's line) when the file cannot be read or a line
    // is neither a section, nor "check node @size...".
    bool read(const std::string& path, std::string& error);

    // One failure of a state at one size: "[state] check node @size".
    struct Failure
    {
        std::string state;
        std::string check;
        std::string subject;
        std::string size;
        bool operator<(const Failure& other) const;
        std::string text() const;
    };
    struct Comparison
    {
        // Each with the findings that make it.
        std::map<Failure, std::vector<Finding>> added;
        std::vector<Failure> fixed;
        bool matches() const { return added.empty() && fixed.empty(); }
    };
    Comparison compare(const std::vector<StateResult>& results) const;

    // The file again with what the results found at the states and sizes
    // they ran; the rest stays.
    std::string rewritten(const std::vector<StateResult>& results) const;

private:
    std::set<Failure> _failures;
    // The comments under a section's header, and after a line (by state,
    // check and node).
    std::map<std::string, std::vector<std::string>> _sectionNotes;
    std::map<std::tuple<std::string, std::string, std::string>, std::string> _lineNotes;
};
