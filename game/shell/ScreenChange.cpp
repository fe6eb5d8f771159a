/*
 * Builds the next screen, wraps it in a transition and hands that to the director.
 */
#include "game/shell/ScreenChange.h"

#include "ember/2d/Director.h"
#include "ember/2d/TransitionCrossFade.h"
#include "ember/2d/TransitionFade.h"

namespace {

// The director is touched last: a screen or transition that comes back null returns false before
// the running scene is replaced.
template <typename Transition>
bool replaceWith(ScreenId screen, float seconds)
{
    ember::Scene* next = createScreen(screen);
    if (!next) return false;
    ember::Scene* transition = Transition::create(seconds, next);
    if (!transition) return false;
    ember::Director::getInstance()->replaceScene(transition);
    return true;
}

} // namespace

bool fadeToScreen(ScreenId screen, float seconds)
{
    return replaceWith<ember::TransitionFade>(screen, seconds);
}

bool crossFadeToScreen(ScreenId screen, float seconds)
{
    return replaceWith<ember::TransitionCrossFade>(screen, seconds);
}
