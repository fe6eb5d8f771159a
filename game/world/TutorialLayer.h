// The guided first play: an overlay with a dialog panel whose text types
// itself letter by letter, and an arrow or a ring that points at what the
// text talks about. It runs on the world map (texts 33001 and 33002) and on
// the formation screen (the rest, up to 33019). The host adds it at z-order
// 1000, hands it the taps that begin while the tutorial is active
// (touchDialog) and calls an entry point when the player has done what a
// dialog asked for.
//
// Its only memory is the save slot's tutorial progress, 0 to 26 (26:
// finished). At the stop points 2, 4, 7, 15, 19, 23 and 26 the dialog stops
// and waits for the host instead of advancing. The layer writes the
// progress as it moves and never saves the slot.
//
// The pointers aim at the host's nodes by their names (the names the
// screen inspector lists), wherever the layout puts them, and follow them
// every frame; each dialog shows its own pointer and nothing of the one
// before. The last dialog goes on a tap or after a few seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"
#include "game/ui/FormationTutorial.h"

namespace ember {
class DrawNode;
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

// What the tutorial points at during the dialog that follows progress p.
struct TutorialPointer
{
    enum class Kind
    {
        // Nothing points.
        None,
        // An arrow beside the target, swaying toward it.
        Arrow,
        // An arrow that moves from the target to `dropTarget`, again and
        // again: a drag shown.
        Drag,
        // A ring around the target.
        Ring,
    };
    // Where an arrow stands beside its target (it points the other way).
    enum class Side
    {
        Right,
        Left,
        Above,
    };

    Kind kind = Kind::None;
    // Inspector names of the nodes pointed at.
    std::string target;
    std::string dropTarget;
    Side side = Side::Right;
};

// The pointer of the dialog that follows progress p (TutorialSteps.cpp); a
// stop point keeps the pointer of the dialog before it, unless it has one
// of its own.
TutorialPointer tutorialPointer(std::int32_t progress);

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
    // Moves a drag shown to the unit and the tile; nothing while no drag
    // shows.
    void showPlacing(const std::string& unit, const std::string& tile) override;
    // The overlay's node, for the formation screen to add.
    ember::Node* node() override { return this; }

    // Internal steps, public for their schedules and actions.
    void startTutorial(float delay);
    void nextGetMainDialog();
    void typeDialog(float dt);
    // Aims the pointer at where its target stands now; runs the last
    // dialog's time.
    void update(float dt) override;
    // Also tells the screen inspector while text is being typed out.
    void setTypingState(std::int32_t state);

    // What the pointer shows now, and the point of the arrow (its tip, in
    // the layer's space) while one shows.
    const TutorialPointer& pointer() const { return _pointer; }
    std::optional<ember::Vec2> arrowTip() const;
    // The last dialog is on screen.
    bool showingFarewell() const { return _farewell; }

    // Called with the progress when the dialog reaches a stop point; the
    // host may point the player at what comes next.
    std::function<void(std::int32_t progress)> onStopPoint;

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    ember::Sprite* wideDialog = nullptr;
    ember::Sprite* narrowDialog = nullptr;
    ember::Sprite* arrow = nullptr;
    // Dims and stops the unit's page while a dialog there waits for its
    // tap: a tap anywhere moves the dialog on.
    ember::Node* pageShade = nullptr;
    // A frame drawn around what a dialog rings, as large as it is.
    ember::DrawNode* highlight = nullptr;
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
    // The pointer and the panel for the dialog that follows progress p.
    void arrangePointers(std::int32_t progress);
    void setPointer(const TutorialPointer& pointer);
    void placeArrow(const ember::Rect& target);
    void placeDrag(const ember::Rect& from, const ember::Rect& to);
    void placeRing(const ember::Rect& target);
    // The named node's box in the layer's space, while it shows.
    std::optional<ember::Rect> targetBox(const std::string& name) const;
    void setWaitingForTap(bool waiting);
    // The page shade shows while a dialog of the unit's page waits.
    void updatePageShade();
    ember::Node* addPageShade();
    // Moves a node out of sight.
    static void hide(ember::Node* node);
    // Shows one of the two panels at a point, the other hidden.
    void showPanel(ember::Sprite* panel, const ember::Vec2& at);
    // Makes the label current (with empty text).
    void useLabel(ember::Node* label);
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
    TutorialPointer _pointer;
    // Seconds since the pointer was set: the sway and the drag run on it.
    float _pointerClock = 0.0f;
    bool _farewell = false;
    float _farewellShown = 0.0f;
    std::string _hint;
};
