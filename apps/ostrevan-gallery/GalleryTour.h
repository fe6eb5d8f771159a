// One walk through the game that passes several gallery states: a save slot
// set up first, a screen opened through the router, then the steps a player
// would take (taps, drags, typed text, the back key), with the states taken
// on the way. Steps return false when they fail; the tour then stops, and
// the states it did not reach say why.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GalleryView.h"
#include "ScreenChecks.h"
#include "game/router/ScreenRouter.h"

class Tour
{
public:
    // `take` draws and checks a state (its name, whether a pop-up holds the
    // screen, and what the steps to it found); `wanted` are the states
    // asked for.
    using Take = std::function<void(const std::string& state, bool modal, std::vector<Finding> found)>;
    Tour(GalleryView& view, std::set<std::string> wanted, Take take)
        : _view(view), _wanted(std::move(wanted)), _take(std::move(take))
    {
    }

    GalleryView& view() { return _view; }

    // Takes the state when it is wanted, once the screen has settled as a
    // player would read it (text typed out to its end, no slide, fade or
    // scene change under way); false once every wanted state is taken
    // (nothing more to walk to), or when the screen never settles.
    bool take(const std::string& state, bool modal = false);
    // Takes it as it stands: a screen that goes on by itself (a battle).
    bool takeLive(const std::string& state);

    // Steps: each says what failed.
    bool open(ScreenId screen);
    bool tap(const std::string& button, float limit = 10.0f);
    bool drag(const std::string& from, const std::string& to);
    // A drag across the window between two points given as shares of its
    // width and height, from the top left, held still before it is let go.
    bool dragAcross(float fromX, float fromY, float toX, float toY);
    bool waitFor(const std::string& button, float limit = 10.0f);
    bool waitGone(const std::string& button, float limit = 10.0f);
    bool waitScreen(const std::string& sceneName, float limit = 10.0f);
    bool waitUntil(const std::string& what, const std::function<bool()>& done, float limit,
                   float poll = GalleryView::kPoll);
    // Taps the button; when no tap can reach it (off the window, covered),
    // presses it as a tap would, and the next state taken reports that
    // ("tap-unreachable"), so that the screens behind it can be seen.
    bool press(const std::string& button, float limit = 3.0f);
    // Taps the button for as long as it is listed (a tutorial's pages).
    bool tapWhile(const std::string& button, float limit = 60.0f);
    // The button the tutorial's arrow points at.
    bool tapHint(float limit = 10.0f);
    bool type(const std::string& text);
    bool backKey();
    // Game time passing.
    bool settle(float seconds);

    // Why the walk stopped short; empty while it goes on.
    const std::string& failure() const { return _failure; }
    const std::set<std::string>& taken() const { return _taken; }

    // The longest a screen may take to settle, in game seconds.
    static constexpr float kSettleLimit = 20.0f;

private:
    bool fail(const std::string& why);
    bool takeNow(const std::string& state, bool modal);
    // With a tutorial bubble shown: what it asks for that the screen does
    // not act on, found for the state about to be taken (TutorialAsk.h). A
    // tap its words order on what its highlight rings is made, as a
    // newcomer would make it.
    void heedTutorial();

    GalleryView& _view;
    std::set<std::string> _wanted;
    Take _take;
    std::set<std::string> _taken;
    std::string _failure;
    std::vector<Finding> _found;
};

// The save slot a tour starts from, written by the game's save code.
enum class SaveSetup
{
    // No save file yet: the very first start, a new game from the title.
    None,
    // The tutorial finished with its party, region 1 open.
    Settled,
    // A party grown to the third region with the equipment, codes and gold
    // of that point; stage 1-1 chosen.
    Veteran,
    // The tutorial's party before a stage far beyond it.
    Hopeless,
};

struct TourPlan
{
    const char* name;
    SaveSetup setup;
    // Needs the ranking server.
    bool arena;
    // The states it takes, in order.
    std::vector<std::string> states;
    std::function<void(Tour&)> walk;
};

const std::vector<TourPlan>& galleryTours();
// Writes the setup's save slot and hand-over state; false with the reason.
bool prepareSave(SaveSetup setup, std::string& error);
