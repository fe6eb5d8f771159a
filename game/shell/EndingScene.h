// The ending credits: the ending music once (whatever the music switch
// says) and 25 labels, one every 4 s, rising 200 points every 4 s from
// just below the screen; the closing text (label 23) stops once above 200
// points and 24 s later the scene cross-fades in 0.3 s to the logo, where
// the game starts over. Nothing can skip it.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"

namespace ember {
class Node;
class Scene;
} // namespace ember

class EndingScene : public ember::Layer
{
public:
    static ember::Scene* createScene();
    static EndingScene* create();
    bool init() override;

    void showNextCredit(ember::Node* sender);
    void moveCredit(ember::Node* label);
    void goLogoScene(float dt);
    // The credit of an index: a role heading, an empty line and the names;
    // empty outside 1 to 23 and for 21 and 22 (the spacers).
    static std::string getCreditText(std::int32_t index);

    std::int32_t nextIndex = 0;
    std::int32_t lastTextIndex = 23;
    ember::Size visibleSize;

private:
    BoardArt _art {BoardArt::Mode::Full, "credits"};
};
