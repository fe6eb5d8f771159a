/*
 * Plays a list of steps against a running game and stops at the first that fails. run() picks the
 * handler for each step; waits poll the game's listing through waitFor() until a condition holds,
 * and input and pictures go through the X session. The polls share `_listing`, which each one
 * overwrites, so whatever must outlast a poll is copied first. Steps made of several parts hand on
 * the time left through withDeadline(), so the parts together keep to one deadline. The expected
 * screen, the last dragged hint and the previous shot carry over from step to step.
 */
#include "tools/playthrough/Player.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>
#include <utility>

#include "tools/playthrough/GameProcess.h"
#include "tools/playthrough/XSession.h"

namespace playthrough {

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};
// Between two takes of the picture while a shot waits for it to settle.
constexpr std::chrono::milliseconds kShotInterval{100};
// A button must stay where it is this long before a tap or a drag aims at
// it: one sliding in would move away from under the pointer. A picture must
// stay the same this long (over two takes at least) to count as settled.
constexpr std::chrono::milliseconds kStillFor{250};
// The tutorial's dialog, as the game lists it while a tap reads on.
constexpr const char* kTutorialDialog = "tutorial.next";

std::atomic<bool> s_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "requestStop runs in a signal handler");

// Three significant digits: 12.34 gives "12.3 s", and 1234 gives "1.23e+03 s".
std::string describeSeconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g s", value);
    return text;
}

// Takes a fraction, not a percentage: 0.0125 gives "1.25%".
std::string percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100.0);
    return text;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

// The flag is not cleared again, so after a request a later wait fails too, unless its condition
// already holds at the first check.
void requestStop()
{
    s_stopRequested = true;
}

bool stopRequested()
{
    return s_stopRequested;
}

// Members are initialised in the order of their declaration, not of this list: `_options` must be
// declared before `_logPath`, and `_logPath` before `_log`. The path is built from `_options`
// because `options` has been moved from by then.
Player::Player(XSession& session, GameProcess* game, PlayerOptions options)
    : _session(session)
    , _game(game)
    , _options(std::move(options))
    , _logPath(_options.outputFolder + "/steps.log")
    , _log(_logPath, std::ios::trunc)
    , _start(Clock::now())
{
}

void Player::log(const std::string& line)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%7.2fs] ", std::chrono::duration<double>(Clock::now() - _start).count());
    // std::endl flushes each line, so the log is complete up to the last step even if the driver
    // is killed.
    _log << stamp << line << std::endl;
    std::cout << stamp << line << std::endl;
}

bool Player::play(const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        std::string outcome;
        if (!run(step, outcome)) {
            log("FAILED line " + std::to_string(step.line) + ": " + step.source + ": " + outcome);
            // After a failed read `_listing` is empty, so the reason for the failure is logged in
            // its place.
            log("last listing: " + (_listingError.empty() ? _listing.describe() : _listingError));
            return false;
        }
        log("line " + std::to_string(step.line) + ": " + step.source + (outcome.empty() ? "" : ": " + outcome));
    }
    return true;
}

// The earlier of the step's own limit and the end of the run; a run limit of zero or less means
// none. With a run of 60 s, a step of 10 s begun at 55 s gets only 5 s.
Player::Clock::time_point Player::deadline(double seconds) const
{
    const auto step = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (_options.runSeconds <= 0.0) return step;
    const auto run =
        _start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_options.runSeconds));
    return std::min(step, run);
}

template <class Done>
bool Player::waitUntil(Clock::time_point until, const std::string& what, Done done, std::string& outcome)
{
    const auto since = Clock::now();
    for (;;) {
        // Asked before the other checks, so a condition that holds counts even when the game has
        // just ended or the time is up, and a wait of zero seconds still gets one try.
        if (done()) return true;
        // `_game` is null when the driver did not start the game, and while exit() waits for its
        // end.
        if (_game && !_game->running()) {
            outcome = "the game ended (" + _game->exitDescription() + ") while waiting for " + what;
            return false;
        }
        if (s_stopRequested) {
            outcome = "stopped from outside (the test's time limit) after " +
                      describeSeconds(std::chrono::duration<double>(Clock::now() - since).count()) +
                      " waiting for " + what;
            return false;
        }
        if (Clock::now() >= until) {
            const double waited = std::chrono::duration<double>(Clock::now() - since).count();
            // Only chooses the wording: `until` may come from the step or from the run, and the
            // log should name the limit that was hit.
            const bool runEnded =
                _options.runSeconds > 0.0 &&
                std::chrono::duration<double>(Clock::now() - _start).count() >= _options.runSeconds;
            outcome = (runEnded ? "the run's deadline (" + describeSeconds(_options.runSeconds) + ") passed after "
                                : "gave up after ") +
                      describeSeconds(waited) + " waiting for " + what;
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool Player::readListing()
{
    _listingError.clear();
    // Qualified because the member function of the same name hides the free one.
    if (playthrough::readListing(_options.listingPath, _listing, _listingError)) return true;
    // The failed call left the previous listing in place; without this, later messages and checks
    // would go by buttons that may be gone.
    _listing = Listing{};
    return false;
}

template <class Done>
bool Player::waitFor(Clock::time_point until, const std::string& what, Done done, std::string& outcome)
{
    // `done` runs only on a listing read in this very poll. A missing or half-written file counts
    // as "not yet" and is tried again until the deadline.
    return waitUntil(until, what, [&] { return readListing() && done(); }, outcome);
}

bool Player::run(const Step& step, std::string& outcome)
{
    const auto until = deadline(step.seconds);
    switch (step.kind) {
    case Step::Kind::WAIT_SCREEN:
        // Kept for the shots that follow: they refuse any other screen until the next step of this
        // kind.
        _expectedScreen = step.argument;
        return waitFor(until, "the screen " + quoted(step.argument),
                       [&] { return _listing.screen == step.argument; }, outcome);
    case Step::Kind::EXPECT_BUTTON:
        return waitFor(until, "the button " + quoted(step.argument),
                       [&] { return _listing.find(step.argument) != nullptr; }, outcome);
    // Needs a listing that could be read; the empty one left by a failed read would otherwise pass
    // as the button being gone.
    case Step::Kind::EXPECT_GONE:
        return waitFor(until, "no button " + quoted(step.argument),
                       [&] { return _listing.find(step.argument) == nullptr; }, outcome);
    case Step::Kind::TAP:
    case Step::Kind::DRAG:
    case Step::Kind::DRAG_TO: return tap(step, outcome);
    case Step::Kind::TAP_HINT: return tapHint(step, outcome);
    case Step::Kind::DRAG_HINT: return dragHint(step, outcome);
    case Step::Kind::READ_TUTORIAL: return readTutorial(step, outcome);
    case Step::Kind::TAP_WHILE: return tapWhile(step, outcome);
    case Step::Kind::TYPE: return type(step, outcome);
    case Step::Kind::KEY: return _session.key(step.argument, outcome);
    case Step::Kind::SHOT: return shot(step, outcome);
    case Step::Kind::EXIT: return exit(step, outcome);
    }
    return false;
}

// Waits until the button, and for DRAG_TO its target as well, has kept its rectangle for
// kStillFor, then acts on the centres. With `settled`, the listing must also not be busy.
bool Player::tap(const Step& step, std::string& outcome, bool settled)
{
    const bool toButton = step.kind == Step::Kind::DRAG_TO;
    // The buttons as last seen, and since when they have not moved.
    Button from, to;
    auto stillSince = Clock::now();
    // Run once per poll. A first sighting or a moved rectangle restarts the clock, so a button
    // first seen at 0 ms is ready at 250 ms at the earliest. The buttons are copied because the
    // next poll replaces the listing they live in.
    auto still = [&] {
        const Button* source = _listing.find(step.argument);
        // Without a target the source stands in for it, so one comparison serves all kinds.
        const Button* target = toButton ? _listing.find(step.target) : source;
        if (!source || !target) return false;
        const auto now = Clock::now();
        if (settled && !_listing.busy.empty()) {
            // Time spent busy does not count as holding still; the 250 ms start afresh after it.
            stillSince = now;
            return false;
        }
        // The empty name marks the first sighting, which a button with an all-zero rectangle would
        // otherwise not show.
        if (!source->sameRect(from) || !target->sameRect(to) || from.name.empty()) {
            from = *source;
            to = *target;
            stillSince = now;
        }
        return now - stillSince >= kStillFor;
    };
    const std::string what = "the button " + quoted(step.argument) +
                             (toButton ? " and " + quoted(step.target) : "") + " listed and holding still" +
                             (settled ? " on a settled screen" : "");
    if (!waitFor(deadline(step.seconds), what, still, outcome)) {
        if (settled && !_listing.busy.empty())
            outcome += " (the listing says busy (" + _listing.busy + "))";
        else if (!from.name.empty())
            outcome += " (listed, but still moving)";
        return false;
    }
    outcome = "at " + std::to_string(from.centreX()) + "," + std::to_string(from.centreY());
    if (toButton) {
        // Passed as the distance between the centres, like the dx and dy of a plain DRAG: from
        // 100,50 to 300,40 is 200,-10.
        _session.drag(from.centreX(), from.centreY(), to.centreX() - from.centreX(), to.centreY() - from.centreY());
        outcome += " to " + std::to_string(to.centreX()) + "," + std::to_string(to.centreY());
    } else if (step.kind == Step::Kind::DRAG) {
        _session.drag(from.centreX(), from.centreY(), step.dx, step.dy);
    } else {
        _session.tap(from.centreX(), from.centreY());
    }
    return true;
}

// Waits for a hint whose button is listed, then fixes its name in a TAP step, so a hint that
// changes during the aiming does not redirect the tap.
bool Player::tapHint(const Step& step, std::string& outcome)
{
    const auto until = deadline(step.seconds);
    if (!waitFor(until, "a hint naming a listed button",
                 [&] { return !_listing.hint.empty() && _listing.find(_listing.hint); }, outcome)) {
        outcome += _listing.hint.empty() ? " (no hint)" : " (the hint " + _listing.hint + " is not listed)";
        return false;
    }
    // Then as a tap on that button, in the time left.
    const Step tapStep = withDeadline(step, Step::Kind::TAP, until, _listing.hint);
    if (!tap(tapStep, outcome)) return false;
    // tap() has set the outcome to the position; the name goes in front, as in "shop at 120,80".
    outcome = tapStep.argument + " " + outcome;
    return true;
}

// As tapHint(), but for a hint with a drop target. A hint and target equal to the last drag made
// here are not accepted again.
bool Player::dragHint(const Step& step, std::string& outcome)
{
    const auto until = deadline(step.seconds);
    if (!waitFor(until, "a hinted drag between listed buttons", [&] { return pointsAtDrag(); }, outcome)) {
        outcome += _listing.drop.empty() ? " (no drag hinted)" : " (hinted: " + hintedDrag() + ")";
        return false;
    }
    Step dragStep = withDeadline(step, Step::Kind::DRAG_TO, until, _listing.hint);
    dragStep.target = _listing.drop;
    // Noted before the tap() call, whose polls overwrite `_listing` and may already bring the next
    // hint.
    _lastDraggedHint = hintedDrag();
    if (!tap(dragStep, outcome)) return false;
    outcome = dragStep.argument + " to " + dragStep.target + " " + outcome;
    return true;
}

// Taps the button again and again until a listing no longer has it. If it is missing from the
// start, the step passes with "0 taps".
bool Player::tapWhile(const Step& step, std::string& outcome)
{
    const auto until = deadline(step.seconds);
    int taps = 0;
    for (;;) {
        if (!waitFor(until, "a listing", [] { return true; }, outcome)) return false;
        if (!_listing.find(step.argument)) break;
        // Each tap on the page as shown: one landing in a fade or a slide
        // could be dropped, or act again on what the fade's end does.
        std::string tapOutcome;
        // The empty argument keeps the step's own button name.
        if (!tap(withDeadline(step, Step::Kind::TAP, until), tapOutcome, true)) {
            // Gone while it was being aimed at: the dialog is through.
            if (readListing() && !_listing.find(step.argument)) break;
            outcome = "tap " + std::to_string(taps + 1) + ": " + tapOutcome;
            return false;
        }
        ++taps;
        // Without this wait the next round could find the page just tapped still listed and tap it
        // a second time.
        if (!waitTaken(until, "tap " + std::to_string(taps), outcome)) return false;
    }
    outcome = std::to_string(taps) + (taps == 1 ? " tap" : " taps");
    return true;
}

// Reads the dialog on page by page until the tutorial points at something, does that one thing and
// ends. The deadline covers all pages together.
bool Player::readTutorial(const Step& step, std::string& outcome)
{
    const auto until = deadline(step.seconds);
    int reads = 0;
    for (;;) {
        // The page read whole first: nothing typing, fading or sliding.
        bool asksTap = false;
        bool asksDrag = false;
        // The lambda sets both flags anew on each settled poll, so afterwards they describe the
        // listing that ended the wait. They cannot both be true: a tap needs an empty drop, a drag
        // a filled one.
        if (!waitFor(until, "a settled page of the tutorial (its dialog, or a listed button it points at)",
                     [&] {
                         if (!_listing.busy.empty()) return false;
                         asksTap = pointsAtTap();
                         asksDrag = pointsAtDrag();
                         return asksTap || asksDrag || _listing.find(kTutorialDialog) != nullptr;
                     },
                     outcome))
            return false;
        // Comes before reading on, so a page that has both a dialog and a usable hint is answered
        // by the hint. A drag already made is not asked for again, and the dialog is read on
        // instead.
        if (asksTap || asksDrag) {
            // What the page asks for, done as the game shows it.
            const std::string asked = asksDrag ? _listing.hint + " onto " + _listing.drop : _listing.hint;
            const Step act = withDeadline(step, asksDrag ? Step::Kind::DRAG_HINT : Step::Kind::TAP_HINT, until);
            std::string acted;
            if (!(asksDrag ? dragHint(act, acted) : tapHint(act, acted))) {
                outcome = acted;
                return false;
            }
            // The input alone does not prove an effect; the step passes only when the listing
            // changes after it.
            if (!waitTaken(until, "what the tutorial points at (" + asked + ")", outcome)) {
                outcome = "the tutorial points at " + asked + ", which did nothing: " + outcome;
                return false;
            }
            outcome = std::to_string(reads) + (reads == 1 ? " page" : " pages") + " read on, then " + acted;
            return true;
        }
        // Nothing to use yet: the dialog read on.
        std::string tapOutcome;
        // The dialog's name replaces the argument of the step, and `settled` keeps the tap from
        // landing while the page is busy.
        if (!tap(withDeadline(step, Step::Kind::TAP, until, kTutorialDialog), tapOutcome, true)) {
            outcome = "reading page " + std::to_string(reads + 1) + ": " + tapOutcome;
            return false;
        }
        ++reads;
        if (!waitTaken(until, "the tap on page " + std::to_string(reads), outcome)) return false;
    }
}

// Call it straight after the input. `_listing` then still holds the last poll before it, and that
// is the baseline; reading again first could take the changed listing for the old one and wait in
// vain. Any differing field counts, `busy` included.
bool Player::waitTaken(Clock::time_point until, const std::string& what, std::string& outcome)
{
    // The game took it once its listing changes (the text shown whole, the
    // next page typing, a button gone or moved, or the count of changes it
    // noted: a next page typed out within one frame lists as the page
    // before).
    const Listing before = _listing;
    return waitFor(until, "the game to take " + what + " (its listing to change)",
                   [&] { return !(_listing == before); }, outcome);
}

// The drop must be empty, or the first half of a hinted drag would be taken for a tap.
bool Player::pointsAtTap() const
{
    return !_listing.hint.empty() && _listing.drop.empty() && _listing.find(_listing.hint);
}

// Both ends must be listed, and the pair must differ from the last one dragged, since the game may
// go on listing a hint after it was followed.
bool Player::pointsAtDrag() const
{
    return !_listing.hint.empty() && !_listing.drop.empty() && _listing.find(_listing.hint) &&
           _listing.find(_listing.drop) && hintedDrag() != _lastDraggedHint;
}

// Serves as the key that tells one hinted drag from another and as text for the log.
std::string Player::hintedDrag() const
{
    return _listing.hint + " " + _listing.drop;
}

// Copies the step with a new kind and the seconds left until `until`. After 7 s of a 10 s step the
// part gets 3 s; past the deadline it gets zero, which still allows one check. An empty argument
// leaves the original in place.
Step Player::withDeadline(const Step& step, Step::Kind kind, Clock::time_point until, const std::string& argument)
{
    Step part = step;
    part.kind = kind;
    if (!argument.empty()) part.argument = argument;
    part.seconds = std::max(0.0, std::chrono::duration<double>(until - Clock::now()).count());
    return part;
}

// Does not tap the field itself: an earlier step must have given it the keyboard, or this waits
// out its time.
bool Player::type(const Step& step, std::string& outcome)
{
    if (!waitFor(deadline(step.seconds), "a text field with the keyboard", [&] { return _listing.typing; },
                 outcome))
        return false;
    return _session.type(step.argument, outcome);
}

// Takes pictures until one passes, then writes it. LIVE skips the busy check and the stillness
// check, LOOPING only the stillness check; in each mode the picture must pass checkDraws().
bool Player::shot(const Step& step, std::string& outcome)
{
    const bool live = step.shotMode == Step::ShotMode::LIVE;
    const bool looping = step.shotMode == Step::ShotMode::LOOPING;
    const std::string screen = _expectedScreen.empty() ? "a listed screen" : "the screen " + quoted(_expectedScreen);
    // What still keeps the shot back, for the log when the deadline comes.
    std::string notYet;
    Image screenImage, window, reference;
    double stillChange = 0.0;
    auto stillSince = Clock::now();
    auto lastTakeAt = Clock::time_point{};
    DrawReport report;
    const auto since = Clock::now();
    // Run once per poll, cheapest checks first. Each refusal by the listing or the picture leaves
    // its reason in `notYet`, so a timeout can say what was last in the way.
    auto ready = [&] {
        if (!_expectedScreen.empty() && _listing.screen != _expectedScreen) {
            notYet = "the listing names " + quoted(_listing.screen);
            // Drops the reference, so that no picture from before the interruption is compared
            // with a later one.
            reference = Image{};
            return false;
        }
        if (!live && !_listing.busy.empty()) {
            notYet = "the listing says busy (" + _listing.busy + ")";
            reference = Image{};
            return false;
        }
        const auto now = Clock::now();
        // Polls come about every 50 ms, so this skips some of them and keeps the takes at least
        // 100 ms apart. `notYet` keeps the reason of the last take.
        if (now - lastTakeAt < kShotInterval) return false;
        lastTakeAt = now;
        int x = 0, y = 0, width = 0, height = 0;
        if (!_session.windowArea(x, y, width, height)) {
            notYet = "the game's window is gone";
            return false;
        }
        screenImage = _session.screenshot();
        // What the game drew: its window's part of the screen.
        window = screenImage.crop(x, y, width, height);
        if (!live && !looping) {
            // Held still since the reference take, within the share.
            const double change = changedShare(window, reference);
            if (change > _options.stillShare) {
                reference = window;
                stillSince = now;
                notYet = "the picture is still changing (" + percent(change) + " since the take before)";
                return false;
            }
            // With takes at 0, 100, 200 and 300 ms and no change between them, the one at 300 ms
            // is the first to pass.
            if (now - stillSince < kStillFor) return false;
            stillChange = change;
        }
        // The first shot has no earlier one to be compared with, hence the null.
        report = checkDraws(window, _previousShot.empty() ? nullptr : &_previousShot, _options.thresholds);
        notYet = "the picture does not draw: " + report.describe();
        return report.draws;
    };
    const std::string what = screen + (live ? "" : looping ? " settled" : " settled and its picture still") +
                             (live || looping ? " and drawing" : ", then drawing");
    const bool taken = waitFor(deadline(step.seconds), what, ready, outcome);
    if (!taken) outcome += notYet.empty() ? "" : " (" + notYet + ")";
    // The last picture is kept either way, for the log.
    if (screenImage.empty()) return false;
    char number[8];
    // Two digits keep the files in order: the seventh picture of a step named "menu" becomes
    // "07-menu.png". Pictures of failed shots use up a number too.
    std::snprintf(number, sizeof number, "%02d-", ++_shots);
    const std::string path = _options.outputFolder + "/" + number + step.argument + ".png";
    std::string error;
    if (!writePng(screenImage, path, error)) {
        // A failed write fails the step even when the picture passed; after a timeout its reason
        // is added to the one already there.
        outcome = taken ? error : outcome + "; " + error;
        return false;
    }
    _lastShot = path;
    if (!taken) return false;
    // Only an accepted picture becomes the one the next shot is compared with, and only the game's
    // window, not the whole screen.
    _previousShot = std::move(window);
    outcome = path + ": " + report.describe() + "; taken after " +
              describeSeconds(std::chrono::duration<double>(Clock::now() - since).count()) +
              (live || looping ? "" : ", " + percent(stillChange) + " changing");
    return true;
}

bool Player::exit(const Step& step, std::string& outcome)
{
    if (!_game) {
        outcome = "the driver did not start the game";
        return false;
    }
    // Not through waitUntil: the game's end is what this step waits for.
    GameProcess* game = std::exchange(_game, nullptr);
    const bool ended = waitUntil(deadline(step.seconds), "the game to end", [&] { return !game->running(); }, outcome);
    // Put back before the result is looked at, so the later steps see the game on either path.
    _game = game;
    if (!ended) return false;
    outcome = _game->exitDescription();
    // An end in time is not enough: a signal or a non-zero exit status fails the step, with the
    // description as its outcome.
    return _game->exitedCleanly();
}

// Takes the screen as it is, without waiting or checking. If the write fails, `_lastShot` keeps
// naming the earlier picture.
void Player::keepFailureShot()
{
    const std::string path = _options.outputFolder + "/failure.png";
    std::string error;
    if (writePng(_session.screenshot(), path, error)) _lastShot = path;
}

} // namespace playthrough
