// A scripted player for the game under X: starts the game (or finds its
// window), plays a step script through real X input, and checks every
// screenshot draws. See Script.h for the steps.
//
//   playthrough --script FILE --listing FILE --out DIR [options] -- GAME [ARGS...]
//   playthrough --script FILE --listing FILE --out DIR --window-title TITLE [options]
//
// --deadline SECS bounds the whole run: a step still waiting then fails,
// naming what it waited for; so does SIGTERM or SIGINT (a test runner's
// time limit).
//
// Exit status 0 when every step passed, 1 when one failed (the step log and
// the last screenshot are in DIR), 2 for a bad command line or script.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/playthrough/GameProcess.h"
#include "tools/playthrough/Player.h"
#include "tools/playthrough/Script.h"
#include "tools/playthrough/XSession.h"

namespace {

using namespace playthrough;

// Once parseOptions() has succeeded, exactly one of `game` and `windowTitle` is filled. main()
// takes an empty `game` to mean that the window belongs to a program it did not start, and then
// neither watches nor stops a process.
struct Options
{
    std::string script;
    std::string windowTitle;
    // Limits only the wait for the window; --deadline goes to the player separately as
    // `runSeconds`.
    double startSeconds = 60.0;
    std::vector<std::string> forbidden;
    std::vector<std::string> game;
    PlayerOptions player;
};

void usage()
{
    std::cerr << "usage: playthrough --script FILE --listing FILE --out DIR [--start-timeout SECS] [--deadline SECS]\n"
                 "         [--forbid REGEX]... [--min-colours N] [--min-off-dominant SHARE] [--min-changed SHARE]\n"
                 "         [--still-change SHARE]\n"
                 "         (-- GAME [ARGS...] | --window-title TITLE)\n";
}

// Succeeds only when strtod() consumes the whole text: "0.25" gives 0.25, while "", "5s" and "-1"
// fail. errno is cleared first because strtod() sets it on a range error but does not reset it on
// success. NaN fails too, since its comparison with 0 is false.
bool number(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && value >= 0.0;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            // Everything after "--" belongs to the game, even words that look like options of this
            // program.
            options.game.assign(argv + i + 1, argv + argc);
            break;
        }
        // Each option other than "--" takes the next argument as its value, whatever it looks
        // like, so a name in last place is an error.
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        double amount = 0.0;
        // The order of this chain matters: options with a text value must stand above the number()
        // test, and those below it can rely on `amount` being parsed and not negative.
        if (option == "--script") options.script = value;
        else if (option == "--listing") options.player.listingPath = value;
        else if (option == "--out") options.player.outputFolder = value;
        else if (option == "--window-title") options.windowTitle = value;
        else if (option == "--forbid") options.forbidden.push_back(value);
        else if (!number(value, amount)) return false;
        else if (option == "--start-timeout") options.startSeconds = amount;
        else if (option == "--deadline") options.player.runSeconds = amount;
        else if (option == "--still-change") options.player.stillShare = amount;
        else if (option == "--min-colours") options.player.thresholds.minColours = static_cast<size_t>(amount);
        else if (option == "--min-off-dominant") options.player.thresholds.minOffDominant = amount;
        else if (option == "--min-changed") options.player.thresholds.minChanged = amount;
        else return false;
    }
    // The `!=` works as an exclusive or: a game command and a window title together are refused,
    // and so is neither.
    return !options.script.empty() && !options.player.listingPath.empty() && !options.player.outputFolder.empty() &&
           (options.game.empty() != options.windowTitle.empty());
}

// Lines of the game's log that match a forbidden pattern.
std::vector<std::string> forbiddenLines(const std::string& logPath, const std::vector<std::string>& patterns)
{
    // Compiled once for the whole log. A bad pattern would throw here, but main() has already
    // tried each one.
    std::vector<std::regex> expressions;
    for (const std::string& pattern : patterns) expressions.emplace_back(pattern);
    std::vector<std::string> found;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);)
        for (const std::regex& expression : expressions)
            if (std::regex_search(line, expression)) {
                // One match is enough, so a line that fits several patterns is listed once.
                found.push_back(line);
                break;
            }
    return found;
}

void stopOnSignal(int)
{
    requestStop();
}

// Shared ending for failures once the player exists; the result is main()'s exit status. An empty
// `why` adds no line to the step log. The failure shot is taken care of before lastShot() is read
// for the message.
int fail(Player& player, const std::string& why)
{
    if (!why.empty()) player.log("FAILED: " + why);
    player.keepFailureShot();
    std::cerr << "playthrough failed; step log: " << player.logPath() << ", last screenshot: "
              << (player.lastShot().empty() ? "none" : player.lastShot()) << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        usage();
        return 2;
    }
    std::ifstream scriptFile(options.script);
    std::stringstream scriptText;
    scriptText << scriptFile.rdbuf();
    std::vector<Step> steps;
    std::string error;
    // The stream is tested after reading, but a failed open still shows in it. An empty file
    // passes that test and reaches parseScript() as empty text.
    if (!scriptFile || !parseScript(scriptText.str(), steps, error)) {
        std::cerr << "playthrough: " << options.script << ": " << (scriptFile ? error : "cannot read") << "\n";
        return 2;
    }
    try {
        // Trying the patterns before anything starts makes a bad one a command line error (status
        // 2) instead of an exception after the whole play-through.
        for (const std::string& pattern : options.forbidden) std::regex check(pattern);
    } catch (const std::regex_error&) {
        std::cerr << "playthrough: a --forbid pattern is not a regular expression\n";
        return 2;
    }

    // A listing left by an earlier run must not answer for this one.
    std::error_code ignored;
    // The folder comes first because the game's log goes into it. With the error_code overloads, a
    // file system error does not throw.
    std::filesystem::create_directories(options.player.outputFolder, ignored);
    std::filesystem::remove(options.player.listingPath, ignored);
    const std::string gameLog = options.player.outputFolder + "/game.log";

    struct sigaction stop = {};
    stop.sa_handler = stopOnSignal;
    sigemptyset(&stop.sa_mask);
    // Installed before the game starts, so a signal during the window wait ends through fail()
    // instead of killing this process at once.
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    XSession session;
    GameProcess game;
    // Declared last and so destroyed first, while the session and game it was given still exist.
    // It also comes before session.open() so that fail() can log an X error through it.
    Player player(session, options.game.empty() ? nullptr : &game, options.player);
    if (!session.open(error)) return fail(player, error);
    if (!options.game.empty() && !game.start(options.game, gameLog, error)) return fail(player, error);
    player.log(options.game.empty() ? "looking for the window \"" + options.windowTitle + "\""
                                    : "started " + options.game[0] + " (pid " + std::to_string(game.pid()) +
                                          "), its output in " + gameLog);

    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.startSeconds);
    // The search comes before the time check, so even a start time of 0 gets one look. A game that
    // has ended is reported ahead of a timeout, as the more exact reason.
    while (!session.findWindow(game.pid(), options.windowTitle)) {
        if (!options.game.empty() && !game.running())
            return fail(player, "the game ended before showing a window (" + game.exitDescription() + ")");
        if (std::chrono::steady_clock::now() >= until) return fail(player, "no game window within the start time");
        if (stopRequested()) return fail(player, "stopped from outside while waiting for the game's window");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The area is used only for the log line; the zeros give it defined values if the window has
    // already gone.
    int x = 0, y = 0, width = 0, height = 0;
    session.windowArea(x, y, width, height);
    player.log("window at " + std::to_string(x) + "," + std::to_string(y) + ", " + std::to_string(width) + "x" +
               std::to_string(height));

    if (!player.play(steps)) return fail(player, "");
    // A game still running is not a failure. It is stopped before its log is searched below.
    if (!options.game.empty() && game.running()) {
        player.log("the script left the game running; ending it");
        game.stop();
    }
    const std::vector<std::string> bad = forbiddenLines(gameLog, options.forbidden);
    // All matching lines go to the step log before the run fails, so one run shows every one of
    // them.
    for (const std::string& line : bad) player.log("forbidden line in the game's log: " + line);
    if (!bad.empty()) return fail(player, "the game's log has forbidden lines");
    player.log("all " + std::to_string(steps.size()) + " steps passed; screenshots in " +
               options.player.outputFolder);
    return 0;
}
