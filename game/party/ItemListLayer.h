// The inventory grid of the unit detail page: 5 columns by 50 rows of item
// slots (the 250 places of the saved inventory) with one icon per owned
// item, in the list's order. It follows the finger vertically, coasts after
// the finger leaves and springs back at its ends. Items are taken out by a
// touch (into the status panel's hand) and put back as copies; during a
// sale selection touches mark items instead.
//
// From its construction on, `items` is the screen's inventory; the flows
// that change it write it back to the save slot (UserData::saveInventory).
#pragma once

#include <cstdint>

#include "ember/2d/Layer.h"
#include "ember/base/Vector.h"
#include "game/model/Item.h"
#include "game/ui/BoardArt.h"

class GameData;
class UnitDetail;
class UserData;

// List modes: normal, a sale selection marked item by item, and one that
// began with every item marked.
inline constexpr std::int32_t kListNormal = 0;
inline constexpr std::int32_t kListSale = 1;
inline constexpr std::int32_t kListSaleAll = 2;

inline constexpr int kInventoryColumns = 5;
inline constexpr int kInventoryRows = 50;

class ItemListLayer : public ember::Layer
{
public:
    static ItemListLayer* create();
    ~ItemListLayer() override;
    bool init() override;

    // Centre of cell i (column i mod 5, row i div 5) in grid coordinates.
    static ember::Vec2 cellCentre(int index, float height);

    // Layout and order -------------------------------------------------------

    // The coasting after the finger left, each frame.
    void updateScroll(float dt);
    // Every icon to the cell of its place in `items`; then the red marks.
    void sortInvenItemIcon();
    static bool compareById(const Item* a, const Item* b);
    // Row by row from the top (rows half an icon apart count as one), then
    // left to right, by the icons' positions.
    static bool compareByPosition(const Item* a, const Item* b);
    // Sorts `items` and lays the icons out again.
    void sortById();
    void sortByPosition();
    // Tints red (and flags) what the detail page's unit may not wear.
    void markUnusableItems();

    // Touches (screen points; the move takes the finger's step) -----------

    bool touchBegan(const ember::Vec2& point);
    bool touchMoved(const ember::Vec2& delta);
    bool touchEnded(const ember::Vec2& point);
    // The finger's touch was cancelled: the list keeps no speed and only
    // springs back into its range.
    void stopDrag();

    // Items -----------------------------------------------------------------

    // Takes the item (and its icon nodes) out of the grid; nothing for an
    // item the grid does not hold.
    void removeItem(Item* item);
    // Puts a copy of the item in, its icon at the screen's top right
    // corner; sorted by position when asked. Null for null.
    Item* addItem(const Item* item, bool sort);
    // The save slot's inventory records become the grid's items, in order.
    void writeInventory();
    // Room for `count` more items within the 250 places the save keeps.
    bool hasRoomFor(std::size_t count) const;

    // Sale marks ------------------------------------------------------------

    bool isMarked(Item* item) const { return saleSelection.contains(item); }
    void setMarked(Item* item, bool marked);
    // Every mark gone, the selection empty and the list in normal mode.
    void clearSaleSelection();

    // Data -------------------------------------------------------------------

    bool locked = false;
    ember::Size visibleSize;
    std::int32_t listMode = kListNormal;
    UnitDetail* owner = nullptr;
    std::int32_t listHeight = 0;
    ember::Vec2 scrollPosition;
    ember::Vec2 touchLocation;
    // Where the current touch began (the grid scrolls only for touches
    // that began over it).
    ember::Vec2 touchStartLocation;
    float scrollVelocity = 0.0f;
    // 2 while coasting, 0 at rest.
    std::int32_t scrollState = 0;
    ember::Vector<Item*> items;
    ember::Vector<Item*> saleSelection;
    float scrollDistance = 0.0f;
    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    BoardArt art;

private:
    bool pageLocked() const;
    void placeIcons(Item* item, const ember::Vec2& point);
    // Each icon is a tap target named by its place in the list.
    void nameCells();
};
