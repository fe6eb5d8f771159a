// The formation board of the formation screen: twelve tiles (3 columns by 4
// rows) on which units from the roster stand, the used capacity against the
// formation capacity, and the arrows between the five formation sets the
// save slot keeps. It owns the roster strip and knows which roster unit is
// selected. Units are placed, moved, swapped and removed by dragging
// (UnitSetDrag.cpp).
//
// Capacity counts each placed unit's class `ratio`, not its cost.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "ember/2d/Layer.h"
#include "ember/base/Vector.h"
#include "game/model/Unit.h"
#include "game/ui/BoardArt.h"
#include "game/ui/MapTile.h"

namespace ember {
class Node;
class Ref;
class Sprite;
}

class FormationScene;
class GameData;
class UnitListLayer;
class UserData;

inline constexpr int kBoardColumns = 3;
inline constexpr int kBoardRows = 4;
inline constexpr int kFormationSetCount = 5;

class UnitSet : public ember::Layer
{
public:
    static UnitSet* create();
    ~UnitSet() override;
    bool init() override;


    // Board -----------------------------------------------------------------

    // Twelve tiles, row by row, each at (60c - 60r, -60 + 30c + 30r) from
    // the board origin.
    void createTiles();
    // The tile whose diamond (120 wide, 60 high) holds the point strictly
    // inside; the diamond's edges belong to no tile. Null for none.
    MapTile* getTileAt(const ember::Vec2& point) const;
    // Lower units draw in front: z-order trunc(1000 - y).
    static void updateZOrder(ember::Node* node);
    // Where a unit standing on the tile is drawn.
    ember::Vec2 standingPoint(const MapTile* tile) const;

    // Formation sets ------------------------------------------------------------

    // Writes the board into the current set, in placement order.
    void saveFormation();
    // Places the current set's units. Entries whose unit left the roster,
    // or that name no tile of the board, are skipped.
    void loadFormation();
    // The used capacity and its label (red above the capacity).
    void updateCapacity();
    // Saves the board into set n and empties it.
    void clearBoard(std::int32_t setNumber);
    // The arrows: the board goes into the set it shows, then the set before
    // or after it (wrapping from 1 to 5 and back) is shown.
    void previousSet(ember::Ref* sender);
    void nextSet(ember::Ref* sender);

    // Drag (UnitSetDrag.cpp) -------------------------------------------------------

    // Shows the selected roster unit in the status panel; a unit not on the
    // board is handed to the finger as an invisible copy when asked, one on
    // the board is marked.
    void selectRosterUnit(bool pickUp);
    bool touchBegan(const ember::Vec2& point);
    bool touchMoved(const ember::Vec2& point);
    // The drop: place, replace, move, swap, or remove when off the board.
    bool touchEnded(const ember::Vec2& point, bool moved);
    // The unit in the hand goes back where the finger took it: a board
    // unit stands on its tile again, a roster copy goes. Nothing without.
    void putBackHeldUnit();
    // The finger's touch was cancelled: the unit in the hand goes back and
    // the roster moves again.
    void touchCancelled();

    // The placed unit with the unit id, or standing on the tile; null when
    // none.
    Unit* findPlacedUnit(std::int32_t unitId) const;
    Unit* placedUnitOn(const MapTile* tile) const;
    static MapTile* tileOf(const Unit* unit);
    void hideSelectCursor();
    // The inspector names of the first roster unit not on the board and of
    // a free tile, the front row's middle first: the drag the tutorial
    // shows next. Empty names when either is missing.
    std::pair<std::string, std::string> nextPlacement() const;

    // Data ---------------------------------------------------------------------

    ember::Size visibleSize;
    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    std::int32_t usedCapacity = 0;
    // 1 to 5.
    std::int32_t currentSetNumber = 1;
    ember::Node* capacityLabel = nullptr;
    ember::Sprite* boardArt = nullptr;
    ember::Sprite* capacityBackdrop = nullptr;
    ember::Sprite* setMarker = nullptr;
    ember::Vec2 setDotPositions[kFormationSetCount];
    ember::Vector<MapTile*> tiles;
    ember::Vector<Unit*> placedUnits;
    // A roster unit (not a board copy); the one the status panel shows.
    Unit* selectedUnit = nullptr;
    // The unit under the finger: a roster copy or a placed unit.
    Unit* heldUnit = nullptr;
    ember::Vec2 boardOrigin;
    ember::Vec2 lastTouchPoint;
    ember::Sprite* selectCursor = nullptr;
    ember::Sprite* setNumberSprite = nullptr;
    UnitListLayer* unitListLayer = nullptr;
    FormationScene* owner = nullptr;
    BoardArt art;

private:
    void showSetNumber();
    void switchToSet(std::int32_t setNumber);
    // Adds the unit and its shadow to the board at the point.
    void standUnit(Unit* unit, const ember::Vec2& point);
    void removeFromBoard(Unit* unit);
    void markRosterUnit(std::int32_t unitId, bool joined);
    void moveCursorOver(Unit* unit);
};
