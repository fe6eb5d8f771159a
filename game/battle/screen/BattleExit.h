// Where the battle goes when the player leaves its end: the result screen,
// or after an arena battle the loading screen (back to the arena). The one
// place in the battle that names those screens.
#pragma once

#include "game/router/ScreenRouter.h"

// The screen that follows the battle.
ScreenId screenAfterBattle(bool arenaBattle);
