/*
 * Creates the next scene before touching the running one, then clears the dispatcher and gives the
 * director a fade wrapped around that scene.
 */
#include "game/shell/ScreenTransition.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/TransitionFade.h"

bool fadeToScreen(ScreenId screen, float seconds)
{
    ember::Scene* next = createScreen(screen);
    if (!next) return false;
    ember::Director* director = ember::Director::getInstance();
    director->getEventDispatcher()->removeAllEventListeners();
    director->replaceScene(ember::TransitionFade::create(seconds, next));
    return true;
}
