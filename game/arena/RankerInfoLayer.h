// Another player's arena details, over the arena screen: nickname and flag,
// ranking, wins, defeats, points and comment, and the uploaded party on a
// small board of 3 by 4 tiles. One unit at a time is described in the unit
// panel (face, class, levels, the main statistics, passive skill, the four
// equipment icons) and the macro panel; tapping a unit selects it, tapping
// an equipment icon shows the item's panel.
//
// Made anew for every opening; it shows placeholders until the reply about
// the player it was opened for arrives (a reply about anyone else is not
// shown). It has no buttons: the arena screen's back and friendly buttons
// act on it, and taps reach it through tapAt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/arena/ArenaBoard.h"

namespace ember {
class Sprite;
}

class Item;

class RankerInfoLayer : public ArenaBoardLayer
{
public:
    static RankerInfoLayer* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    bool init() override;

    // Fills the layer from GameData's player record when it is the player
    // this layer asks about (`nickname`); once only.
    void showPlayerInfo();
    void selectUnit(Unit* unit);
    MapTile* tileAt(const ember::Vec2& point) const;
    void showItemInfo(Item* item);
    void addItemIcon(Item* item);
    void removeItemIcon(Item* item);
    void showUnitStatus(Unit* unit);
    void showUnitMacros(Unit* unit);
    // A tap on the layer (the arena screen routes it here).
    bool tapAt(const ember::Vec2& point);

    // The centre of equipment slot k (1 head ... 4 accessory).
    ember::Vec2 equipmentSlot(std::int32_t part) const;
    // Whether the details of the player asked about are shown, so that a
    // friendly match can be fought against them.
    bool hasPlayer() const { return _shown; }
    // The player's details could not be asked or got no reply: a line
    // between the nickname bar and the board says so (the placeholders
    // stay, and the friendly match waits for the details).
    void showUnanswered(const std::string& text);
    // That line, or null.
    ember::Node* unansweredLine = nullptr;

    // The player asked about; only a reply about them is shown.
    std::string nickname;
    ember::Vec2 touchPoint;
    ember::Vec2 boardOrigin;
    // Always one of `units`, or null before the first is selected.
    Unit* selectedUnit = nullptr;

    ember::Sprite* faceSprite = nullptr;
    ember::Sprite* flagSprite = nullptr;
    ember::Sprite* cursor = nullptr;
    ember::Sprite* itemPanel = nullptr;
    ember::Node* classLevelLabel = nullptr;
    ember::Node* classNameLabel = nullptr;
    ember::Node* levelLabel = nullptr;
    ember::Node* unitNameLabel = nullptr;
    ember::Node* hpLabel = nullptr;
    ember::Node* attackLabel = nullptr;
    ember::Node* magicLabel = nullptr;
    ember::Node* defenceLabel = nullptr;
    ember::Node* magicDefenceLabel = nullptr;
    ember::Node* speedLabel = nullptr;
    ember::Node* criticalLabel = nullptr;
    ember::Node* rangeLabel = nullptr;
    ember::Node* passiveLabel = nullptr;
    std::array<ember::Node*, 5> conditionLabels{};
    std::array<ember::Node*, 5> actionLabels{};
    // The pale plates under the macro halves, shown under an empty one
    // (its dark grey word reads on them).
    std::array<ember::Sprite*, 5> emptyConditionPlates{};
    std::array<ember::Sprite*, 5> emptyActionPlates{};
    ember::Node* rankLabel = nullptr;
    ember::Node* winLabel = nullptr;
    ember::Node* defeatLabel = nullptr;
    ember::Node* pointLabel = nullptr;
    ember::Node* commentLabel = nullptr;
    ember::Node* nicknameLabel = nullptr;
    ember::Node* itemNameLabel = nullptr;
    ember::Node* itemInfoLabel = nullptr;
    ember::Node* itemStatLabel = nullptr;
    ember::Node* sellPriceLabel = nullptr;

protected:
    explicit RankerInfoLayer(BoardArt::Mode artMode) : ArenaBoardLayer(artMode) {}

private:
    // Layout parts of init.
    void buildUnitPanel();
    void buildMacroPanel();
    void buildStanding();
    void buildItemPanel();
    // Named areas over the tiles and the equipment slots.
    void addTapTargets();
    void putCursorOver(const Unit* unit);
    void hideItemPanel();

    bool _shown = false;
    // Where the unit panel's centre stands: the equipment slots follow it
    // (the panel's picture draws their sockets).
    float _unitPanelX = 0.0f;
};
