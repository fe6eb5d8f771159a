// What a tutorial bubble asks the player to use, and whether the screen
// acts on it: "tutorial-dead-button".
//
// A bubble asks for a button in two ways. The game's hint (the screen
// inspector's, set by the tutorial with each bubble) names the button its
// arrow points at, and a drag's drop; that button must be one a tap reaches
// (listed: shown, uncovered, enabled). Its words may order a tap or a drag
// now ("Tap it to choose...", in the game's language); a tap ordered with no
// hint is asked of what the bubble's highlight rings, and a tap on that
// button must change what the screen lists (a button the game holds until
// the tutorial ends takes the tap and does nothing). What the check cannot
// see: a drag ordered with no hint naming it (where from and to is not for a
// check to guess), a tap ordered with neither hint nor highlight (taken to
// be the bubble's own tap), words that name a button without ordering its
// use, and a tap that changes only pixels, not the listing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScreenChecks.h"

namespace ember {
class Scene;
}

struct TutorialBubble
{
    // Its words, whole.
    std::string words;
    // The screen inspector's hint while it shows, and a drag's drop.
    std::string hint;
    std::string drop;
    // The buttons under its highlight, and whether a tap reaches each.
    struct Pointed
    {
        std::string name;
        bool listed = false;
    };
    std::vector<Pointed> highlighted;
};

// What the words order the player to do now: a sentence that starts with
// a verb of touch (English, "Now tap..."), or that holds one and ends as an
// order does (Korean "-세요", Japanese "-ましょう", "-ください").
struct AskedTouches
{
    bool tap = false;
    bool drag = false;
};
AskedTouches touchesAskedIn(const std::string& words);

// The findings for a bubble on a screen whose listed buttons are `listed`;
// `takesTap` taps a listed button and says whether the screen took it (its
// listing changed).
std::vector<Finding> checkTutorialAsk(const TutorialBubble& bubble, const std::vector<std::string>& listed,
                                      const std::function<bool(const std::string&)>& takesTap);

// The tutorial bubble the running scene shows, read from its tutorial
// layer; none without one.
std::optional<TutorialBubble> shownTutorialBubble(ember::Scene* scene);
