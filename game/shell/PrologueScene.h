// The prologue of a new game: over the dimmed background the prologue text
// is typed one UTF-16 unit every 0.1 s from 4 s on. A tap while it types
// shows it whole (and allows leaving 1 s later); once it is whole, a tap
// leaves for the world map and starts its music (once the world map's
// pictures, loading meanwhile, are in). The back key does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "game/router/ScreenArt.h"
#include "game/shell/StoryLayer.h"

namespace ember {
class Node;
class Scene;
class Sprite;
} // namespace ember

class PrologueScene : public StoryLayer
{
public:
    enum TextState : std::int32_t
    {
        kWaitingForText = 0,
        kTyping = 1,
        kTextShown = 2,
    };

    static ember::Scene* createScene();
    static PrologueScene* create();
    bool init() override;

    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>&, ember::Event*) override {}
    void onTouchesEnded(const std::vector<ember::Touch*>&, ember::Event*) override {}
    void onKeyReleased(ember::EventKeyboard::KeyCode, ember::Event*) override {}

    void startText();
    void updateText(float dt);
    void enableLeave(float dt);

    std::int32_t textState = kWaitingForText;
    bool leaveAllowed = false;
    ember::Sprite* prompt = nullptr;
    ember::Node* textLabel = nullptr;
    std::u16string shownText;
    std::u16string fullText;

private:
    // To the world map, once its pictures are in.
    void leave();

    // The world map's pictures, loading while the story is read.
    NextScreenArt _worldMapArt;
};
