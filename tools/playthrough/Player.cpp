#include "tools/playthrough/Player.h"

#include <cstdio>
#include <iostream>
#include <thread>
#include <utility>

#include "tools/playthrough/GameProcess.h"
#include "tools/playthrough/XSession.h"

namespace playthrough {

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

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
    case Step::Kind::DRAG: return tap(step, outcome);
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
    if (!waitFor(step.seconds, [&] { return _listing.find(step.argument) != nullptr; }, outcome)) return false;
    const Button button = *_listing.find(step.argument);
    if (step.kind == Step::Kind::DRAG) _session.drag(button.centreX(), button.centreY(), step.dx, step.dy);
    else _session.tap(button.centreX(), button.centreY());
    outcome = "at " + std::to_string(button.centreX()) + "," + std::to_string(button.centreY());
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
