// The game's sounds as the player's switches allow them: effects only while
// effects are on, and music that starts paused while music is off (so that
// switching it on later resumes the right track).
#pragma once

#include <string>

// Plays the effect when effects are on.
void playSoundEffect(const std::string& path);
// Starts the track looped, and pauses it at once when music is off.
void startLoopedMusic(const std::string& path);
