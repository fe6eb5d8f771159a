// The title screen: the title art fading in stage by stage, the start
// button (a new game, the saved game, the result of a battle that ended
// before the game was closed, or the question over a battle left
// unfinished), the store link, the game-service panel (achievements,
// leaderboard, cloud load and save) and the back key's exit question. Its
// creation is the first use of the save slot, which loads it or starts a new
// game.
//
// While a cloud copy runs the screen is busy: a progress pop-up shows and
// the back key only clicks. A copy that ends well rebuilds the title screen
// (after a load, from the file just written); one that fails says so in a
// toast and leaves the screen as it was.
#pragma once

#include <cstdint>

#include "ember/2d/Layer.h"
#include "ember/base/EventKeyboard.h"
#include "ember/math/Geometry.h"
#include "game/platform/CloudCopy.h"
#include "game/platform/GameServiceViews.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/BoardArt.h"
#include "game/ui/PopupSlot.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class Menu;
class MenuItemSprite;
class Node;
class Ref;
class Scene;
}

class GameData;
class UserData;

// Registers the title screen with the screen router.
void registerTitleScreen();

class TitleScene : public ember::Layer, public CloudCopyScreen, public GameServiceViewHost
{
public:
    static ember::Scene* createScene();
    static TitleScene* create();
    TitleScene() = default;
    ~TitleScene() override;
    bool init() override;

    // Buttons.
    void startGameCallback(ember::Ref* sender);
    void moreGamesCallback(ember::Ref* sender);
    void gameCenterCallback(ember::Ref* sender);
    void achievementCallback(ember::Ref* sender);
    void leaderboardCallback(ember::Ref* sender);
    void cloudLoadCallback(ember::Ref* sender);
    void cloudSaveCallback(ember::Ref* sender);
    // Pop-up buttons.
    void pop_abandonBattleCallback(ember::Ref* sender);
    void pop_resumeBattleCallback(ember::Ref* sender);
    void pop_closeCallback(ember::Ref* sender);
    void pop_exitCallback(ember::Ref* sender);
    void pop_cloudSaveCallback(ember::Ref* sender);
    void pop_cloudLoadCallback(ember::Ref* sender);

    void showCloudSavePopup();
    void showCloudLoadPopup();
    void goWorldMap();
    // Per-frame polls of a running copy.
    void pollCloudSave(float delta);
    void pollCloudLoad(float delta);
    void onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event* event) override;

    // The end of a cloud copy.
    void cloudCopyDone() override;
    void cloudCopyFailed(std::int32_t toastTextId) override;
    // The achievements pop-up of the game-service panel.
    void showGameServiceView(GameServiceView view, const GameServiceSummary& summary) override;

    bool gameCenterOpen() const { return isGameCenterOpen; }
    bool busy() const { return isBusy; }
    PopupLayer* openPopup() { return popup.get(); }
    PopupLayer* progressPopup() { return waitPopup.get(); }
    ember::Menu* gameServicePanel() const { return gameCenterMenu; }

private:
    void buildTitleArt(float ox, float oy);
    void buildStartMenu();
    // A button's word, in the player's language, on its face.
    void addCentredCaption(ember::Node* button, const char* caption);
    void buildGameServiceMenus();
    // The notice that the load passed over a file that could not be read,
    // or left records out; once per load.
    void tellOfLoadProblems();
    ember::MenuItemSprite* button(const char* normalFrame, const char* selectedFrame,
                                  void (TitleScene::*callback)(ember::Ref*));
    // A question of the text with the two buttons 10001 and 10002.
    void openQuestion(std::int32_t textId, void (TitleScene::*left)(ember::Ref*),
                      void (TitleScene::*right)(ember::Ref*));
    void startCloudCopyWithProgress(CloudCopyDirection direction);
    // Leaves for the screen with a fade; false when the screen cannot be
    // built (this one then stays).
    bool leaveFor(ScreenId screen, float fadeSeconds);
    // The save slot; made again after a cloud load replaced it.
    UserData* user();
    void closeGameServicePanel();

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    bool isGameCenterOpen = false;
    bool isBusy = false;
    ember::Size winSize;
    // The open question or notice, and the progress banner of a copy.
    PopupSlot popup;
    PopupSlot waitPopup;
    ember::Menu* gameCenterMenu = nullptr;
    // The back key; its listener outlives the screen unless removed.
    ScreenInput _input;
    BoardArt _art{BoardArt::Mode::Full, "title"};
    // The pictures of the screen the start button opens (the prologue of a
    // new game, else the world map), loading while the title shows; a press
    // before they are in waits for them.
    NextScreenArt _startArt;
    ember::Ref* _startPressedBy = nullptr;
    // A waiting press stands only while the title stays as the player left
    // it: anything asked of it since (a question, a notice, a copy, another
    // way out) is the player's later word, and drops the press.
    void forgetWaitingStart();
};
