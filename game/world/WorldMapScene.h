// The world map screen, the hub between battles: the scrolling map of the
// regions under a frame of bars, the player's rank and ether capacity, the
// gold display, and the buttons to the formation screen, the arena, the
// settings panel and the game service's views. On entry it promotes the
// rank when the points have passed a threshold, asks once for a store
// review, and runs the tutorial overlay until the tutorial is finished.
//
// Its members are split by purpose: creation and layout here
// (WorldMapScene.cpp), the rank and the review prompt (WorldMapRank.cpp),
// touches, the wheel and the back key (WorldMapInput.cpp), and the ways off
// the screen (WorldMapLeave.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/BoardArt.h"
#include "game/ui/PopupSlot.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class Menu;
class MenuItem;
class Scene;
class Sprite;
}

class GameData;
class GoldDisplay;
class OptionLayer;
class StateMapLayer;
class TutorialLayer;
class UserData;
class WorldMapLayer;
class WorldMapScene;

// Registers the world map with the screen router.
void registerWorldMapScreen();

// To the dungeon gate of the stage the game data names, with its music:
// through the world map `owner` once its next screens' pictures are in, or
// straight away without one.
void leaveForGate(WorldMapScene* owner);

class WorldMapScene : public ember::Layer
{
public:
    // A new scene holding a new world map screen; null (logged) when the
    // screen cannot be built, so that the caller keeps the scene it has.
    static ember::Scene* createScene();
    static WorldMapScene* create();
    ~WorldMapScene() override;
    bool init() override;

    // Input (WorldMapInput.cpp) -------------------------------------------

    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesCancelled(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event* event) override;
    // Mouse-wheel notches: one pinch step each.
    void onMouseWheel(int notches);

    // Buttons and pop-ups ---------------------------------------------------

    void formationCallback(ember::Ref* sender);
    void arenaCallback(ember::Ref* sender);
    void serviceCallback(ember::Ref* sender);
    void achievementCallback(ember::Ref* sender);
    void leaderboardCallback(ember::Ref* sender);
    void rankUpCallback(ember::Ref* sender);
    void etherNoticeCallback(ember::Ref* sender);
    void reviewCallback(ember::Ref* sender);
    void closePopCallback(ember::Ref* sender);
    void skipTutorialCallback(ember::Ref* sender);
    void goTitleCallback(ember::Ref* sender);
    void removeCloud(ember::Node* cloud);
    // Fades to another screen through the screen's input: false (logged,
    // the screen staying with every listener) when it cannot be built.
    bool leaveTo(ScreenId screen, float seconds);
    // Runs `leave` once the pictures of `screen` are in (at once when they
    // are; asked for now when the map did not ask ahead), the player's
    // input off meanwhile.
    void whenArtIsIn(ScreenId screen, std::function<void()> leave);

    // Data ------------------------------------------------------------------

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Node* rankPointLabel = nullptr;
    ember::Node* etherLabel = nullptr;
    ember::Sprite* rankBadge = nullptr;
    ember::Size visibleSize;
    ember::Vec2 screenCentre;
    bool servicePanelShown = false;
    ember::Menu* servicePanel = nullptr;
    WorldMapLayer* worldMap = nullptr;
    // The open region map, or null; the map layer opens and closes it.
    StateMapLayer* currentStateMap = nullptr;
    OptionLayer* optionLayer = nullptr;
    GoldDisplay* goldDisplay = nullptr;
    TutorialLayer* tutorialLayer = nullptr;
    // The one pop-up this screen has open.
    PopupSlot popup;
    ember::Menu* formationMenu = nullptr;
    ember::Menu* arenaMenu = nullptr;
    // Where the screen's nodes come from.
    BoardArt art;

protected:
    WorldMapScene() = default;

private:
    // Layout parts of init.
    void registerListeners();
    void loadSheets();
    void addMap();
    void addClouds();
    void addBars();
    void addRank();
    void addEtherCapacity();
    void addButtons();
    void startTutorial();
    // Rank promotion to `level` (WorldMapRank.cpp).
    void promoteRank(std::int32_t level);
    // A button of two frames of the loaded sheets, named for the inspector.
    ember::MenuItem* makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                const std::string& name, const std::function<void(ember::Ref*)>& callback);
    // A label of the character-map digits.
    ember::Node* makeNumberLabel(const std::string& text);
    // Closes and forgets the held pop-up.
    void closePopup();
    // A two-button question whose left button only closes it.
    void openQuestion(std::int32_t messageText, const std::function<void(ember::Ref*)>& confirm,
                      std::int32_t leftText = kTextButtonNo, std::int32_t rightText = kTextButtonYes);
    // Leaves for the screen with the scene id set, the sender disabled;
    // false (the sender enabled again, the scene id as it was) when that
    // screen cannot be built.
    bool leaveFor(ScreenId screen, std::int32_t sceneId, float seconds, ember::Ref* sender);
    void hideServicePanel();
    // Whether the map and the formation and arena buttons ignore input.
    bool isInputLocked() const;
    void setInputLocked(bool locked);
    static void disableSender(ember::Ref* sender);

    ScreenInput _input;
    // The formation screen's pictures and, once the tutorial lets the player
    // reach it, the dungeon gate's, loaded while the map shows.
    NextScreenArt _nextArt;
    // The screen between its bars, where the map shows (empty without them).
    ember::Rect _mapBand;
    // The rank-up pop-up while the slot holds it (compared, never used).
    PopupLayer* _rankUpPopup = nullptr;
};
