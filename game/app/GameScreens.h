// Registers every screen the game has with the screen router; the start-up
// calls it once, and tests that walk from screen to screen call it too.
#pragma once

void registerGameScreens();
