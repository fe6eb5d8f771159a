// The maker's logo on white, the first screen of every run: its sound
// (with effects on), then after 1 s a cross-fade of 0.5 s to the series
// splash.
#pragma once

#include "ember/2d/Layer.h"

namespace ember {
class Scene;
}

class BrisvaneScene : public ember::LayerColor
{
public:
    static ember::Scene* createScene();
    static BrisvaneScene* create();
    bool init() override;

    void goNextScene(float dt);
};
