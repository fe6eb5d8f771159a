/*
 * Lays out items and units as a fixed sequence of values in the save stream and checks what was
 * read. The readers take the fields in exactly the order the writers put them, without names or
 * tags, so a change on one side must be made on the other, and it alters the file format. Reading
 * does not judge the values; the two problem functions do that afterwards, returning "" for a good
 * record and otherwise the first fault found.
 */
#include "game/save/SaveRecordStream.h"

#include <algorithm>

#include "game/model/ClassTable.h"
#include "game/model/DataTables.h"
#include "game/model/Unit.h"
#include "game/save/SaveSlot.h"
#include "game/save/SaveStream.h"

namespace {

// Both ends belong to the range of valid consumable ids.
constexpr std::int32_t kFirstConsumable = 5001;
constexpr std::int32_t kLastConsumable = 5004;

} // namespace

void writeItemRecord(SaveWriter& out, const ItemRecord& item)
{
    // An empty item still takes its twelve places, or every later field would shift. Zeros are
    // written whatever the other fields still hold, so leftovers of a removed item do not reach
    // the file.
    if (item.type == kItemNone) {
        for (int i = 0; i < 12; ++i) out.put(0);
        return;
    }
    for (const std::int32_t value : {item.type, item.level, item.itemId, item.weaponType, item.reqLevel, item.attack,
                                     item.magic, item.defence, item.magicDefence, item.hp, item.speed,
                                     item.specialSkill}) {
        out.put(value);
    }
}

// Pointers let one list fill the fields; its order must stay that of writeItemRecord.
ItemRecord readItemRecord(SaveReader& in)
{
    ItemRecord item;
    for (std::int32_t* field : {&item.type, &item.level, &item.itemId, &item.weaponType, &item.reqLevel,
                                &item.attack, &item.magic, &item.defence, &item.magicDefence, &item.hp, &item.speed,
                                &item.specialSkill}) {
        *field = in.next();
    }
    return item;
}

void writeUnitRecord(SaveWriter& out, const UnitRecord& unit)
{
    out.put(unit.classId);
    out.put(unit.unitId);
    out.put(unit.level);
    out.put(unit.killCount);
    writeUnitBody(out, unit);
}

// Leaves out the four leading values, so a caller that uses it directly must first put class id,
// unit id, level and kill count if readUnitRecord is to read the result.
void writeUnitBody(SaveWriter& out, const UnitRecord& unit)
{
    // Apart from the skills, the lists are written without a count, so their lengths in UnitRecord
    // are part of the format.
    for (const float growth : unit.growth) out.putGrowth(growth);
    for (const std::int32_t level : unit.classLevels) out.put(level);
    // Cut to the bound the reader accepts, since a longer list would make the whole file
    // unreadable. The count written and the loop below must use this same number.
    const std::size_t skills = std::min(unit.skills.size(), static_cast<std::size_t>(kMaxCodeListLength));
    out.put(static_cast<std::int32_t>(skills));
    for (std::size_t i = 0; i < skills; ++i) out.put(unit.skills[i]);
    for (const ItemRecord& item : unit.equipment) writeItemRecord(out, item);
    for (const std::int32_t condition : unit.conditions) out.put(condition);
    for (const std::int32_t action : unit.actions) out.put(action);
    out.putString(unit.name);
}

UnitRecord readUnitRecord(SaveReader& in)
{
    UnitRecord unit;
    unit.classId = in.next();
    unit.unitId = in.next();
    unit.level = in.next();
    unit.killCount = in.next();
    for (float& growth : unit.growth) growth = in.growth();
    for (std::int32_t& level : unit.classLevels) level = in.next();
    const std::int32_t skills = in.count(kMaxCodeListLength, "skill");
    // Stops as soon as the reader has failed, so data that ends early does not fill the list with
    // meaningless codes.
    for (std::int32_t i = 0; i < skills && !in.failed(); ++i) unit.skills.push_back(in.next());
    for (ItemRecord& item : unit.equipment) item = readItemRecord(in);
    for (std::int32_t& condition : unit.conditions) condition = in.next();
    for (std::int32_t& action : unit.actions) action = in.next();
    unit.name = in.string();
    return unit;
}

// Without a filled item table, equipment passes unchecked; empty items and consumables are tested
// either way.
std::string itemRecordProblem(const ItemRecord& item, const DataTables* tables)
{
    const std::string id = "item " + std::to_string(item.itemId) + " of type " + std::to_string(item.type);
    switch (item.type) {
    case kItemNone:
        return item == ItemRecord{} ? "" : "an empty item with data";
    case kItemHead:
    case kItemBody:
    case kItemWeapon:
    case kItemAccessory: {
        if (!tables || tables->items().empty()) return "";
        // The table key: type x 10000 plus the item's number (its id's last
        // three digits; the level adds whole thousands).
        const ItemInfo* info = tables->findItem(item.type * 10000 + item.itemId % 1000);
        // For a type value of 3, ids 15, 1015 and 2015 all look up 30015, so the level part of the
        // id is not tested here. The id must also be positive, because the remainder alone would
        // let 0 through as item number 0.
        return info && info->ItemType == item.type && item.itemId > 0 ? "" : id + " is not in the item table";
    }
    case kItemConsumable:
        return item.itemId >= kFirstConsumable && item.itemId <= kLastConsumable ? "" : id + " is no consumable";
    default:
        return id + " has no such type";
    }
}

// Tests the unit's own numbers only; its equipment has to go through itemRecordProblem item by
// item.
std::string unitRecordProblem(const UnitRecord& unit)
{
    const std::string id = "unit " + std::to_string(unit.unitId);
    if (unit.classId < 1 || unit.classId > kPlayerClassCount) {
        return id + " has class " + std::to_string(unit.classId) + ", no player class";
    }
    if (unit.level < 1 || unit.level > kMaxUnitLevel) return id + " has level " + std::to_string(unit.level);
    if (unit.unitId < kFirstUnitId) return id + " has an id below " + std::to_string(kFirstUnitId);
    if (unit.killCount < 0) return id + " has a negative kill count";
    // Unlike the unit's own level, which starts at 1, a class level may be 0.
    const bool levelsInRange = std::all_of(unit.classLevels.begin(), unit.classLevels.end(),
                                           [](std::int32_t level) { return level >= 0 && level <= kMaxUnitLevel; });
    if (!levelsInRange) return id + " has a class level outside 0 to " + std::to_string(kMaxUnitLevel);
    return "";
}
