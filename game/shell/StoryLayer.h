// What the two story scenes share: the language's texts, the visible size,
// touches and keys at fixed priority 1, the battle sheet's frames and the
// background picture that fades in over 3 s and dims to 80 in the 4th.
// The whole screen is the one thing to tap: it is listed as "<name>" (the
// layer's name) while a tap would act.
#pragma once

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class FiniteTimeAction;
class Node;
class Sprite;
} // namespace ember
class GameData;

class StoryLayer : public ember::Layer
{
public:
    ember::Sprite* background = nullptr;
    GameData* gameData = nullptr;
    ember::Size visibleSize;

protected:
    StoryLayer();

    // `afterDimming` (may be null) runs once the background has dimmed.
    bool setUpStory(ember::FiniteTimeAction* afterDimming);
    // An endless blink between opacities 40 and 255, a second each way.
    static void blink(ember::Node* node);
    // Whether the screen is listed as a tap target.
    void setTappable(bool tappable);

    BoardArt art;
    ScreenInput input;
};
