// The series splash on white: starts the title music (paused when music is
// off), then after 1 s fades through black in 0.5 s to the title screen.
#pragma once

#include "ember/2d/Layer.h"

namespace ember {
class Scene;
}

class OstrevanScene : public ember::LayerColor
{
public:
    static ember::Scene* createScene();
    static OstrevanScene* create();
    bool init() override;

    void goNextScene(float dt);
};
