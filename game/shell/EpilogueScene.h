// The epilogue after the first clear of the story's last stage: the world
// music, the dimmed background, "congratulations" zooming in from 4 s, the
// closing text fading in from 10 s and, from 14 s, a blinking prompt; then
// one tap leaves for the ending credits. The back key does nothing.
#pragma once

#include "game/shell/StoryLayer.h"

namespace ember {
class Node;
class Scene;
class Sprite;
} // namespace ember

class EpilogueScene : public StoryLayer
{
public:
    static ember::Scene* createScene();
    static EpilogueScene* create();
    bool init() override;

    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>&, ember::Event*) override {}
    void onTouchesEnded(const std::vector<ember::Touch*>&, ember::Event*) override {}
    void onKeyReleased(ember::EventKeyboard::KeyCode, ember::Event*) override {}

    bool leaveAllowed = false;
    ember::Sprite* titlePicture = nullptr;
    ember::Sprite* prompt = nullptr;
    ember::Node* textLabel = nullptr;
};
