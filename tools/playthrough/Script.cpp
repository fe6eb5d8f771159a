/*
 * Turns the text of a step script into Step records, refusing the whole script at the first line
 * it cannot read. parseScript splits off one line at a time, cleans it and hands it to parseStep,
 * which looks up the verb's shape, checks the number of words and converts them by kind. The
 * "type" verb skips that table, since its text must survive as written. Reasons travel back
 * through `why`, and parseScript puts the line number in front of them.
 */
#include "tools/playthrough/Script.h"

#include <charconv>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace playthrough {

namespace {

// The longest wait a step may ask for: a script's bound, not a hang.
constexpr double kMaxSeconds = 600.0;

// A mandatory deadline counts among the required words: expect-button needs 2, a name and its
// seconds, while tap needs 1 and may take one more.
struct Shape
{
    Step::Kind kind;
    // Words after the verb: required, then optional (only a wait).
    int required;
    bool optionalSeconds;
};

// Built on the first call and shared afterwards; parseStep compares an iterator from one call with
// end() from another, so both must return the same map.
const std::map<std::string, Shape>& shapes()
{
    static const std::map<std::string, Shape> table = {
        {"wait-screen", {Step::Kind::WAIT_SCREEN, 2, false}},
        {"expect-button", {Step::Kind::EXPECT_BUTTON, 2, false}},
        {"expect-gone", {Step::Kind::EXPECT_GONE, 2, false}},
        {"tap", {Step::Kind::TAP, 1, true}},
        {"drag", {Step::Kind::DRAG, 3, true}},
        {"drag-to", {Step::Kind::DRAG_TO, 2, true}},
        {"tap-hint", {Step::Kind::TAP_HINT, 0, true}},
        {"drag-hint", {Step::Kind::DRAG_HINT, 0, true}},
        {"read-tutorial", {Step::Kind::READ_TUTORIAL, 0, true}},
        {"tap-while", {Step::Kind::TAP_WHILE, 2, false}},
        {"key", {Step::Kind::KEY, 1, false}},
        {"shot", {Step::Kind::SHOT, 1, true}},
        {"exit", {Step::Kind::EXIT, 1, false}},
    };
    return table;
}

// The whole word must be a number, so "5s" is refused. from_chars also reads "inf" and "nan",
// which the finite check turns away. `seconds` may be overwritten even when the result is false.
bool parseSeconds(const std::string& word, double& seconds)
{
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, seconds);
    return error == std::errc() && stop == end && std::isfinite(seconds) && seconds >= 0.0 && seconds <= kMaxSeconds;
}

// Takes a minus sign but no plus: "-40" reads, "+40" does not.
bool parsePixels(const std::string& word, int& pixels)
{
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, pixels);
    return error == std::errc() && stop == end && std::abs(pixels) <= 100000;
}

// One line that is not blank or a comment; false with the reason.
bool parseStep(const std::string& line, Step& step, std::string& why)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    // Works on the raw line, because reading word by word would lose runs of spaces. One separator
    // is dropped and the rest kept: "type" followed by two spaces and "a" types a space and then
    // "a".
    if (verb == "type") {
        const size_t start = line.find("type") + 4;
        if (start >= line.size() || (line[start] != ' ' && line[start] != '\t') || start + 1 >= line.size()) {
            why = "type needs text";
            return false;
        }
        step.kind = Step::Kind::TYPE;
        step.argument = line.substr(start + 1);
        step.seconds = kDefaultButtonWait;
        return true;
    }
    const auto shape = shapes().find(verb);
    if (shape == shapes().end()) {
        why = "unknown step \"" + verb + "\"";
        return false;
    }
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    // A shot's mode, when given, is its last word.
    if (verb == "shot" && words.size() >= 2) {
        // With one word there is no mode to look for, so "shot live" takes a shot labelled "live".
        // The comparison with STILL relies on the caller passing a fresh Step.
        if (words.back() == "looping") step.shotMode = Step::ShotMode::LOOPING;
        else if (words.back() == "live") step.shotMode = Step::ShotMode::LIVE;
        if (step.shotMode != Step::ShotMode::STILL) words.pop_back();
    }
    // Screen names may have spaces ("Title Scene"): all but the last word.
    if (verb == "wait-screen" && words.size() > 2) {
        // "wait-screen Title Scene 20" becomes the two words "Title Scene" and "20"; several
        // spaces inside a name shrink to one.
        std::string name = words.front();
        for (std::size_t i = 1; i + 1 < words.size(); ++i) name += " " + words[i];
        words = {name, words.back()};
    }
    const int count = static_cast<int>(words.size());
    // Everything below indexes `words` on the strength of this check.
    if (count < shape->second.required || count > shape->second.required + (shape->second.optionalSeconds ? 1 : 0)) {
        why = verb + ": wrong number of words";
        return false;
    }
    step.kind = shape->second.kind;
    switch (step.kind) {
    case Step::Kind::EXIT:
        // The single word of exit is its deadline, so it returns before that word could be stored
        // as the argument.
        if (!parseSeconds(words[0], step.seconds)) why = "bad seconds \"" + words[0] + "\"";
        return why.empty();
    case Step::Kind::SHOT:
        if (!std::regex_match(words[0], std::regex("[A-Za-z0-9._-]+"))) why = "bad label \"" + words[0] + "\"";
        break;
    case Step::Kind::DRAG:
        if (!parsePixels(words[1], step.dx) || !parsePixels(words[2], step.dy)) why = "bad distance";
        break;
    case Step::Kind::DRAG_TO: step.target = words[1]; break;
    default: break;
    }
    const bool hinted = step.kind == Step::Kind::TAP_HINT || step.kind == Step::Kind::DRAG_HINT ||
                        step.kind == Step::Kind::READ_TUTORIAL;
    if (!hinted) step.argument = words[0];
    const bool waits = step.kind == Step::Kind::WAIT_SCREEN || step.kind == Step::Kind::EXPECT_BUTTON ||
                       step.kind == Step::Kind::EXPECT_GONE || step.kind == Step::Kind::TAP_WHILE;
    // Either the seconds are mandatory and stand last, or one word beyond the required ones was
    // given, which can then only be the optional seconds: "tap ok 5" has 2 words against 1. A key
    // step reaches none of the branches and keeps 0 seconds.
    if (waits || count > shape->second.required) {
        const std::string& last = words.back();
        if (!parseSeconds(last, step.seconds)) why = "bad seconds \"" + last + "\"";
    } else if (step.kind == Step::Kind::TAP || step.kind == Step::Kind::DRAG || step.kind == Step::Kind::DRAG_TO ||
               hinted) {
        step.seconds = kDefaultButtonWait;
    } else if (step.kind == Step::Kind::SHOT) {
        step.seconds = kDefaultShotWait;
    }
    return why.empty();
}

} // namespace

// All or nothing: on failure `steps` is left empty, while a script of blank lines and comments
// succeeds with no steps. Skipped lines are counted too, so the reported number matches the one in
// an editor.
bool parseScript(const std::string& text, std::vector<Step>& steps, std::string& error)
{
    steps.clear();
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // getline leaves the carriage return of a CRLF line in place, where it would end up in
        // typed text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        Step step;
        step.line = number;
        step.source = line;
        std::string why;
        if (!parseStep(line, step, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            steps.clear();
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

} // namespace playthrough
