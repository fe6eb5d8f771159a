// The unit detail page, the main page of the formation screen's detail
// view: on the left the five macro slots of the shown unit as five macro
// bars (a condition and an action button each) with the best, reset, skill
// and folder buttons; on the right the inventory panel with its sale
// buttons. It keeps the records of the pages opened over the screen on its
// behalf (macro picker, skill list, class change page).
//
// The inventory grid, the macro picker, the skill list, the class change
// page and the macro folders are pages of their own; until they exist the
// buttons that open them are entry points that do nothing (marked below).
#pragma once

#include <cstdint>

#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Vector.h"
#include "game/battle/BoardArt.h"

namespace ember {
class Menu;
class MenuItem;
class MenuItemSprite;
class MenuItemToggle;
class Node;
class Ref;
}

class ClassChangeLayer;
class FormationScene;
class GameData;
class ItemListLayer;
class Unit;
class UserData;

// The page's modes.
inline constexpr std::int32_t kDetailIdle = 0;
inline constexpr std::int32_t kDetailMacroPicker = 1;
inline constexpr std::int32_t kDetailBarDrag = 2;
inline constexpr std::int32_t kDetailItemDrag = 3;
inline constexpr std::int32_t kDetailEquipDrag = 4;
inline constexpr std::int32_t kDetailSkillList = 5;
inline constexpr std::int32_t kDetailClassChange = 6;
inline constexpr std::int32_t kDetailFolders = 7;

// Children of a macro bar.
inline constexpr int kBarMenuTag = 1000;
inline constexpr int kConditionButtonTag = 1001;
inline constexpr int kActionButtonTag = 1002;
inline constexpr int kConditionLabelTag = 2001;
inline constexpr int kActionLabelTag = 2002;

inline constexpr std::int32_t kNoEditingSlot = -99;

class UnitDetail : public ember::Layer
{
public:
    static UnitDetail* create();
    ~UnitDetail() override;
    bool init() override;
    void update(float dt) override;

    // Macro bars ---------------------------------------------------------------

    // Shows the unit's five slots: conditions by their names, actions by
    // the display rule (skills by their own names); empty halves grey.
    void refreshMacroBars(Unit* unit);
    void redrawMacroBars();
    // The bars slide in when the detail view opens.
    void playOpenAnimation();
    void layoutMacroBars();
    static std::int32_t codeOf(const ember::MenuItem* button);

    // Buttons --------------------------------------------------------------------

    void onConditionButton(ember::Ref* sender);
    void onActionButton(ember::Ref* sender);
    void onBestMacros(ember::Ref* sender);
    void onResetMacros(ember::Ref* sender);
    void onSkillButton(ember::Ref* sender);
    void onSellButton(ember::Ref* sender);
    void onSaleToggle(ember::Ref* sender);
    void onSelectAll(ember::Ref* sender);
    void onSortButton(ember::Ref* sender);
    void onCloseButton(ember::Ref* sender);
    void toggleMacroFolder(ember::Ref* sender);
    void setControlsEnabled(bool enabled);

    // Pages over the screen -----------------------------------------------------------

    // Adds the close button, the list backdrops, the cursor, the dimmer and
    // the tap marker to the formation screen, parked off the screen.
    void createMacroOverlays();
    void closeMacroPicker();
    void closeSkillList();

    // Inventory (UnitDetailInventory.cpp) ------------------------------------------

    // The inventory is in its normal mode (no sale selection).
    bool inventoryInNormalMode() const;
    // Ends a sale selection: no marks, the toggle off, the grade panel
    // parked with its toggles off.
    void endSaleSelection();
    // A grade panel toggle: marks or unmarks its group of items.
    void selectItemsByGrade(ember::Ref* sender);
    // The answer to the question whether to sell the marked items.
    void answerMarkedSale(bool confirmed);

    // Touches (macro bar drag; nothing yet) ----------------------------------------

    bool touchBegan(const ember::Vec2& point);
    bool touchMoved(const ember::Vec2& point);
    bool touchEnded(const ember::Vec2& point);

    // Data ---------------------------------------------------------------------------

    bool locked = false;
    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    ember::Vec2 touchLocation;
    std::int32_t mode = kDetailIdle;
    std::int32_t previousMode = kDetailIdle;
    std::int32_t editingSlot = kNoEditingSlot;
    std::int32_t barX = 0;
    std::int32_t barTopY = 0;
    std::int32_t barSpacing = 82;
    ember::Vector<ember::Sprite*> macroBars;
    ember::Vector<ember::Sprite*> slotNumbers;
    FormationScene* owner = nullptr;
    Unit* unit = nullptr;
    ember::MenuItemSprite* bestButton = nullptr;
    ember::MenuItemSprite* resetButton = nullptr;
    ember::MenuItemSprite* skillButton = nullptr;
    ember::MenuItemSprite* folderButton = nullptr;
    ember::MenuItemSprite* sortButton = nullptr;
    ember::MenuItemSprite* sellButton = nullptr;
    ember::MenuItemSprite* allButton = nullptr;
    ember::MenuItemToggle* saleToggle = nullptr;
    ember::Menu* closeMenu = nullptr;
    ember::Node* macroListBackdrop = nullptr;
    ember::Node* macroCursor = nullptr;
    ember::Node* tapMarker = nullptr;
    ember::Node* overlayDimmer = nullptr;
    ember::Node* skillListBackdrop = nullptr;
    ember::Sprite* macroPanel = nullptr;
    ember::Sprite* inventoryPanel = nullptr;
    ember::Sprite* inventoryMask = nullptr;
    // Pages of their own (the inventory grid, the macro picker, the class
    // change page, the skill list); null until they are built and opened.
    ItemListLayer* itemListLayer = nullptr;
    ember::Layer* macroPicker = nullptr;
    ClassChangeLayer* classChangeLayer = nullptr;
    ember::Layer* skillListLayer = nullptr;
    ember::Sprite* draggedBar = nullptr;
    BoardArt art;

private:
    void buildMacroBars();
    void buildMacroPanelButtons();
    void buildInventoryPanelButtons();
    // The inventory grid behind its clipping mask.
    void buildInventoryGrid();
    bool tutorialFinished() const;
    void parkOverlays();
    // Removes a page opened over the screen and gives the controls back.
    void closePage(ember::Layer*& page);
};
