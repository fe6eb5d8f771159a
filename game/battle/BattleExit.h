// Where the battle goes when the player leaves its end: the result screen,
// or after an arena battle the loading screen (back to the arena). The one
// place in the battle that names those screens.
#pragma once

namespace ember {
class Scene;
}

// The scene names of the screens left for, as their scenes carry them.
inline constexpr const char* kResultSceneName = "Result Scene";
inline constexpr const char* kLoadingSceneName = "Loading Scene";

// A new scene of the screen that follows the battle.
ember::Scene* createSceneAfterBattle(bool arenaBattle);
