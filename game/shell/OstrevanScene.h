// The series splash on white: starts the title music (paused when music is
// off), then after 1 s fades through black in 0.5 s to the title screen.
// The title's pictures load meanwhile; when they take longer than the
// second, the splash waits for them, frame by frame.
#pragma once

#include "ember/2d/Layer.h"
#include "game/router/ScreenArt.h"

namespace ember {
class Scene;
}

class OstrevanScene : public ember::LayerColor
{
public:
    static ember::Scene* createScene();
    static OstrevanScene* create();
    bool init() override;

    // After the second: to the title once its pictures are in.
    void goNextScene(float dt);

private:
    NextScreenArt _titleArt;
};
