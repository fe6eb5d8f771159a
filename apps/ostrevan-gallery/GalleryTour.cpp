/*
 * Carries out the steps of a tour on the view and hands over the states it passes. A step returns
 * true to go on; on false the walk can stop, either because a step failed, with the reason kept in
 * _failure, or because all wanted states are taken. Findings made on the way collect in _found and
 * go with the next state taken.
 */
#include "GalleryTour.h"

#include <cstring>

#include "TutorialAsk.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/IMEDispatcher.h"
#include "ember/ui/UiInspector.h"

namespace {

// Long enough for a screen to answer a tap: a pop-up or a page opening.
constexpr float kTapAnswer = 0.5f;

} // namespace

// Keeps the first reason, as later failures tend to follow from it. The false it returns lets a
// step end in `|| fail(...)`.
bool Tour::fail(const std::string& why)
{
    if (_failure.empty()) _failure = why;
    return false;
}

bool Tour::take(const std::string& state, bool modal)
{
    // Waited for whether the state is wanted or not: the walk stays the same
    // whichever states a run asks for.
    if (!_view.waitUntil([] { return ember::ui::inspector::listScreen().busy.empty(); }, kSettleLimit))
        return fail(state + ": the screen never settled (" + ember::ui::inspector::listScreen().busy + " after " +
                    std::to_string(static_cast<int>(kSettleLimit)) + " s)");
    // Comes before takeNow so that what it finds is in _found when the state is handed over.
    heedTutorial();
    return takeNow(state, modal);
}

void Tour::heedTutorial()
{
    const std::optional<TutorialBubble> bubble = shownTutorialBubble(_view.runningScene());
    if (!bubble) return;
    std::vector<std::string> listed;
    for (const auto& button : ember::ui::inspector::listScreen().buttons) listed.push_back(button.name);
    // A button counts as answering when the screen's listing differs after half a second. The
    // limit of 0 means that the button is not waited for.
    const auto takesTap = [this](const std::string& button) {
        const ember::ui::inspector::ScreenListing before = ember::ui::inspector::listScreen();
        if (!_view.tap(button, 0.0f)) return false;
        _view.advance(kTapAnswer);
        return !(ember::ui::inspector::listScreen() == before);
    };
    for (Finding& finding : checkTutorialAsk(*bubble, listed, takesTap)) _found.push_back(std::move(finding));
}

// For a screen that is still moving: it neither waits for it to settle nor looks at the tutorial.
bool Tour::takeLive(const std::string& state)
{
    return takeNow(state, false);
}

// False means that nothing is left to take, not that something failed. If A and B are wanted,
// taking A returns true and taking B returns false.
bool Tour::takeNow(const std::string& state, bool modal)
{
    if (_wanted.count(state)) {
        _take(state, modal, std::move(_found));
        _taken.insert(state);
    }
    // Also empties the list after a state that was not wanted, so its findings do not pass to the
    // next one.
    _found.clear();
    for (const std::string& wanted : _wanted)
        if (!_taken.count(wanted)) return true;
    return false;
}

bool Tour::open(ScreenId screen)
{
    ember::Scene* scene = createScreen(screen);
    if (!scene || !_view.show(scene)) return fail(std::string(screenSceneName(screen)) + " could not be opened");
    return true;
}

namespace {

// What could be tapped instead, for the report of a step that failed.
std::string listedButtons()
{
    std::string names;
    for (const auto& button : ember::ui::inspector::listScreen().buttons)
        names += (names.empty() ? "" : " ") + button.name;
    return names.empty() ? "no button listed" : "listed: " + names;
}

// Searches depth first, a node before its children, and gives the first match. It goes by name
// alone, so it can return a node that is hidden or out of view.
ember::Node* findNamed(ember::Node* node, const std::string& name)
{
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (ember::Node* child : node->getChildren())
        if (ember::Node* found = findNamed(child, name)) return found;
    return nullptr;
}

} // namespace

bool Tour::tap(const std::string& button, float limit)
{
    return _view.tap(button, limit) || fail("no button " + button + " to tap (" + listedButtons() + ")");
}

// Keeps the tour going when a button exists but no tap reaches it: that is noted as a finding, and
// the item is activated directly. It fails only if the named node is missing, is not a menu item
// or is disabled.
bool Tour::press(const std::string& button, float limit)
{
    if (_view.tap(button, limit)) return true;
    auto* item = dynamic_cast<ember::MenuItem*>(findNamed(_view.runningScene(), button));
    if (!item || !item->isEnabled()) return fail("no button " + button + " to press (" + listedButtons() + ")");
    const std::optional<PixelRect> box =
        ember::ui::inspector::windowRectOf(item, ember::Rect(ember::Vec2::ZERO, item->getContentSize()));
    _found.push_back({"tap-unreachable", button,
                      "no tap reaches it (its box " + (box ? describe(*box) : std::string("is not shown")) +
                          ", the view " + describe(ember::ui::inspector::viewWindowRect()) + "): pressed without one"});
    item->activate();
    // One frame, so that the game can act on the activation before the next step.
    _view.advance(GalleryView::kFrame);
    return true;
}

bool Tour::drag(const std::string& from, const std::string& to)
{
    return _view.drag(from, to) || fail("no drag from " + from + " to " + to + " (" + listedButtons() + ")");
}

// Takes fractions of the window, so one call fits every size: 0.5, 0.25 is the point 512, 192 at
// 1024x768.
bool Tour::dragAcross(float fromX, float fromY, float toX, float toY)
{
    const float w = static_cast<float>(_view.width()), h = static_cast<float>(_view.height());
    _view.dragBetween(fromX * w, fromY * h, toX * w, toY * h, true);
    return true;
}

bool Tour::waitFor(const std::string& button, float limit)
{
    return _view.waitFor(button, limit) || fail("button " + button + " never shown (" + listedButtons() + ")");
}

bool Tour::waitGone(const std::string& button, float limit)
{
    return _view.waitGone(button, limit) || fail("button " + button + " never went");
}

bool Tour::waitScreen(const std::string& sceneName, float limit)
{
    return _view.waitScreen(sceneName, limit) || fail(sceneName + " never shown");
}

bool Tour::waitUntil(const std::string& what, const std::function<bool()>& done, float limit, float poll)
{
    return _view.waitUntil(done, limit, poll) || fail(what + " never happened");
}

// Done once the button is missing at two looks a quarter of a second apart. The limit counts
// rounds, not the time they take: 1 s allows four rounds at most.
bool Tour::tapWhile(const std::string& button, float limit)
{
    const float step = 0.25f;
    for (float waited = 0; waited < limit; waited += step) {
        if (!_view.button(button)) {
            // A page may still be typing its text: the button comes back.
            _view.seconds(step);
            if (!_view.button(button)) return true;
        }
        _view.tap(button, step);
    }
    return fail("button " + button + " still shown after " + std::to_string(static_cast<int>(limit)) + " s");
}

// The arrow's button is read after the wait, since there is none before. The limit holds for the
// arrow and again for the tap, so the step may take twice as long.
bool Tour::tapHint(float limit)
{
    if (!_view.waitUntil([] { return !ember::ui::inspector::getHint().empty(); }, limit))
        return fail("no tutorial arrow");
    return tap(ember::ui::inspector::getHint(), limit);
}

// Sends the text as a single insertion, with its length in bytes, then runs one frame so that the
// game can take it in.
bool Tour::type(const std::string& text)
{
    ember::IMEDispatcher::getInstance()->dispatchInsertText(text.c_str(), text.size());
    _view.frames(1);
    return true;
}

bool Tour::backKey()
{
    _view.backKey();
    return true;
}

// Lets the time pass without looking at the screen, so unlike the waiting steps it cannot fail.
bool Tour::settle(float seconds)
{
    _view.seconds(seconds);
    return true;
}
