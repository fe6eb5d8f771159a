// What the world map needs of the settings panel: its button opens and
// closes it, and the back key closes it. Until the shell's settings panel is
// in, create() gives a stand-in without pictures that only keeps whether it
// is shown (and plays the click), so the screen's flow is whole.
#pragma once

#include "ember/2d/Layer.h"

class WorldOptionPanel : public ember::Layer
{
public:
    // The panel the world map adds at z-order 200, hidden.
    static WorldOptionPanel* create();

    // Slides the panel in or out; closing saves the volumes.
    virtual void showOption(bool show, bool force) = 0;
    virtual bool isShown() const = 0;
    // The settings button: opens a closed panel, closes an open one.
    virtual void toggleOption() = 0;
};
