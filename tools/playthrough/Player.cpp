#include "tools/playthrough/Player.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <thread>
#include <utility>

#include "tools/playthrough/GameProcess.h"
#include "tools/playthrough/XSession.h"

namespace playthrough {

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};
// A button must stay where it is this long before a tap or a drag aims at
// it: one sliding in would move away from under the pointer.
constexpr std::chrono::milliseconds kStillFor{250};
// Between the taps of tap-while: long enough for the game to take the tap
// and list its screen anew, so that no tap lands after the button went.
constexpr std::chrono::milliseconds kRepeatInterval{350};

std::string describeSeconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", value);
    return text;
}

} // namespace

Player::Player(XSession& session, GameProcess* game, PlayerOptions options)
    : _session(session)
    , _game(game)
    , _options(std::move(options))
    , _logPath(_options.outputFolder + "/steps.log")
    , _log(_logPath, std::ios::trunc)
    , _start(std::chrono::steady_clock::now())
{
}

void Player::log(const std::string& line)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%7.2fs] ",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count());
    _log << stamp << line << std::endl;
    std::cout << stamp << line << std::endl;
}

bool Player::play(const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        std::string outcome;
        if (!run(step, outcome)) {
            log("FAILED line " + std::to_string(step.line) + ": " + step.source + ": " + outcome);
            log("last listing: " + (_listingError.empty() ? _listing.describe() : _listingError));
            return false;
        }
        log("line " + std::to_string(step.line) + ": " + step.source + (outcome.empty() ? "" : ": " + outcome));
    }
    return true;
}

template <class Done>
bool Player::waitFor(double seconds, Done done, std::string& outcome)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        _listingError.clear();
        if (!readListing(_options.listingPath, _listing, _listingError)) _listing = Listing{};
        if (_listingError.empty() && done()) return true;
        if (_game && !_game->running()) {
            outcome = "the game ended (" + _game->exitDescription() + ")";
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            outcome = "not within " + describeSeconds(seconds);
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool Player::run(const Step& step, std::string& outcome)
{
    switch (step.kind) {
    case Step::Kind::WAIT_SCREEN:
        return waitFor(step.seconds, [&] { return _listing.screen == step.argument; }, outcome);
    case Step::Kind::EXPECT_BUTTON:
        return waitFor(step.seconds, [&] { return _listing.find(step.argument) != nullptr; }, outcome);
    case Step::Kind::EXPECT_GONE:
        return waitFor(step.seconds, [&] { return _listing.find(step.argument) == nullptr; }, outcome);
    case Step::Kind::TAP:
    case Step::Kind::DRAG:
    case Step::Kind::DRAG_TO: return tap(step, outcome);
    case Step::Kind::TAP_HINT: return tapHint(step, outcome);
    case Step::Kind::TAP_WHILE: return tapWhile(step, outcome);
    case Step::Kind::TYPE: return _session.type(step.argument, outcome);
    case Step::Kind::KEY: return _session.key(step.argument, outcome);
    case Step::Kind::SHOT: return shot(step, outcome);
    case Step::Kind::SLEEP:
        std::this_thread::sleep_for(std::chrono::duration<double>(step.seconds));
        return true;
    case Step::Kind::EXIT:
        if (!_game) {
            outcome = "the driver did not start the game";
            return false;
        }
        if (!_game->waitForExit(step.seconds)) {
            outcome = "the game still runs after " + describeSeconds(step.seconds);
            return false;
        }
        outcome = _game->exitDescription();
        return _game->exitedCleanly();
    }
    return false;
}

bool Player::tap(const Step& step, std::string& outcome)
{
    const bool toButton = step.kind == Step::Kind::DRAG_TO;
    // The buttons as last seen, and since when they have not moved.
    Button from, to;
    auto stillSince = std::chrono::steady_clock::now();
    auto still = [&] {
        const Button* source = _listing.find(step.argument);
        const Button* target = toButton ? _listing.find(step.target) : source;
        if (!source || !target) return false;
        const auto now = std::chrono::steady_clock::now();
        if (!source->sameRect(from) || !target->sameRect(to) || from.name.empty()) {
            from = *source;
            to = *target;
            stillSince = now;
        }
        return now - stillSince >= kStillFor;
    };
    if (!waitFor(step.seconds, still, outcome)) {
        if (!from.name.empty() && outcome.rfind("not within", 0) == 0) outcome += " (listed, but still moving)";
        return false;
    }
    outcome = "at " + std::to_string(from.centreX()) + "," + std::to_string(from.centreY());
    if (toButton) {
        _session.drag(from.centreX(), from.centreY(), to.centreX() - from.centreX(), to.centreY() - from.centreY());
        outcome += " to " + std::to_string(to.centreX()) + "," + std::to_string(to.centreY());
    } else if (step.kind == Step::Kind::DRAG) {
        _session.drag(from.centreX(), from.centreY(), step.dx, step.dy);
    } else {
        _session.tap(from.centreX(), from.centreY());
    }
    return true;
}

bool Player::tapHint(const Step& step, std::string& outcome)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(step.seconds);
    if (!waitFor(step.seconds, [&] { return !_listing.hint.empty() && _listing.find(_listing.hint); }, outcome)) {
        if (outcome.rfind("not within", 0) == 0)
            outcome += _listing.hint.empty() ? " (no hint)" : " (the hint " + _listing.hint + " is not listed)";
        return false;
    }
    // Then as a tap on that button, in the time left.
    Step tapStep = step;
    tapStep.kind = Step::Kind::TAP;
    tapStep.argument = _listing.hint;
    tapStep.seconds = std::max(1.0, std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count());
    if (!tap(tapStep, outcome)) return false;
    outcome = tapStep.argument + " " + outcome;
    return true;
}

bool Player::tapWhile(const Step& step, std::string& outcome)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(step.seconds);
    int taps = 0;
    for (;;) {
        // The listing the last tap left once it was taken: a new one each
        // round, never the one read before the tap.
        const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (!waitFor(std::max(left, 0.0), [] { return true; }, outcome)) return false;
        const Button* button = _listing.find(step.argument);
        if (!button) break;
        if (std::chrono::steady_clock::now() >= until) {
            outcome = "still listed after " + std::to_string(taps) + " taps in " + describeSeconds(step.seconds);
            return false;
        }
        _session.tap(button->centreX(), button->centreY());
        ++taps;
        std::this_thread::sleep_for(kRepeatInterval);
    }
    outcome = std::to_string(taps) + (taps == 1 ? " tap" : " taps");
    return true;
}

bool Player::shot(const Step& step, std::string& outcome)
{
    // A screen may take a few frames to show after its listing: shots are
    // retaken until one draws or the step's time is up.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(step.seconds);
    Image screen, window;
    DrawReport report;
    for (;;) {
        int x = 0, y = 0, width = 0, height = 0;
        if (!_session.windowArea(x, y, width, height)) {
            outcome = "the game's window is gone";
            return false;
        }
        screen = _session.screenshot();
        // What the game drew: its window's part of the screen.
        window = screen.crop(x, y, width, height);
        report = checkDraws(window, _previousShot.empty() ? nullptr : &_previousShot, _options.thresholds);
        if (report.draws || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", ++_shots);
    const std::string path = _options.outputFolder + "/" + number + step.argument + ".png";
    if (!writePng(screen, path, outcome)) return false;
    _lastShot = path;
    _previousShot = std::move(window);
    outcome = path + ": " + report.describe();
    return report.draws;
}

void Player::keepFailureShot()
{
    const std::string path = _options.outputFolder + "/failure.png";
    std::string error;
    if (writePng(_session.screenshot(), path, error)) _lastShot = path;
}

} // namespace playthrough
