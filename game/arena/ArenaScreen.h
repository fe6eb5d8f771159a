// The arena screen's place in the screen router.
#pragma once

// Registers ScreenId::Arena: a new arena screen.
void registerArenaScreen();
