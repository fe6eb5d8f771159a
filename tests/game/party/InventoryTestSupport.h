// Helpers of the inventory, level-up and class change tests: the formation
// screen's slot with its first unit (a level 7 soldier) wearing four items,
// an inventory of numbered items, the texts of the questions and notices,
// and the screen points of the detail view (inventory cells, equipment
// slots, the inventory side, the sale box). Every item carries a serial
// number in its hit points, so that an item can be followed wherever it
// goes and counted in memory and on disk.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "FormationTestSupport.h"
#include "ember/2d/text/Label.h"
#include "game/party/ItemListLayer.h"
#include "game/party/ItemTypeSelectLayer.h"

namespace inventorytest {

using formationtest::kHeight;
using formationtest::kWidth;

// An item of the fixture's table (head 3, body 1, sword 1, accessory 5)
// with its serial; accessories are always of level 1.
inline ItemRecord item(std::int32_t type, std::int32_t serial, std::int32_t level = 1, std::int32_t requiredLevel = 1)
{
    static const std::map<std::int32_t, std::int32_t> numbers = {
        {kItemHead, 3}, {kItemBody, 1}, {kItemWeapon, 1}, {kItemAccessory, 5}};
    ItemRecord made;
    made.type = type;
    made.level = type == kItemAccessory ? 1 : level;
    made.itemId = type * 10000 + made.level * 1000 + numbers.at(type);
    made.weaponType = type == kItemWeapon ? 1 : 0;
    made.reqLevel = requiredLevel;
    made.hp = serial;
    made.defence = 2;
    return made;
}

// The serials of the first unit's four fixture items.
inline constexpr std::int32_t kWornHead = 1;
inline constexpr std::int32_t kWornBody = 2;
inline constexpr std::int32_t kWornWeapon = 3;
inline constexpr std::int32_t kWornAccessory = 4;

class InventoryTest : public formationtest::FormationTest
{
protected:
    void SetUp() override
    {
        FormationTest::SetUp();
        if (IsSkipped()) return;
        gametest::FixtureTables tables = gametest::FixtureTables::standard();
        tables.texts.insert(tables.texts.end(),
                            {{10002, "Yes", "", ""},
                             {21011, "All units", "", ""},
                             {21249, "%s only", "", ""},
                             {21392, "Ether -%d", "", ""},
                             {21290, "Not enough gold", "", ""},
                             {21340, "The inventory is full", "", ""},
                             {20003, "Shield Bash", "", ""},
                             {21227, "Thief", "", ""},
                             {21226, "Scout", "", ""},
                             {30111, "Discharge for %d gold?", "", ""},
                             {30112, "Sell for %d gold?", "", ""},
                             {30113, "%s learned %s", "", ""},
                             {30131, "%s is open", "", ""},
                             {30132, "Locked: ", "", ""},
                             {30133, "soldier and archer 6", "", ""},
                             {30156, "That is its class", "", ""},
                             {30157, "Change for %d gold to %s?", "", ""}});
        adjustTables(tables);
        writeTables(tables);
        ASSERT_TRUE(game()->loadDataTables());

        UnitRecord& first = user->roster[0];
        first = formationtest::record(1, 10001, 7);
        first.equipment = {item(kItemHead, kWornHead), item(kItemBody, kWornBody),
                           item(kItemWeapon, kWornWeapon, 1, 5), item(kItemAccessory, kWornAccessory)};
        fillInventory(10);
    }

    // A test's own changes to the tables before they are loaded.
    virtual void adjustTables(gametest::FixtureTables&) {}

    // Items 101, 102, ... of the four types in turn (head first).
    void fillInventory(int count)
    {
        user->inventory.clear();
        for (int i = 0; i < count; ++i) user->inventory.push_back(item(1 + i % 4, 101 + i));
    }

    // The screen on the detail view of its first unit, slid in.
    FormationScene* openDetail()
    {
        user->save(kSaveKindSlot);
        screen = openFormation();
        if (!screen) return nullptr;
        screen->onDetail(screen->detailButton);
        frames(30);
        grid = screen->unitDetail->itemListLayer;
        status = screen->unitStatus;
        return screen;
    }

    // Where the icon of the grid's item i stands on the screen.
    static ember::Vec2 cellPoint(int index)
    {
        return ember::Vec2(kWidth / 2 + 154.0f, 0.0f) + ItemListLayer::cellCentre(index, kHeight);
    }
    // The centre of equipment slot i on the screen.
    static ember::Vec2 slotPoint(int slot)
    {
        return ember::Vec2(2.0f, kHeight / 2 + 15.0f) +
               ember::Vec2(static_cast<float>(static_cast<int>(kWidth / 2 - 96.0f) + 62 * slot), -80.0f);
    }
    static ember::Vec2 saleBoxPoint() { return ember::Vec2(kWidth / 2 + 174.0f, kHeight / 2 - 200.0f); }
    // A point on the panel that is neither the inventory side nor the box.
    static ember::Vec2 panelPoint() { return ember::Vec2(600.0f, 300.0f); }

    // The serials of the grid's items in their order.
    std::vector<std::int32_t> gridSerials() const
    {
        std::vector<std::int32_t> serials;
        for (const Item* held : grid->items) serials.push_back(held->hp);
        return serials;
    }

    // The serials the unit wears, head to accessory (0 for an empty slot).
    static std::vector<std::int32_t> worn(const Unit* unit)
    {
        std::vector<std::int32_t> serials;
        for (const Item* piece : unit->equipment) serials.push_back(piece ? piece->hp : 0);
        return serials;
    }
    static std::vector<std::int32_t> worn(const UnitRecord& unit)
    {
        std::vector<std::int32_t> serials;
        for (const ItemRecord& piece : unit.equipment) serials.push_back(piece.type != kItemNone ? piece.hp : 0);
        return serials;
    }

    // How often each serial is in the slot: its inventory and every unit's
    // equipment.
    static std::map<std::int32_t, int> itemCounts(const SaveSlot& slot)
    {
        std::map<std::int32_t, int> counts;
        for (const ItemRecord& record : slot.inventory) {
            if (record.type != kItemNone) ++counts[record.hp];
        }
        for (const UnitRecord& unit : slot.roster) {
            for (const ItemRecord& record : unit.equipment) {
                if (record.type != kItemNone) ++counts[record.hp];
            }
        }
        return counts;
    }

    // Every serial of the fixture (the four worn and the inventory's)
    // exactly once, less the ones sold.
    std::map<std::int32_t, int> expectedCounts(int inventoryCount, const std::vector<std::int32_t>& sold) const
    {
        std::map<std::int32_t, int> counts;
        for (std::int32_t serial : {kWornHead, kWornBody, kWornWeapon, kWornAccessory}) counts[serial] = 1;
        for (int i = 0; i < inventoryCount; ++i) counts[101 + i] = 1;
        for (std::int32_t serial : sold) counts.erase(serial);
        return counts;
    }

    PopupLayer* question() const { return screen ? screen->popup.get() : nullptr; }
    static std::string message(const PopupLayer* popup)
    {
        return popup && popup->popLabel ? popup->popLabel->getString() : std::string();
    }
    // The text of the newest pop-up on the screen (toasts included).
    std::string lastNotice() const
    {
        const std::vector<PopupLayer*> shown = popups(screen);
        return shown.empty() ? std::string() : message(shown.back());
    }

    FormationScene* screen = nullptr;
    ItemListLayer* grid = nullptr;
    UnitStatus* status = nullptr;
};

} // namespace inventorytest
