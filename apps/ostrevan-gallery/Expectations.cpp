#include "Expectations.h"

#include <fstream>
#include <sstream>

namespace {

constexpr const char* kHeader =
    "# The screen gallery's known failures: one line per state@size and check that fails today.\n"
    "# A failure not listed here fails the gallery test, and so does a listed one that passes:\n"
    "# strike its line when the screen is fixed. Rewrite it whole with\n"
    "#   ostrevan-gallery --long --expect FILE --update-expect\n";

std::string stateOf(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

} // namespace

bool Expectations::read(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key, check, extra;
        if (!(words >> key)) continue;
        if (!(words >> check) || (words >> extra) || key.find('@') == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": not \"state@size check\"";
            return false;
        }
        _lines.insert(key + " " + check);
    }
    return true;
}

std::set<std::string> failingLines(const std::vector<StateResult>& results)
{
    std::set<std::string> lines;
    for (const StateResult& result : results)
        for (const Finding& finding : result.findings) lines.insert(result.key() + " " + finding.check);
    return lines;
}

Expectations::Comparison Expectations::compare(const std::vector<StateResult>& results) const
{
    Comparison comparison;
    std::set<std::string> ran;
    for (const StateResult& result : results) {
        ran.insert(result.key());
        for (const Finding& finding : result.findings) {
            const std::string line = result.key() + " " + finding.check;
            if (!_lines.count(line)) comparison.added[line].push_back(finding);
        }
    }
    const std::set<std::string> failing = failingLines(results);
    for (const std::string& line : _lines)
        if (ran.count(stateOf(line)) && !failing.count(line)) comparison.fixed.push_back(line);
    return comparison;
}

std::string Expectations::rewritten(const std::vector<StateResult>& results) const
{
    std::set<std::string> ran;
    for (const StateResult& result : results) ran.insert(result.key());
    std::set<std::string> lines = failingLines(results);
    for (const std::string& line : _lines)
        if (!ran.count(stateOf(line))) lines.insert(line);
    std::string text = kHeader;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
