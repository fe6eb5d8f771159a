// Where the battle goes when the player leaves its end: the result screen,
// or after an arena battle the loading screen (back to the arena). The one
// place in the battle that names those screens.
#pragma once

namespace ember {
class Scene;
}

// A new scene of the screen that follows the battle; null when that screen
// failed to build (the battle then stays).
ember::Scene* createSceneAfterBattle(bool arenaBattle);
