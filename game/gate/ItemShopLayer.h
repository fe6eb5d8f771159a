// The dungeon gate's item shop: two shelves, eight pieces of equipment of
// the stage's shop group at its item level, and the four consumables
// singly and by ten. A tap selects an offer (the panel's buy button with
// its bouncing cursor moves onto it and an info box opens beside it); a
// second tap there, or the gate's buy button, buys it through the gate.
// The offers are made once, with the gate, and stay until it goes.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Layer.h"
#include "ember/base/Vector.h"
#include "game/model/Item.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItem;
class Sprite;
}

class DungeonGateScene;
class GameData;
class UserData;

class ItemShopLayer : public ember::Layer
{
public:
    static ItemShopLayer* create();
    ~ItemShopLayer() override;
    bool init() override;

    // A tap at a point of the panel; always taken.
    bool onTouch(const ember::Vec2& location);
    // Nothing selected: the buy button and the info boxes out of view.
    void resetSelection();
    // Fills the info box of the item's kind (nothing for null).
    void setItemInfo(Item* item);
    // The equipment of a column in the stage's shop group.
    std::int32_t getStockItemId(int column) const;
    void placeItemIcon(Item* item, const ember::Vec2& position);
    void addPriceLabel(std::int32_t price, const ember::Vec2& position);
    // The buy step: refused with a notice, bought at once (a consumable) or
    // asked for (equipment).
    void onBuyButton(ember::Ref* sender);

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    DungeonGateScene* gate = nullptr;
    int stageIndex = 0;
    // Equipment of columns 0 to 7, each followed by the consumable of its
    // column.
    ember::Vector<Item*> items;
    // 0 to 7 equipment, 8 to 15 consumables; -99 none.
    int selectedTag = -99;
    Item* selectedItem = nullptr;
    ember::Sprite* cursor = nullptr;
    ember::MenuItem* buyButton = nullptr;
    ember::Sprite* equipBox = nullptr;
    ember::Sprite* consumableBox = nullptr;
    ember::Node* equipName = nullptr;
    ember::Node* equipRequirements = nullptr;
    ember::Node* equipStats = nullptr;
    ember::Node* equipPrice = nullptr;
    ember::Node* consumableName = nullptr;
    ember::Node* consumableDescription = nullptr;
    ember::Node* consumablePrice = nullptr;

private:
    void buildInfoBoxes();
    // An info box out of view with its name, main text and price labels.
    ember::Sprite* addInfoBox(const std::string& frame, const ember::Color3B& nameColour, ember::Node*& name,
                              ember::Node*& text, ember::Node*& price);
    void buildBuyButton();
    // A label of the language font in an info box.
    ember::Node* addBoxLabel(ember::Sprite* box, const std::string& text, float fontSize,
                             const ember::Size& wrapSize, const ember::Vec2& position, const ember::Vec2& anchor,
                             const ember::Color3B& colour);

    BoardArt _art{BoardArt::Mode::Full, "item shop"};
};
