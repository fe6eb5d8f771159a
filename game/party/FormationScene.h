// The party management screen: the formation board with the roster, the
// unit status panel, and the unit detail page with its macro slots and
// inventory. Opened from the world map, the dungeon gate, the result screen
// and the arena, each of which records in GameData where confirming returns
// to; confirming saves the current formation set and the slot and fades
// back there.
//
// The screen is split by purpose: construction and layout here
// (FormationScene.cpp), its bottom buttons and the switch between the board
// view and the detail view (FormationButtons.cpp), touch routing and the
// per-frame check (FormationTouch.cpp), and notices, questions, renaming
// and the back key (FormationPopups.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"
#include "game/ui/PopupSlot.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class MenuItemSprite;
class Node;
class Ref;
class Scene;
class Sprite;
class Touch;
}

class FormationTutorial;
class GameData;
class ItemTypeSelectLayer;
class MacroFolderLayer;
class UnitDetail;
class UnitSet;
class UnitStatus;
class UserData;
struct SaveSlot;

// Registers the formation screen with the screen router.
void registerFormationScreen();

class FormationScene : public ember::Layer
{
public:
    static ember::Scene* createScene();
    static FormationScene* create();
    ~FormationScene() override;
    bool init() override;

    // Buttons and views (FormationButtons.cpp) -------------------------------------

    void onConfirm(ember::Ref* sender);
    void onDetail(ember::Ref* sender);
    void onBack(ember::Ref* sender);
    void onClassChange(ember::Ref* sender);
    void onDischarge(ember::Ref* sender);
    void showDetail(bool detail);
    void closeClassChangeLayer();

    // The detail view (the detail page and the status panel) stands as its
    // layout places it, unless the window is too narrow for its three panels
    // (the macro bars would start past its left edge): there it is drawn
    // smaller with its left end just inside the window, which keeps the
    // folder button beside the macro folders' column. The macro picker and
    // the skill list, which start about 500 points left of the middle, are
    // drawn smaller about the window's middle on windows narrower than 1000
    // points. Pages keep working in their full-size layout's points: touches
    // on the view go in through screenToDetail, and what the screen places
    // beside the view or the lists comes out through detailToScreen or
    // listToScreen.
    ember::Vec2 screenToDetail(const ember::Vec2& point) const;
    ember::Vec2 detailToScreen(const ember::Vec2& point) const;
    ember::Vec2 listToScreen(const ember::Vec2& point) const;
    // Draws `node`, a page of the detail view standing at `position`, at the
    // view's size (or, when not `fitted`, at its own).
    void fitToDetailView(ember::Node* node, const ember::Vec2& position, bool fitted) const;
    // Draws `node`, the macro picker or the skill list standing at
    // `position`, at the lists' size.
    void fitToLists(ember::Node* node, const ember::Vec2& position) const;
    // The screen confirming leaves for, by the recorded return scene (2 world
    // map, 9 arena, 8 result screen, anything else the dungeon gate).
    static ScreenId returnScreen(std::int32_t returnScene);

    // Touches (FormationTouch.cpp) ----------------------------------------------------

    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    // What the finger began ends as if it had been lifted where it went
    // down: a unit, an item or a bar in the hand goes back, the lists stop.
    void onTouchesCancelled(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    // A unit, an item or a macro bar is in the hand: the buttons that would
    // leave the view, change the shown unit or rebuild the screen wait
    // until it is put down.
    bool handHolds() const;
    void update(float dt) override;
    // Where a dragged unit leaves the board.
    void showSmokeEffect(const ember::Vec2& point);
    void removeEffectNode(ember::Node* node);

    // Notices, questions, renaming and the back key (FormationPopups.cpp) --------

    // A short notice in the middle of the screen.
    void showToast(const std::string& text, float seconds);
    // The screen's one yes/no question; the tag says what the right button
    // (confirm) does: 503 discharge the shown unit.
    void showYesNoPopup(const std::string& message, int tag);
    // Saves a change that moved gold (a sale, a class change, a discharge)
    // made on the slot since `before`. When the save fails the change is
    // undone: the slot goes back to `before` and the screen is built anew
    // from it, which tells the player; false then.
    bool saveGoldChange(const SaveSlot& before);
    // The same, with the shown unit and the bag written into the slot
    // first, also after an equip that so far lives only in memory: the
    // saved slot then holds every item exactly once.
    bool saveShownUnitAndGold(const SaveSlot& before);
    void popupCancelCallback(ember::Ref* sender);
    void popupConfirmCallback(ember::Ref* sender);
    // The shown unit's name, at most 8 UTF-16 units (7 when it starts with
    // a CJK character).
    void openRenamePopup();
    void renameConfirmCallback(ember::Ref* sender);
    // Leaving the tutorial from its back-key question.
    void skipTutorialCallback(ember::Ref* sender);
    void onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event* event) override;

    // The class change page and its purchase (FormationClassChange.cpp) -------

    // The first press of the class change button opens the page.
    void openClassChangePage();
    // A further press offers the class in front (question tag 504).
    void offerClassChange();
    // The confirmed change: gold, class, a weapon the class cannot hold to
    // the inventory, macros, records, a save, and the screen built anew.
    void changeClass();
    // The class change button and its caption, white or greyed.
    void setClassChangeButtonEnabled(bool enabled);

    // Data -----------------------------------------------------------------------

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    bool touchMoved = false;
    ember::Vec2 touchLocation;
    ember::Vec2 touchStartLocation;
    ember::Size visibleSize;
    // 0 board view, 1 detail view.
    std::int32_t viewMode = 0;
    ember::Sprite* dimmer = nullptr;
    // The screen's title at the top left.
    ember::Sprite* titleSprite = nullptr;
    UnitStatus* unitStatus = nullptr;
    UnitSet* unitSet = nullptr;
    UnitDetail* unitDetail = nullptr;
    // Parked off the screen until a sale selection shows it.
    ItemTypeSelectLayer* itemTypeSelectLayer = nullptr;
    // Parked off the screen until the detail page's folder button shows it.
    MacroFolderLayer* macroFolderLayer = nullptr;
    ember::MenuItemSprite* confirmButton = nullptr;
    ember::MenuItemSprite* detailButton = nullptr;
    ember::MenuItemSprite* backButton = nullptr;
    ember::MenuItemSprite* classChangeButton = nullptr;
    ember::MenuItemSprite* dischargeButton = nullptr;
    ember::Sprite* classChangeLabel = nullptr;
    // The open question of the screen (or the name input); empty when none.
    PopupSlot popup;
    // The overlay while the tutorial runs on this screen; null otherwise.
    FormationTutorial* tutorialLayer = nullptr;
    ember::Sprite* goldBar = nullptr;
    ember::Node* goldLabel = nullptr;
    // The detail view's size and the point it is drawn smaller about (its
    // size 1 where the window is wide enough for it).
    float detailScale = 1.0f;
    ember::Vec2 detailPivot;
    // The macro picker's and the skill list's size (about the window's
    // middle, at the detail panels' height): 1 from 1000 points up.
    float listScale = 1.0f;
    BoardArt art;

private:
    void buildBackdrop();
    void buildButtons();
    void buildGoldLabel();
    void refreshGoldLabel();
    void openInDetailView();
    // The detail view's size and pivot for the window (detailScale,
    // detailPivot).
    void fitDetailViewToWindow();
    ember::Vec2 listPivot() const;
    // Back to the board view, writing the shown unit back and saving.
    void leaveDetailView();
    // The answer to the discharge question: the unit's items go to the
    // inventory, its refund to the gold, the unit leaves and the screen is
    // built again.
    void dischargeShownUnit();
    // What declining a question does (the item held for a sale returns).
    void declineQuestion(int tag);
    // The screen replaced by a new one (it stays when none can be built).
    void rebuildScreen();
    // Fades (0.3 s) to the screen, through the screen's input: false, with
    // this screen staying and listening, when it cannot be built.
    bool leaveTo(ScreenId screen);
    bool tutorialFinished() const;

    ScreenInput _input;
    double _shownGold = -1.0;
};

// The game goes to the background: levels a held button bought on the
// running formation screen are saved (undone and told when the save fails).
// False when no formation screen runs.
bool saveHeldLevelsForBackground();
