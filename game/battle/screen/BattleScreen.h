// Registers the battle screen with the screen router.
#pragma once

void registerBattleScreen();
