// The screen after a single-player battle: stage and time, the wave gauge,
// the gold and rank points counting up, the packs opening one by one, the
// three best units with their level-up, then the ways on (world map or
// title or epilogue, retry, next stage, formation). An inventory panel lets
// the player look at the reward items and sell some before leaving.
//
// What the result grants and records is BattleRewards'; the screen reveals
// it frame by frame and calls it. Split by purpose: building (this file's
// .cpp), the reveal (ResultReveal.cpp), the unit rows and effects
// (ResultUnitRows.cpp), the leaving buttons (ResultLeaving.cpp), the
// inventory panel with the screen's touches (ResultInventoryPanel.cpp) and
// its pop-ups (ResultSaleQuestion.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/Vector.h"
#include "game/result/BattleRewards.h"
#include "game/ui/BoardArt.h"
#include "game/ui/PopupSlot.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class EventListener;
class Menu;
class MenuItemToggle;
class Scene;
class SpriteBatchNode;
}

class GameData;
class Item;
class Unit;
class UserData;

// The reveal's steps: nothing until the screen has faded in, the wave gauge
// and clock, gold, rank points, the packs, the unit rows and buttons, the
// buttons sliding in, and the interactive step the screen stays in.
enum ResultStep : int
{
    kResultWaiting = 0,
    kResultWaves = 1,
    kResultGold = 2,
    kResultPoints = 3,
    kResultPacks = 4,
    kResultUnits = 5,
    kResultButtonsIn = 6,
    kResultReady = 7,
};

// Inventory picking: none, one by one, everything.
enum ResultSelectMode : int
{
    kSelectNone = 0,
    kSelectPick = 1,
    kSelectAll = 2,
};

// The sale question's pop-up tag.
inline constexpr int kSellPopupTag = 502;

class ResultScene : public ember::Layer
{
public:
    // A new scene holding a new result screen.
    static ember::Scene* createScene(BoardArt::Mode artMode = BoardArt::Mode::Full,
                                     RewardDraw draw = sharedRewardDraw());
    // An autoreleased screen built by init; null when it cannot be built.
    static ResultScene* create(BoardArt::Mode artMode = BoardArt::Mode::Full, RewardDraw draw = sharedRewardDraw());
    ~ResultScene() override;
    bool init() override;
    // Starts the screen's input (touches and the inventory panel) the first
    // time the screen is on stage.
    void onEnter() override;

    // The reveal (ResultReveal.cpp) -------------------------------------------

    void update(float dt) override;
    // The smoke puff of an opened pack.
    void openItemPack(const ember::Vec2& position);

    // Unit rows and effects (ResultUnitRows.cpp) -------------------------------

    void showLevelEffect(const ember::Vec2& position, Unit* unit, float delay);
    // Removes an effect's node from the screen.
    void removeNode(ember::Node* node);
    // Stops an effect's emission and removes it half a second later.
    void finishParticle(ember::Node* particle);

    // Leaving (ResultLeaving.cpp) ------------------------------------------------

    void goWorldMap(ember::Ref* sender);
    void goFormation(ember::Ref* sender);
    void retryStage(ember::Ref* sender);
    void goNextStage(ember::Ref* sender);

    // Inventory panel and touches (ResultInventoryPanel.cpp) ---------------------

    void onTrash(ember::Ref* sender);
    void onSelectToggle(ember::Ref* sender);
    void onSelectAll(ember::Ref* sender);
    void onSort(ember::Ref* sender);
    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    // Fills the info panel for an item and places it by the touch.
    void showItemInfo(Item* item);
    void setItemInfo(Item* item);
    // Lays the reward icons out in the grid, in list order.
    void sortInvenItemIcon();
    // Takes a reward item's icon and shadow off the screen (an item not in
    // the reward list is left alone).
    void removeRewardIcon(Item* item);
    bool isPicked(const Item* item) const;

    // Pop-ups (ResultSaleQuestion.cpp) --------------------------------------------

    // A yes/no question; the answer reaches the two callbacks below.
    void showConfirmPopup(const std::string& message, int tag);
    void cancelPopupCallback(ember::Ref* sender);
    void confirmPopupCallback(ember::Ref* sender);

    // Data ------------------------------------------------------------------------

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    // What the battle grants; built in init.
    std::unique_ptr<BattleRewards> rewards;
    ember::Size visibleSize;
    ember::Vec2 touchPoint;
    ember::Sprite* background = nullptr;
    ember::Sprite* waveGauge = nullptr;
    ember::Sprite* waveCursor = nullptr;
    int step = kResultWaiting;
    int selectMode = kSelectNone;
    // Per step: gauge pixels, shown gold, shown points, pack index.
    std::int32_t counter = 0;
    std::int32_t shownSeconds = 0;
    // Frames waited between packs.
    int frameTick = 0;
    // Packs shown (GameData's pack count at init, at most 30).
    std::int32_t packCount = 0;
    // The battle clock as the screen opened.
    std::int32_t battleSeconds = 0;
    bool skipAnimation = false;
    ember::Node* goldLabel = nullptr;
    ember::Node* pointLabel = nullptr;
    ember::Node* waveLabel = nullptr;
    ember::Node* timeLabel = nullptr;
    // Only its texture is used, for the smoke puffs; held by the screen.
    ember::SpriteBatchNode* smokeBatch = nullptr;
    ember::Vector<ember::Sprite*> packSprites;
    ember::Vector<ember::Sprite*> rewardIcons;
    ember::Vector<ember::Sprite*> rewardShadows;
    ember::Vector<Item*> selectedItems;
    // The level label of each unit row, in row order.
    ember::Vector<ember::Node*> unitLevelLabels;
    Item* touchedItem = nullptr;
    ember::MenuItem* worldButton = nullptr;
    ember::MenuItem* retryButton = nullptr;
    ember::MenuItem* formationButton = nullptr;
    // Null unless the next stage is offered.
    ember::MenuItem* nextButton = nullptr;
    ember::MenuItem* trashButton = nullptr;
    ember::MenuItem* allButton = nullptr;
    ember::MenuItem* sortButton = nullptr;
    ember::MenuItemToggle* selectToggle = nullptr;
    ember::Sprite* itemInfoPanel = nullptr;
    ember::Sprite* clickHint = nullptr;
    ember::Node* itemNameLabel = nullptr;
    ember::Node* itemInfoLabel = nullptr;
    ember::Node* itemStatLabel = nullptr;
    ember::Node* itemPriceLabel = nullptr;
    // The trash, pick, all and sort buttons' menu.
    ember::Menu* inventoryMenu = nullptr;
    // The open sale question, if any.
    PopupSlot popup;
    BoardArt art;

protected:
    ResultScene(BoardArt::Mode artMode, RewardDraw draw) : art(artMode, "result"), _draw(std::move(draw)) {}

private:
    // Layout parts of init (ResultScene.cpp).
    void buildHeader();
    void buildWaveGauge();
    void buildCounts();
    void buildPacks();
    void buildInfoPanel();
    void buildClickHint();
    void buildBlessSparkle();
    // A label in the language font, or in the numbers' font.
    ember::Node* makeLabel(const std::string& text, const TextStyle& style);
    ember::Node* makeNumberLabel(const std::string& text, float fontSize);
    // A button of two frames with a caption frame on it.
    ember::MenuItem* makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                const std::string& captionFrame, const ember::MenuItem::Callback& callback);
    // Transparent now, fading in over the screen's first two seconds.
    void fadeInLater(ember::Node* node);
    void playEffect(const std::string& path) const;

    // Reveal steps (ResultReveal.cpp).
    void revealWaves();
    // Gold or points; the step after it follows once the count is shown.
    void revealCount(ember::Node* label, std::int32_t target, bool gold);
    void revealPacks();
    void revealUnitsAndButtons();
    void placeClickHint();

    // ResultUnitRows.cpp
    void addUnitRow(Unit* unit, int row);

    // ResultLeaving.cpp
    void buildLeavingButtons();
    // Commits and sets GameData for the button, then changes the scene;
    // when the result could not be saved the screen says so and stays.
    void leaveFor(ResultButton button, ember::Ref* sender);
    // Replaces the scene, through a short fade, by the screen given; the
    void changeScene(ember::Scene* next);

    // ResultInventoryPanel.cpp
    void buildInventoryMenu();
    // Every reward item unpicked, the pick list emptied, the toggle back.
    void unpickAll();
    void setPicked(Item* item, bool picked);
    // Sells the picked items and closes the gaps they leave.
    void sellPickedItems();

    // ResultSaleQuestion.cpp
    // The open question's tag, once: disables the pressed button, clicks
    // and closes the question; -1 when none is open.
    int closeQuestion(ember::Ref* sender);
    // A toast: the result is not saved, try again.
    void showSaveFailure();

    RewardDraw _draw;
    bool _listening = false;
    ScreenInput _input;
};

// Registers the result screen with the screen router.
void registerResultScreen();
