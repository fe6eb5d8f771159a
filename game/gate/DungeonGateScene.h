// The dungeon gate: the screen before every battle of the campaign. Its hub
// shows the stage's name, best record and time and reward groups, the
// blessing of the next battle and the end-of-battle vibration option; four
// panels slide over it (the messages, the item shop, the macro shop and the
// hire board). The gate carries out every purchase of its panels, keeps the
// four consumable slots the party takes along, and starts the battle after
// checking the formation.
//
// The screen's members are split by purpose: creation and layout here
// (DungeonGateScene.cpp), the mode switch (GateModes.cpp), purchases and
// consumable slots (GatePurchaseFlow.cpp), the blessing, vibration and
// torches (GateBless.cpp), and leaving and input (GateExits.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "game/gate/GateModes.h"
#include "game/ui/BoardArt.h"
#include "game/ui/PopupSlot.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class Menu;
class MenuItem;
class MenuItemToggle;
class Scene;
class Sprite;
class SpriteBatchNode;
}

class DialogLayer;
class GameData;
class GoldDisplay;
class HireUnitLayer;
class Item;
class ItemShopLayer;
class MacroShopLayer;
class UserData;
struct SaveSlot;

// Registers the gate with the screen router (see GameScreens.cpp).
void registerDungeonGateScreen();

class DungeonGateScene : public ember::Layer
{
public:
    // A new scene holding a new gate for GameData's current region and
    // stage; a stage the campaign does not have leaves for the world map.
    static ember::Scene* createScene();
    static DungeonGateScene* create();
    ~DungeonGateScene() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // Modes (GateModes.cpp) ---------------------------------------------------

    // Switches to a mode (kGateHub to kGateHire); any other number only
    // puts everything out of view.
    void changeModeLayer(int newMode);
    void setBuyEnabled(bool enabled);
    void setHireEnabled(bool enabled);
    void openDialog(ember::Ref* sender);
    void openItemShop(ember::Ref* sender);
    void openMacroShop(ember::Ref* sender);
    void openHire(ember::Ref* sender);
    // The back button: the hub, then the slot is saved (a failure is told).
    void backToHub(ember::Ref* sender);
    void buyButtonCallback(ember::Ref* sender);
    void hireButtonCallback(ember::Ref* sender);

    // Purchases and consumable slots (GatePurchaseFlow.cpp) -------------------

    // A short notice that drops in and goes by itself.
    void showToast(const std::string& text);
    // Asks to confirm a purchase of a kind (kConfirmEquipment, ...), closing
    // any question still open.
    void showPurchaseConfirm(const std::string& text, int kind);
    void onPurchaseCancel(ember::Ref* sender);
    void onPurchaseConfirm(ember::Ref* sender);
    // Saves a purchase made on the slot since `before`; when the save fails
    // the purchase is undone and the player told, and false comes back.
    bool savePurchase(const SaveSlot& before);
    // A consumable or a pack of ten, bought at once into its slot and saved
    // (undone and told when the save fails).
    void buyConsumable(Item* item);
    // A slot button: one consumable of the slot sold back, saved the same
    // way.
    void sellConsumable(ember::Ref* sender);
    void refreshConsumableSlots();

    // Blessing, vibration, torches (GateBless.cpp) ----------------------------

    void toggleBless(ember::Ref* sender);
    void toggleEndVibration(ember::Ref* sender);
    void showBlessAura(bool show);
    void dropBlessToggle(bool drop);
    void addTorchFire(const ember::Vec2& position, ember::Node* parent);

    // Leaving and input (GateExits.cpp) ---------------------------------------

    // The gate button: checks the formation, writes the gate's copy of the
    // slot and opens the battle through the loading screen. When the copy
    // cannot be written the player is told and the gate stays.
    void enterDungeon(ember::Ref* sender);
    void goFormation(ember::Ref* sender);
    // The world button (and the hub's back key): saves the slot and leaves;
    // when the slot cannot be saved the player is told and the gate stays.
    void goWorldMap(ember::Ref* sender);
    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event* event) override;

    // Data ----------------------------------------------------------------------

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    ember::Vec2 visibleOrigin;
    int mode = 0;
    // Lends its texture to the torch fires; never drawn. Released by the
    // destructor.
    ember::SpriteBatchNode* fireBatch = nullptr;
    ember::Menu* mainMenu = nullptr;
    ember::MenuItem* formationButton = nullptr;
    ember::MenuItem* worldButton = nullptr;
    ember::MenuItem* longButtons[4] = {};
    ember::MenuItem* backButton = nullptr;
    ember::MenuItem* buyButton = nullptr;
    ember::MenuItem* hireButton = nullptr;
    ember::MenuItem* gateButton = nullptr;
    ember::Sprite* buyLabel = nullptr;
    ember::Sprite* hireLabel = nullptr;
    ember::MenuItemToggle* blessToggle = nullptr;
    ember::MenuItemToggle* vibrationToggle = nullptr;
    ember::Sprite* blessBoard = nullptr;
    ember::Sprite* blessToggleBoard = nullptr;
    ember::Node* blessCountLabel = nullptr;
    ember::Node* blessTextLabel = nullptr;
    ember::Node* blessAura = nullptr;
    ember::Sprite* inventoryFullNotice = nullptr;
    ember::Sprite* background = nullptr;
    ember::Sprite* gateBoard = nullptr;
    ember::Sprite* newPageMark = nullptr;
    ember::Node* stageTitleLabel = nullptr;
    ember::Node* recordLabel = nullptr;
    // Null in the endless region.
    ember::Node* timeLabel = nullptr;
    ember::Node* rewardLabel = nullptr;
    ember::Menu* slotMenu = nullptr;
    GoldDisplay* goldDisplay = nullptr;
    ItemShopLayer* itemShop = nullptr;
    DialogLayer* dialog = nullptr;
    MacroShopLayer* macroShop = nullptr;
    HireUnitLayer* hirePanel = nullptr;
    // The open purchase question, its tag the kind of purchase.
    PopupSlot popup;
    // The stage is not one of the campaign's: the gate only leaves.
    bool leavingForWorldMap = false;

    // Where the hub's parts stand in this window.
    GateHubLayout hubLayout() const { return GateHubLayout(visibleSize); }

private:
    // Layout parts of init.
    void buildFrame();
    void buildMainMenu();
    void buildGateBoard();
    void fillGateBoard();
    void buildOptionStrip();
    void buildSlotMenu();
    bool buildPanels();
    void buildBlessBoards();
    void buildInventoryNotice();
    ember::MenuItem* makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                const std::string& name, const std::function<void(ember::Ref*)>& callback);
    ember::Node* makeLabel(const std::string& text, const TextStyle& style);
    // The board's labels: a black shadow (2, -2) blurred 3, and with
    // `outlined` a black outline of 2 as well.
    ember::Node* makeBoardLabel(const std::string& text, float fontSize, const ember::Color3B& colour,
                                bool outlined);

    // Mode parts (GateModes.cpp).
    void stopAndHideMovingParts();
    void enterHub();
    // Slides a panel down from above; `arrived` runs when it is in place.
    void slidePanelDown(ember::Node* panel, std::function<void()> arrived = nullptr);
    // Waits, then moves a main-menu button to its place in the mode.
    void bringButton(ember::Node* button, float delay, const ember::Vec2& shown);
    void setButtonEnabled(ember::MenuItem* button, ember::Sprite* caption, bool enabled);

    // Leaving goes through it (GateExits.cpp).
    ScreenInput _input;
    BoardArt _art{BoardArt::Mode::Full, "dungeon gate"};
};
