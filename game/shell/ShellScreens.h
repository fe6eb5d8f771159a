// Registers the shell's screens with the screen router: the logo and
// series splashes, the loading screen, the prologue and epilogue, the
// ending credits and the exit.
#pragma once

void registerShellScreens();
