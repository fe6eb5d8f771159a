/*
 * Turns the text list of known failures into a sorted set, holds a run's findings against that
 * set, and writes the list out again. Reading comes first, since comparing and rewriting both
 * start from the set and notes it fills; over an empty set, each finding counts as new. Both work
 * by pairs of state and size: a pair that was run is judged by its results, and a listed failure
 * at another pair is left alone. What the rewrite puts out is laid out so that the reader can take
 * it in again.
 */
#include "Expectations.h"

#include <cstdlib>
#include <fstream>
#include <tuple>

namespace {

// Reading drops these lines, as no section is open yet, so a rewrite does not double them.
constexpr const char* kHeader =
    "# The screen gallery's known failures, a section per state: each line a check, the node it\n"
    "# names and the window sizes where it fails today. A failure not listed here fails the gallery\n"
    "# test, and so does a listed one that no longer happens: strike its size (or the line) when the\n"
    "# screen is fixed. The test says which. A state's section is rewritten from a run with\n"
    "#   ostrevan-gallery --states STATE --expect FILE --update-expect\n"
    "# (every size unless --sizes says otherwise); look at what it wrote before committing it.\n";

std::string trimmed(const std::string& text)
{
    // The '\r' goes too, so a file with CRLF line ends reads the same.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Where the comment starts: a '#' outside quotes, at the start or after a
// space; npos when the line has none.
std::size_t commentStart(const std::string& line)
{
    // In `label "Lot #3"` the '#' is part of the node's name, and in `a#b` it follows no space, so
    // neither starts a comment.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
    }
    return std::string::npos;
}

// "check  subject  @size @size" into its parts; false when it is not that.
bool splitLine(const std::string& line, std::string& check, std::string& subject, std::vector<std::string>& sizes)
{
    std::string rest = line;
    // Sizes come off the end, last first, and go in at the front to keep their order: from "cut
    // node A  @960x640 @1136x640" it takes 1136x640, then 960x640, and leaves "cut  node A".
    for (std::size_t at; (at = rest.rfind(" @")) != std::string::npos;) {
        const std::string size = trimmed(rest.substr(at + 2));
        if (size.empty() || size.find(' ') != std::string::npos) return false;
        sizes.insert(sizes.begin(), size);
        rest = trimmed(rest.substr(0, at));
    }
    // The first space ends the check; the node may hold spaces of its own.
    const std::size_t space = rest.find(' ');
    if (space == std::string::npos || sizes.empty()) return false;
    check = rest.substr(0, space);
    subject = trimmed(rest.substr(space));
    return !subject.empty();
}

// Window sizes from the smallest: "960x640" before "1136x640".
struct BySize
{
    static long area(const std::string& size)
    {
        const std::size_t x = size.find('x');
        // atol stops at the 'x': "960x640" gives 960 * 640 = 614400. Text without an 'x' gives 0
        // and sorts first.
        return x == std::string::npos ? 0 : std::atol(size.c_str()) * std::atol(size.c_str() + x + 1);
    }
    bool operator()(const std::string& a, const std::string& b) const
    {
        // The text breaks ties: "800x600" and "600x800" have the same area, and a set ordered by
        // area alone would drop one.
        return std::make_pair(area(a), a) < std::make_pair(area(b), b);
    }
};

// Findings of one state at one size, once per check and node.
std::map<std::pair<std::string, std::string>, std::vector<Finding>> byNode(const StateResult& result)
{
    std::map<std::pair<std::string, std::string>, std::vector<Finding>> nodes;
    for (const Finding& finding : result.findings) nodes[{finding.check, finding.subject}].push_back(finding);
    return nodes;
}

} // namespace

bool Expectations::Failure::operator<(const Failure& other) const
{
    // Sizes compare as text here, so "1136x640" comes before "960x640"; BySize orders them in the
    // rewritten file.
    return std::tie(state, check, subject, size) < std::tie(other.state, other.check, other.subject, other.size);
}

std::string Expectations::Failure::text() const
{
    return "[" + state + "] " + check + "  " + subject + "  @" + size;
}

// Adds to what is already held, and after a bad line keeps what the lines before it gave.
bool Expectations::read(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string state;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::size_t hash = commentStart(line);
        // Taken before `line` is cut; the '#' stays in the note, so it can be written back as it
        // is.
        const std::string comment = hash == std::string::npos ? "" : trimmed(line.substr(hash));
        line = trimmed(line.substr(0, hash));
        // A comment line between two failures lands here too, and a rewrite moves it up under the
        // section's header.
        if (line.empty()) {
            // A section's own comment lines (why its screen fails) stay
            // with it when the file is rewritten; the header's are written anew.
            if (!state.empty() && !comment.empty()) _sectionNotes[state].push_back(comment);
            continue;
        }
        const auto bad = [&](const char* what) {
            error = path + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) return bad("not a section \"[state]\"");
            state = line.substr(1, line.size() - 2);
            continue;
        }
        if (state.empty()) return bad("a failure before the first \"[state]\"");
        std::string check, subject;
        std::vector<std::string> sizes;
        if (!splitLine(line, check, subject, sizes)) return bad("not \"check node @WxH...\"");
        for (const std::string& size : sizes) _failures.insert({state, check, subject, size});
        // One note per check and node, whatever the sizes; a later line for the same node replaces
        // it.
        if (!comment.empty()) _lineNotes[{state, check, subject}] = comment;
    }
    return true;
}

Expectations::Comparison Expectations::compare(const std::vector<StateResult>& results) const
{
    Comparison comparison;
    std::set<std::pair<std::string, std::string>> ran;
    std::set<Failure> found;
    for (const StateResult& result : results) {
        // Entered even when nothing was found, or a listed failure that is gone would not show as
        // fixed.
        ran.insert({result.state, result.size});
        for (const auto& [node, findings] : byNode(result)) {
            const Failure failure{result.state, node.first, node.second, result.size};
            found.insert(failure);
            if (!_failures.count(failure)) comparison.added[failure] = findings;
        }
    }
    for (const Failure& failure : _failures)
        if (ran.count({failure.state, failure.size}) && !found.count(failure)) comparison.fixed.push_back(failure);
    return comparison;
}

std::string Expectations::rewritten(const std::vector<StateResult>& results) const
{
    std::set<std::pair<std::string, std::string>> ran;
    for (const StateResult& result : results) ran.insert({result.state, result.size});
    // state -> (check, subject) -> sizes
    std::map<std::string, std::map<std::pair<std::string, std::string>, std::set<std::string, BySize>>> sections;
    // With a node listed at 960x640 and 1136x640 and a run at 960x640 that finds nothing, only
    // 1136x640 is carried over.
    for (const Failure& failure : _failures)
        if (!ran.count({failure.state, failure.size}))
            sections[failure.state][{failure.check, failure.subject}].insert(failure.size);
    for (const StateResult& result : results)
        for (const auto& [node, findings] : byNode(result)) sections[result.state][node].insert(result.size);

    std::string text = kHeader;
    // A state with no failures left has no entry here, so its header and notes go as well.
    for (const auto& [state, lines] : sections) {
        text += "\n[" + state + "]\n";
        if (const auto notes = _sectionNotes.find(state); notes != _sectionNotes.end())
            for (const std::string& note : notes->second) text += note + "\n";
        for (const auto& [node, sizes] : lines) {
            text += node.first + "  " + node.second + " ";
            for (const std::string& size : sizes) text += " @" + size;
            // The spaces before the note let commentStart find its '#' on the next read.
            if (const auto note = _lineNotes.find({state, node.first, node.second}); note != _lineNotes.end())
                text += "  " + note->second;
            text += "\n";
        }
    }
    return text;
}
