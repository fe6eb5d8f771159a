// The guided first play: an overlay with a dialog panel whose text types
// itself letter by letter, and an arrow, a highlight and a picture that
// point at the parts of the screen the text talks about. It runs on the
// world map (texts 33001 and 33002) and on the formation screen (the rest,
// up to 33019). The host adds it at z-order 1000, hands it the taps that
// begin while the tutorial is active (touchDialog) and calls an entry point
// when the player has done what a dialog asked for.
//
// Its only memory is the save slot's tutorial progress, 0 to 26 (26:
// finished). At the stop points 2, 4, 7, 15, 19, 23 and 26 the dialog stops
// and waits for the host instead of advancing. The layer writes the
// progress as it moves and never saves the slot.
//
// A tap on a dialog panel is the tutorial's alone: it never reaches a
// button of the host under the panel. The last dialog goes on a tap or a
// few seconds after it is typed out, with every piece of the overlay: it
// would otherwise keep covering what lies under it for the rest of the
// visit. The screen inspector is told what each dialog asks the player to
// use (by the host's node names), for the scripted player.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"
#include "game/ui/FormationTutorial.h"

namespace ember {
class FiniteTimeAction;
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

// The last dialog stays this long once typed out, unless a tap ends it.
inline constexpr float kFarewellSeconds = 3.0f;
// Then it fades out over this long.
inline constexpr float kFarewellFadeSeconds = 0.3f;

// Whether the dialog stops at this progress and waits for the host.
bool isTutorialStopPoint(std::int32_t progress);

// What the dialog that follows progress p asks the player to use, by the
// host's node names (the screen inspector's): a node to tap, or to drag to
// `drop`. Empty where the dialog only talks; a stop point keeps the hint of
// the dialog before it, unless it has one of its own.
struct TutorialHint
{
    std::string target;
    std::string drop;
};
TutorialHint tutorialHint(std::int32_t progress);

// The first node of the name under `root` whose every ancestor up to root
// shows (a hidden page hides what it holds); null without one.
const ember::Node* findShownNode(const ember::Node* root, const std::string& name);

class TutorialLayer : public ember::Layer, public FormationTutorial
{
public:
    static TutorialLayer* create();
    // Starts the dialog 1 s later when the progress is 0 (world map) or 2
    // (formation screen).
    bool init() override;
    // Leaving its screen, the overlay takes its hint with it.
    void onExit() override;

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
    // While units are being placed: the inspector's hint names the next
    // unit to drag and a free tile.
    void showPlacing(const std::string& unit, const std::string& tile) override;
    // The overlay's node, for the formation screen to add.
    ember::Node* node() override { return this; }

    // Internal steps, public for their schedules and actions.
    void startTutorial(float delay);
    void nextGetMainDialog();
    void typeDialog(float dt);
    // Runs the last dialog's time.
    void update(float dt) override;
    // Also tells the screen inspector while text is being typed out.
    void setTypingState(std::int32_t state);

    // The last dialog is on screen.
    bool showingFarewell() const { return _farewell; }
    // Whether a piece of the overlay is out of sight at (-500, -500).
    static bool isHidden(const ember::Node* piece);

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
    // The arrow, highlight, picture and panel for the dialog that follows
    // progress p (TutorialSteps.cpp).
    void arrangePointers(std::int32_t progress);
    // The arrow shown at a point, turned and mirrored as given.
    void showArrow(const ember::Vec2& at, float rotation, bool mirrored);
    // The arrow moving by `offset` and back, 0.4 s each way, for ever.
    void swayArrow(const ember::Vec2& offset);
    // The arrow showing a drag: from `from`, `move`, fade out, and again.
    void showDragArrow(const ember::Vec2& from, ember::FiniteTimeAction* move, float fadeSeconds);
    // The arrow's actions stopped.
    void resetArrow();
    // The highlight fading in to 120 at a point.
    void showHighlight(const ember::Vec2& at);
    void setWaitingForTap(bool waiting);
    // Moves a piece out of sight, or back into it at a point.
    static void hide(ember::Node* node);
    static void show(ember::Node* node, const ember::Vec2& at);
    // Makes the label current (with empty text).
    void useLabel(ember::Node* label);
    // The panel the current label belongs to.
    ember::Sprite* currentPanel() const;
    // Fades the panel in, then shows the next dialog and waits for a tap.
    void fadeInDialog(ember::Sprite* panel);
    void setProgress(std::int32_t progress);
    std::int32_t progress() const;
    ember::Sprite* addHiddenSprite(const std::string& frame, bool transparent);
    ember::Node* addDialogLabel(ember::Sprite* panel, const ember::Size& box);
    // A tap on the panel while the dialog waits is the tutorial's alone.
    void takeTapsOn(ember::Sprite* panel);
    // Any touch ends the last dialog (and goes on to what it touched).
    void listenForFarewellTaps();
    // The last dialog goes, and with it the overlay's every piece.
    void endFarewell();
    void setHint(const std::string& name, const std::string& drop = "");

    BoardArt _art;
    bool _farewell = false;
    float _farewellShown = 0.0f;
    std::string _hint;
    std::string _hintDrop;
};
