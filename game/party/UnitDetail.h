// The unit detail page, the main page of the formation screen's detail
// view: on the left the five macro slots of the shown unit as five macro
// bars (a condition and an action button each) with the best, reset, skill
// and folder buttons; on the right the inventory panel with its sale
// buttons. It keeps the records of the pages opened over the screen on its
// behalf (macro picker, skill list, class change page).
//
// The macro picker and the skill list open from here (UnitDetailPages.cpp);
// the bars are dragged to reorder the slots (UnitDetailBars.cpp); the
// inventory grid with its sale buttons is UnitDetailInventory.cpp's. The
// class change page is opened by the formation screen's button.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Vector.h"
#include "game/ui/BoardArt.h"

namespace ember {
class Menu;
class MenuItem;
class MenuItemSprite;
class MenuItemToggle;
class Node;
class Ref;
}

class BattleMacroLayer;
class ClassChangeLayer;
class FormationScene;
class GameData;
class ItemListLayer;
class SkillListLayer;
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
// The pale plates under an empty half's word.
inline constexpr int kConditionPlateTag = 2011;
inline constexpr int kActionPlateTag = 2012;
inline constexpr const char* kEmptyMacroPlate = "macroEmptyPlate.png";
inline const ember::Vec2 kEmptyMacroPlateInset(0.0f, 1.0f);
// A half's picture draws its frame line within 7 points of its edges; the
// plate keeps inside it.
inline constexpr float kMacroHalfFrame = 7.0f;
// The inside of the frame of a half standing at `centre`, `size` large.
inline ember::Rect macroHalfInside(const ember::Vec2& centre, const ember::Size& size)
{
    return ember::Rect(centre.x - size.width / 2 + kMacroHalfFrame, centre.y - size.height / 2 + kMacroHalfFrame,
                       std::max(0.0f, size.width - 2 * kMacroHalfFrame),
                       std::max(0.0f, size.height - 2 * kMacroHalfFrame));
}

// Where a bar's two halves stand on it, and how far left of the bar a
// finger still takes it.
inline const ember::Vec2 kBarConditionCentre(83.0f, 47.0f);
inline const ember::Vec2 kBarActionCentre(247.0f, 47.0f);
inline constexpr float kBarReachLeft = 40.0f;

inline constexpr std::int32_t kNoEditingSlot = -99;

class UnitDetail : public ember::Layer
{
public:
    static UnitDetail* create();
    ~UnitDetail() override;
    bool init() override;
    void update(float dt) override;

    // Macro bars ---------------------------------------------------------------

    // Bar N of the slots from the top is "macro.slot.N", N from 1; its
    // halves "macro.slot.N.condition" and "macro.slot.N.action". The names
    // follow the bars as they move.

    // Shows the unit's five slots: conditions by their names, actions by
    // the display rule (skills by their own names); empty halves grey.
    void refreshMacroBars(Unit* unit);
    void redrawMacroBars();
    // The bars slide in when the detail view opens.
    void playOpenAnimation();
    void layoutMacroBars();
    // Where the macro panel stands in the detail view, and where the macro
    // bars' left ends are: laid out for the window, before any drawing
    // smaller.
    ember::Vec2 macroPanelPlace() const;
    float macroBarsLeft() const;
    // The code a bar's button holds (its user data).
    static std::int32_t codeOf(const ember::MenuItem* button);
    static void storeCode(ember::Node* button, std::int32_t code);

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
    // The picker's choice (kind 0 condition, 1 action) into the edited
    // slot of the shown unit and its bar; the empty code (0) empties both
    // halves.
    void setMacroCode(std::int32_t kind, std::int32_t code);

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

    // Touches: dragging a bar reorders the slots --------------------------------------

    // A bar is taken at once by a touch on it, or up to 40 points left of
    // it, that its halves' buttons do not take; its corner follows the
    // finger, and at the drop the bars take their slots in the order of
    // their heights. The drag ends in the mode it began in (idle, or the
    // class change page, which stays open).

    bool touchBegan(const ember::Vec2& point);
    bool touchMoved(const ember::Vec2& point);
    bool touchEnded(const ember::Vec2& point);
    // The drop: the bars take the slots in the order of their heights,
    // highest first, and the unit's five pairs follow.
    void reorderMacroBars();
    // A bar in the hand goes back to its slot; the order stays.
    void putBackDraggedBar();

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
    // The inventory grid (behind its mask) and the class change page while
    // it is open.
    ItemListLayer* itemListLayer = nullptr;
    ClassChangeLayer* classChangeLayer = nullptr;
    // The open macro picker and skill list; null while closed.
    BattleMacroLayer* macroPicker = nullptr;
    SkillListLayer* skillListLayer = nullptr;
    ember::Sprite* draggedBar = nullptr;
    BoardArt art;

private:
    void buildMacroBars();
    void buildMacroPanelButtons();
    void buildInventoryPanelButtons();
    // One of the two side panels, its picture stretched to the panel's
    // height with its corners whole, and its title along its top.
    ember::Sprite* buildSidePanel(const char* title);
    // The inventory grid behind its clipping mask.
    void buildInventoryGrid();
    // The common start of the inventory buttons: false while they may not
    // act; else the item box is parked and the click plays.
    bool inventoryButtonPressed();
    bool tutorialFinished() const;
    void parkOverlays();
    // Removes a page opened over the screen (when open) and gives the
    // controls back.
    void closePage(ember::Layer* page);
    void openMacroPicker(ember::Ref* sender, std::int32_t kind);
    // The close button of the picker and the skill list; it takes the name
    // of the page it closes ("macro.close", "skills.close").
    ember::MenuItem* closeButton() const;
    // Places an overlay of the lists (backdrop, cursor, close button) at a
    // point of the full-size layout, drawn at the lists' size.
    void placeWithLists(ember::Node* node, const ember::Vec2& point);
    // The overlay dimmer fades in over the screen.
    void dimScreen();
    // Touches are the bars' only while no page over the screen and no item
    // drag holds them.
    bool takesTouches() const;
    // Ends a bar drag with the bars where they are; the grid moves again.
    void dropDraggedBar();
    void pickUpBar(ember::Sprite* bar);
    void nameMacroBar(ember::Sprite* bar, int slot);

    // The mode a bar drag returns to (idle, or the class change page).
    std::int32_t _dragStartMode = kDetailIdle;
};
