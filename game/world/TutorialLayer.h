// The guided first play: an overlay with a dialog panel whose text types
// itself letter by letter, and an arrow, a highlight and a picture that
// point at what the text talks about. It runs on the world map (texts 33001
// and 33002) and on the formation screen (the rest, up to 33019). The host
// adds it at z-order 1000, hands it the taps that begin while the tutorial
// is active (touchDialog) and calls an entry point when the player has done
// what a dialog asked for.
//
// Its only memory is the save slot's tutorial progress, 0 to 26 (26:
// finished). At the stop points 2, 4, 7, 15, 19, 23 and 26 the dialog stops
// and waits for the host instead of advancing. The layer writes the
// progress as it moves and never saves the slot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"
#include "game/ui/FormationTutorial.h"

namespace ember {
class Sprite;
}

class GameData;
class UserData;

// Typing states.
inline constexpr std::int32_t kTutorialTyping = 1;
inline constexpr std::int32_t kTutorialTextComplete = 2;
inline constexpr std::int32_t kTutorialStopped = 3;

// The last dialog step (text 33019).
inline constexpr std::int32_t kLastTutorialStep = 19;

// Whether the dialog stops at this progress and waits for the host.
bool isTutorialStopPoint(std::int32_t progress);
// The button a stop point asks the player to use (or to drag from), by its
// inspector name; empty for any other progress.
const char* tutorialStopTarget(std::int32_t progress);

class TutorialLayer : public ember::Layer, public FormationTutorial
{
public:
    static TutorialLayer* create();
    // Starts the dialog 1 s later when the progress is 0 (world map) or 2
    // (formation screen).
    bool init() override;

    // A touch that began while the tutorial runs. Taken (true) only while
    // the dialog waits for a tap: a tap while typing shows the whole text,
    // the next one advances.
    bool touchDialog() override;

    // Entry points of the formation screen, each called after the screen has
    // set the progress given: 5 (units placed), 8 (detail confirmed), 16
    // (the drag shown was done), 20 (the button shown was used), 25 (the
    // last button used; the progress becomes 26).
    void showStep4() override;
    void detailOK() override;
    void showStep13() override;
    void showStep16() override;
    void finishTutorial() override;
    // The overlay's node, for the formation screen to add.
    ember::Node* node() override { return this; }

    // Internal steps, public for their schedules and actions.
    void startTutorial(float delay);
    void nextGetMainDialog();
    void typeDialog(float dt);
    // Also tells the screen inspector while text is being typed out.
    void setTypingState(std::int32_t state);

    // Called with the progress when the dialog reaches a stop point; the
    // host may point the player at what comes next.
    std::function<void(std::int32_t progress)> onStopPoint;

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    ember::Sprite* wideDialog = nullptr;
    ember::Sprite* narrowDialog = nullptr;
    ember::Sprite* arrow = nullptr;
    ember::Sprite* highlight = nullptr;
    ember::Sprite* macroMovePicture = nullptr;
    ember::Node* wideLabel = nullptr;
    ember::Node* narrowLabel = nullptr;
    ember::Node* currentLabel = nullptr;
    std::u16string shownText;
    std::u16string fullText;
    std::int32_t dialogStep = 1;
    std::int32_t typingState = kTutorialTyping;
    bool waitingForTap = false;

protected:
    TutorialLayer() = default;

private:
    // The pointers for the dialog that follows progress p (TutorialSteps.cpp).
    void arrangePointers(std::int32_t progress);
    void setWaitingForTap(bool waiting);
    // Moves a node out of sight.
    static void hide(ember::Node* node);
    // The arrow's actions stopped.
    void resetArrow();
    // Repeats a move by the offset and back, 0.4 s each way.
    void swayArrow(const ember::Vec2& offset);
    // Repeats a drag from `from` by `offset` over `seconds`, a fade-out over
    // `fadeSeconds`, and a jump back at full opacity.
    void showDragWithArrow(const ember::Vec2& from, const ember::Vec2& offset, float seconds, float fadeSeconds);
    // Makes the label current (with empty text).
    void useLabel(ember::Node* label);
    // Fades the panel in, then shows the next dialog and waits for a tap.
    void fadeInDialog(ember::Sprite* panel);
    void setProgress(std::int32_t progress);
    std::int32_t progress() const;
    ember::Sprite* addHiddenSprite(const std::string& frame, bool transparent);
    ember::Node* addDialogLabel(ember::Sprite* panel, const ember::Size& box, float top);
    // A tap on the panel while the dialog waits is the tutorial's alone.
    void takeTapsOn(ember::Sprite* panel);

    BoardArt _art;
};
