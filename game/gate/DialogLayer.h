// The dungeon gate's message panel: paged messages (a title and a body),
// the body typed out one character a tick with a typing sound. The pages
// unlock with the stages reached; the panel offers pages 1 to the unlocked
// count and first opens on the newest. The arrow buttons turn the pages
// with wrap-around; a tap while a page is typed shows it whole.
#pragma once

#include <string>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"

namespace ember {
class Sprite;
class MenuItem;
}

class DungeonGateScene;
class GameData;
class UserData;

// Typing states.
inline constexpr int kDialogIdle = 0;
inline constexpr int kDialogTyping = 1;
inline constexpr int kDialogShown = 2;

class DialogLayer : public ember::Layer
{
public:
    static DialogLayer* create();
    ~DialogLayer() override;
    bool init() override;

    // Starts typing the current page from empty.
    void showPage();
    // The left button: the next page up, 1 after the newest.
    void showHigherPage(ember::Ref* sender);
    // The right button: the next page down, the newest before 1.
    void showLowerPage(ember::Ref* sender);
    // One more character of the body (every 0.01 s while typing).
    void typeNextCharacter(float dt);
    // A tap: while a page is typed it shows whole; true when the tap was
    // taken (also on a page typed out by itself, without change).
    bool skipTyping();
    void slideInPageLabel();
    // Unlocks the pages the gate's stage reaches and opens the panel on
    // the newest; true when pages were added.
    bool updatePageCount();
    // Empties the shown text and both texts (the gate's hub comes back).
    void clearPageText();

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    DungeonGateScene* gate = nullptr;
    int state = kDialogIdle;
    int page = 30;
    int pageCount = 30;
    // Set when a page starts; cleared only by a skip.
    bool typingFlag = false;
    std::u16string shownText;
    std::u16string fullText;
    ember::MenuItem* leftButton = nullptr;
    ember::MenuItem* rightButton = nullptr;
    ember::Node* titleLabel = nullptr;
    ember::Node* textLabel = nullptr;
    ember::Node* pageLabel = nullptr;

private:
    void showShownText();

    BoardArt _art{BoardArt::Mode::Full, "dialog panel"};
};
