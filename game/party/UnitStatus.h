// The status panel of the formation screen: one roster unit's face, name,
// class, levels, eight values, special skill, four equipped items and the
// price of its next level, with buttons to the previous and next roster
// unit and to rename it. It also owns the item information box and the item
// held in the hand while one is dragged.
#pragma once

#include <cstdint>
#include <memory>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItemSprite;
class Node;
class Ref;
class Sprite;
}

class FormationScene;
class GameData;
class Item;
struct SaveSlot;
class Unit;
class UserData;

// Where the panel parks the item information box.
inline const ember::Vec2 kParkedInfoBox(-500.0f, -500.0f);
// The icon and the shadow of the item of type t in its slot have the tags
// t + 10 and t + 20 on the panel.
inline constexpr int kEquipIconTagBase = 10;
inline constexpr int kEquipShadowTagBase = 20;

class UnitStatus : public ember::Layer
{
public:
    static UnitStatus* create();
    ~UnitStatus() override;
    bool init() override;
    void onExit() override;

    // Equipment slot i (0 head ... 3 accessory) is centred here, in panel
    // coordinates.
    ember::Vec2 slotCentre(int slot) const;

    // Showing a unit (UnitStatusInfo.cpp) ----------------------------------------

    void setUnit(Unit* unit);
    // Recomputes the unit's values and shows them.
    void refreshUnitInfo(Unit* unit);
    // Enabled while the shown unit is below level 9999 and its level-up
    // price is within the gold.
    void refreshLevelUpButton();

    // Roster navigation -----------------------------------------------------------

    void onRename(ember::Ref* sender);
    void onPreviousUnit(ember::Ref* sender);
    void onNextUnit(ember::Ref* sender);
    // The button's tap: a level bought and saved, with any the hold before
    // it bought.
    void onLevelUp(ember::Ref* sender);
    // Makes the roster unit at rosterIndex the selected and shown one.
    void showRosterUnit();

    // Equipment slot icons and the item box (UnitStatusInfo.cpp) ---------------------

    void removeEquipIcons(const Item* item);
    void addEquipIcons(const Item* item);
    void fillItemInfo(const Item* item);
    void showItemInfo(const Item* item);
    void takeItemInHand(Item* item);
    // Drops the dragged icon and the item in the hand.
    void clearDraggedItem();
    void parkItemInfo();

    // Item drags and sales (UnitStatusDrag.cpp) ------------------------------

    // An item just put into its slot: its icon flies there from the finger.
    void showEquippedItem(Item* item);
    // The slot icons back to their places and shadows.
    void resetEquipIcons();

    // Screen points, in the detail view: taking an equipped item out of its
    // slot, following the finger, and the drop (equip, store, roll back or
    // ask whether to sell).
    bool touchBegan(const ember::Vec2& point);
    bool touchMoved(const ember::Vec2& point);
    bool touchEnded(const ember::Vec2& point);
    // Puts a dragged equipped item back into its slot.
    void rollbackEquipItem();
    // Returns the item in the hand to where it came from and ends its drag
    // (nothing without).
    void returnHeldItem();
    // Credits the item's sell price.
    void sellItem(const Item* item);
    // The answer to the question whether to sell the held item.
    void answerItemSale(bool confirmed);
    // The four slots as tap targets for the screen inspector.
    void addSlotTargets();
    // The screen rectangle that sells what is dropped on it.
    ember::Rect saleBox() const;

    // Level-up (UnitLevelUp.cpp) ------------------------------------------------

    // Every 0.1 s: a held level-up button buys a level each tick from the
    // eleventh on; the levels of a hold are saved once it ends.
    void checkLevelUpHold(float dt);
    // A level for the shown unit's gold, not yet saved.
    void buyLevel();
    // Saves the levels bought since the last save (nothing when there are
    // none); when the save fails they and their price are undone and the
    // screen says so.
    void saveBoughtLevels();
    void playLevelUpEffect();
    void removeEffectNode(ember::Node* node);
    void stopLevelUpParticle(ember::Node* node);
    // Opens the class at level 1 for the shown unit and says so; nothing
    // for 0.
    void announceNewClass(std::int32_t classId);

    // Data -----------------------------------------------------------------------

    ember::Size visibleSize;
    Unit* shownUnit = nullptr;
    std::int32_t draggedSlot = 0;
    std::int32_t rosterIndex = 0;
    std::int32_t levelUpHoldTicks = 0;
    ember::Node* unitNameLabel = nullptr;
    ember::Node* classNameLabel = nullptr;
    ember::Node* specialSkillLabel = nullptr;
    ember::Node* priceLabel = nullptr;
    ember::Node* unitLevelLabel = nullptr;
    ember::Node* classLevelLabel = nullptr;
    // The bar under the portrait holding the class's level and name.
    ember::Node* classBar = nullptr;
    ember::Node* hpLabel = nullptr;
    ember::Node* attackLabel = nullptr;
    ember::Node* magicLabel = nullptr;
    ember::Node* defenceLabel = nullptr;
    ember::Node* magicDefenceLabel = nullptr;
    ember::Node* speedLabel = nullptr;
    ember::Node* criticalLabel = nullptr;
    ember::Node* rangeLabel = nullptr;
    ember::Sprite* faceSprite = nullptr;
    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    FormationScene* owner = nullptr;
    // The slot before the first level not yet saved, and the slot's write
    // count then; null when every level bought is on disk.
    std::unique_ptr<SaveSlot> unsavedLevelsBefore;
    std::uint64_t unsavedLevelsSince = 0;
    // A copy of the dragged item, owned (one reference); null otherwise.
    Item* heldItem = nullptr;
    ember::Node* draggedIcon = nullptr;
    ember::Vec2 lastTouchPoint;
    ember::Sprite* itemInfoBox = nullptr;
    ember::Node* itemNameLabel = nullptr;
    ember::Node* itemRequirementLabel = nullptr;
    ember::Node* itemBonusLabel = nullptr;
    ember::Node* itemSellPriceLabel = nullptr;
    ember::MenuItemSprite* levelUpButton = nullptr;
    ember::MenuItemSprite* previousButton = nullptr;
    ember::MenuItemSprite* nextButton = nullptr;
    ember::MenuItemSprite* renameButton = nullptr;
    ember::Sprite* levelUpCaption = nullptr;
    BoardArt art;

private:
    void buildLabels();
    void buildButtons();
    void buildItemInfoBox();
    bool navigationAllowed() const;
    // Touches reach the panel in the detail view while no page lies over it.
    bool takesTouches() const;
    void followFinger(const ember::Vec2& local, const ember::Vec2& point);
    void dropInventoryItem(const ember::Vec2& point);
    void equipHeldItem();
    void dropEquippedItem(const ember::Vec2& point);
    void askToSellHeldItem();
    // The item in the hand back into its slot or the inventory; the hand
    // is empty after.
    void stowHeldItem();
    // The shown unit written into its roster record.
    void writeBackShownUnit();
};
