// How the game quits: the maker's logo on white fades in (0.4 s), stays
// 1 s, fades out (0.4 s), and the director is asked to end. The frame loop
// then stops after its current frame and the program returns from main,
// where the settings are written and the sound device closed.
#pragma once

#include "ember/2d/Layer.h"

namespace ember {
class Scene;
class Sprite;
} // namespace ember

class EndProcessScene : public ember::LayerColor
{
public:
    static ember::Scene* createScene();
    static EndProcessScene* create();
    bool init() override;

    void exitProcess();

    ember::Sprite* logo = nullptr;
};
