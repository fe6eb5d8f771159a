// The arena's hub screen: the player's standing (ranking or "Unranked", top
// percentage, wins, defeats, points, the timer to the next entry), the
// nickname and flag, the comment, the entry button with a flame per entry,
// the best list, and the bottom buttons. It hosts the match history, the
// full ranking, another player's details and the versus screen, starts the
// conversation with the ranking server and takes its replies.
//
// It works in modes: home, match history, full ranking and battle loading;
// another player's details open as an overlay over the mode shown.
//
// The members are split by purpose: creation and layout here
// (ArenaScene.cpp), modes and leaving (ArenaSceneModes.cpp), the entries
// and the ranking match (ArenaSceneEntries.cpp), the replies of the server
// and the pop-ups they open (ArenaSceneReplies.cpp), and the input
// (ArenaSceneInput.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Vector.h"
#include "game/arena/ArenaListeners.h"
#include "game/ui/BoardArt.h"
#include "game/ui/PopupSlot.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class Menu;
class MenuItemSprite;
class Scene;
class SpriteBatchNode;
}

class ArenaLoadingLayer;
class GameData;
class GoldDisplay;
class HistoryMatchLayer;
class RankDetailLayer;
class RankViewLayer;
class RankerInfoLayer;
class UserData;

// Modes (`mode`).
inline constexpr int kArenaHome = 0;
inline constexpr int kArenaHistory = 5;
inline constexpr int kArenaRanking = 6;
// The buttons of another player's details (showMenuButtons only).
inline constexpr int kArenaDetails = 7;
inline constexpr int kArenaBattleLoading = 8;

// Where another player's details lie: over the hub, the dimmer, the frame
// and the bottom buttons (the back and friendly buttons keep taking their
// taps: the details have no input of their own).
inline constexpr int kRankerInfoZ = 18;

// The tag of the entry refill's question.
inline constexpr int kRefillQuestionTag = 509;

class ArenaScene : public ember::Layer, public ArenaScreenListener
{
public:
    // A new scene holding a new arena screen.
    static ember::Scene* createScene(BoardArt::Mode artMode = BoardArt::Mode::Full);
    static ArenaScene* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    ~ArenaScene() override;
    bool init() override;
    // The screen's input starts once it is on stage: whoever opened it may
    // have cleared every listener after building it.
    void onEnter() override;

    // Modes and buttons (ArenaSceneModes.cpp) ---------------------------------

    void changeModeLayer(int newMode);
    void hideMenuButtons();
    void showMenuButtons(int forMode);
    // Where a bottom button hides and where it shows.
    ember::Vec2 hiddenButtonPosition(const ember::MenuItemSprite* button) const;
    ember::Vec2 shownButtonPosition(const ember::MenuItemSprite* button) const;

    void formationCallback(ember::Ref* sender);
    void worldCallback(ember::Ref* sender);
    void historyCallback(ember::Ref* sender);
    void rankDetailCallback(ember::Ref* sender);
    void backCallback(ember::Ref* sender);
    void friendlyCallback(ember::Ref* sender);
    void commentCallback(ember::Ref* sender);
    // A row of one of the lists: that player's details.
    void requestPlayerInfo(const std::string& nickname);
    // Leaves for another screen (the listeners go, the screen no longer
    // takes replies); false, and the screen stays, when that screen cannot
    // be built.
    bool leaveTo(ScreenId screen, float fadeSeconds);
    // Back from the battle loading to the home mode when no battle starts:
    // the versus screen goes, the timer, the gold and the taps come back.
    void leaveBattleLoading();

    // Entries and the ranking match (ArenaSceneEntries.cpp) ------------------

    void arenaEnterCallback(ember::Ref* sender);
    void tickEntryTimer(float dt);
    void redrawArenaEnterCount();
    void drawArenaEnterCount() override;
    void playFireEffect(const ember::Vec2& position, ember::Node* parent);
    void refillEntryCallback(ember::Ref* sender);
    void showConfirmPopup(std::int32_t textId, int tag);
    void confirmPopupCallback(ember::Ref* sender);

    // Replies and pop-ups (ArenaSceneReplies.cpp) ------------------------------

    void showServerClosed() override;
    void startRegistration() override;
    void showIdentity() override;
    void onAccountCreated() override;
    void onNicknameTaken() override;
    void onAccountCreateFailed() override;
    void showStanding(const ArenaStandingView& standing) override;
    void showErrorAndLeave(std::int32_t textId) override;
    void showBestList() override;
    void appendRankRows() override;
    void hideLoadingLabel() override;
    void showHistory() override;
    void showPlayerInfo() override;
    void onOpponentReady() override;
    void onBattleStartFailed() override;
    void showServerUnanswered() override;
    void showRankPageUnanswered() override;
    void showHistoryUnanswered() override;
    void showPlayerInfoUnanswered() override;

    void showLoadingLabel();
    void nicknameOkCallback(ember::Ref* sender);
    void leaveArenaCallback(ember::Ref* sender);
    void closePopupCallback(ember::Ref* sender);
    void commentOkCallback(ember::Ref* sender);
    void battleStartFailedCallback(ember::Ref* sender);
    void showToast(std::int32_t textId);

    // Input (ArenaSceneInput.cpp) ----------------------------------------------

    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesCancelled(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event* event) override;

    // Data ---------------------------------------------------------------------

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    bool inputLocked = false;
    bool touchMoved = false;
    bool rankerInfoOpen = false;
    ember::Vec2 touchPoint;
    ember::Vec2 touchStart;
    ember::Size visibleSize;
    ember::Vec2 visibleOrigin;
    int mode = kArenaHome;
    int modeButtonOffset = 242;
    ember::Node* loadingLabel = nullptr;
    ember::Node* nicknameLabel = nullptr;
    ember::Node* rankLabel = nullptr;
    ember::Node* winLabel = nullptr;
    ember::Node* defeatLabel = nullptr;
    ember::Node* pointLabel = nullptr;
    ember::Node* commentLabel = nullptr;
    ember::Node* entryTimerLabel = nullptr;
    ember::Node* rankPercentLabel = nullptr;
    // Retained here, never shown: its texture feeds the entry flames (null
    // without the picture).
    ember::SpriteBatchNode* fireBatch = nullptr;
    ember::Sprite* background = nullptr;
    ember::Sprite* rankInfoBox = nullptr;
    // The rank box's x: w - 230, or against the right edge on the 853-point
    // design, too narrow for it beside the best list.
    float rankBoxX = 0.0f;
    ember::Sprite* flagSprite = nullptr;
    ember::MenuItemSprite* formationButton = nullptr;
    ember::MenuItemSprite* worldButton = nullptr;
    ember::MenuItemSprite* enterButton = nullptr;
    ember::MenuItemSprite* historyButton = nullptr;
    ember::MenuItemSprite* rankingButton = nullptr;
    ember::MenuItemSprite* backButton = nullptr;
    ember::MenuItemSprite* friendlyButton = nullptr;
    ember::MenuItemSprite* commentButton = nullptr;
    GoldDisplay* goldDisplay = nullptr;
    PopupSlot popup;
    ember::Vector<ember::Sprite*> entryFlames;
    RankViewLayer* rankView = nullptr;
    HistoryMatchLayer* historyLayer = nullptr;
    RankDetailLayer* rankDetailLayer = nullptr;
    RankerInfoLayer* rankerInfoLayer = nullptr;
    ArenaLoadingLayer* loadingLayer = nullptr;
    ember::Sprite* dimmer = nullptr;
    // The lower edge of the top bar, which holds the title and the gold.
    float headerBottom = 0.0f;

protected:
    explicit ArenaScene(BoardArt::Mode artMode) : art(artMode, "arena") {}

    BoardArt art;

private:
    // Layout parts of init.
    void buildFrame();
    // A window over a list (its child) that cuts it at the bottom buttons
    // and at `top`.
    ember::Node* makeListWindow(ember::Node* list, float top);
    void buildBottomMenu();
    void buildRankBox();
    void fitRankBoxBesideList();
    // The best list's width: its bar picture's.
    float bestListWidth();
    void buildEntryButton(ember::Node* box);
    void buildStandingLabels(ember::Node* box);
    void addLoadingLabel();
    // One bottom button with its caption.
    ember::MenuItemSprite* makeBottomButton(const std::string& name, const std::string& caption,
                                            const std::function<void(ember::Ref*)>& callback);
    // Opens a pop-up in the slot at the screen's centre.
    void openPopup(PopupLayer* popup);
    // A pop-up button's press: false when no pop-up is open (the press is
    // ignored); otherwise the button is turned off, the click plays and the
    // pop-up closes.
    bool closePressedPopup(ember::Ref* sender);
    // Locks (or unlocks) every list layer that exists.
    void lockLists(bool locked);
    // The history and full ranking out of sight and locked.
    void parkListLayers();
    // The nickname pop-up, holding `typed` (what the player sent before a
    // refusal) ready to be changed or sent again.
    void showRegistrationPopup(float delay, const std::string& typed = {});

    ScreenInput _input;
    // The nickname last sent to the server, until it is answered.
    std::string _sentNickname;
    ember::Menu* _bottomMenu = nullptr;
};
