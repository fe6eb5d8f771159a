/*
 * Turns a SaveSlot into the slot's stream and back. encodeSaveSlot and decodeSaveSlot walk the
 * same sequence of values, and no value carries a name, so a change to the order or number in one
 * must be made in the other. Decoding has two stages: a fault in the layout stops the reader and
 * makes the whole slot unreadable, while a record that reads well but holds bad values costs only
 * itself, because SlotChecker repairs or drops it afterwards. Encoding runs no such checks; it
 * only cuts lists to their bounds.
 */
#include "game/save/SaveSlot.h"

#include <algorithm>

#include "ember/base/Log.h"
#include "game/save/SaveRecordStream.h"
#include "game/save/SaveStream.h"

namespace {

// Shorter files are not a slot (a new slot is several hundred values).
constexpr std::size_t kMinSlotBytes = 40;
constexpr std::int32_t kFirstQuickSlotItem = 5001;
constexpr std::int32_t kLastQuickSlotItem = 5004;

// The screens keep every list within its bound; should one not, what is cut
// off is at least named in the log.
template <typename T>
std::size_t boundedSize(const std::vector<T>& list, std::int32_t bound, const char* what)
{
    // The caller writes this result as the count and then exactly that many elements, so the two
    // agree. With 260 items and a bound of 250 the last ten are lost; written uncut, the count of
    // 260 would fail SaveReader::count and make the whole file unreadable.
    const auto kept = static_cast<std::size_t>(bound);
    if (list.size() <= kept) return list.size();
    ember::log("save slot: %zu %s, %zu kept; the rest is not written", list.size(), what, kept);
    return kept;
}

void putZeros(SaveWriter& out, int count)
{
    for (int i = 0; i < count; ++i) out.put(0);
}

// Fixes what fails the checks of the items, units and indices, and says so.
class SlotChecker
{
public:
    SlotChecker(SaveSlotDecoding& result, const DataTables* tables) : _result(result), _tables(tables) {}

    // Expects a slot whose stream was read whole. The roster is cleaned before the next unit id is
    // judged, so a unit left out has no say in it.
    void check()
    {
        SaveSlot& slot = _result.slot;
        // The value indexes `formations`, so 0 to 4 pass and 5 is refused.
        if (slot.currentFormation < 0 || slot.currentFormation >= kFormationCount) {
            refuse("current formation " + std::to_string(slot.currentFormation) + " does not exist; 0 is used");
            slot.currentFormation = 0;
        }
        for (int i = 0; i < kQuickSlotCount; ++i) {
            const std::int32_t item = slot.quickSlotItem[i];
            // 0 marks an empty quick slot and passes. For a refused item the count is cleared too,
            // so no count is left without its item.
            if (item != 0 && (item < kFirstQuickSlotItem || item > kLastQuickSlotItem)) {
                refuse("quick slot " + std::to_string(i + 1) + " holds item " + std::to_string(item) +
                       ", no consumable; the slot is emptied");
                slot.quickSlotItem[i] = 0;
                slot.quickSlotCount[i] = 0;
            }
        }
        std::erase_if(slot.inventory, [&](const ItemRecord& item) {
            const std::string problem = itemRecordProblem(item, _tables);
            if (!problem.empty()) refuse("inventory: " + problem + "; the item is left out");
            return !problem.empty();
        });
        std::erase_if(slot.roster, [&](UnitRecord& unit) { return !checkUnit(unit); });
        // Starting at 10000 makes 10001 the lowest next id even for an empty roster. With 10007
        // the highest id kept and 10005 saved, 10008 is used; a saved 10008 or more stands.
        // Otherwise addUnit could give two units the same id, and a lookup by id would find just
        // the first.
        std::int32_t highestId = kFirstUnitId - 1;
        for (const UnitRecord& unit : slot.roster) highestId = std::max(highestId, unit.unitId);
        if (slot.nextUnitId <= highestId) {
            refuse("next unit id " + std::to_string(slot.nextUnitId) + " is already given; " +
                   std::to_string(highestId + 1) + " is used");
            slot.nextUnitId = highestId + 1;
        }
    }

private:
    // False drops the unit. Only faults in the unit's own values do that; a bad worn item just
    // empties its slot.
    bool checkUnit(UnitRecord& unit)
    {
        if (const std::string problem = unitRecordProblem(unit); !problem.empty()) {
            refuse("roster: " + problem + "; the unit is left out");
            return false;
        }
        for (int slot = 0; slot < kEquipSlotCount; ++slot) {
            ItemRecord& item = unit.equipment[slot];
            std::string problem = itemRecordProblem(item, _tables);
            // Worn slots are tied to item types: index 0 takes type 1, index 3 takes type 4. An
            // item that passes its own checks is still refused in the wrong slot, while an empty
            // one fits anywhere.
            if (problem.empty() && item.type != kItemNone && item.type != slot + 1) {
                problem = "an item of type " + std::to_string(item.type) + " in slot " + std::to_string(slot + 1);
            }
            if (!problem.empty()) {
                refuse("unit " + std::to_string(unit.unitId) + " wears " + problem + "; the slot is emptied");
                item = {};
            }
        }
        return true;
    }

    void refuse(std::string line) { _result.refused.push_back(std::move(line)); }

    SaveSlotDecoding& _result;
    const DataTables* _tables;
};

} // namespace

std::vector<std::uint8_t> encodeSaveSlot(const SaveSlot& slot)
{
    SaveWriter out;
    // The low part opens the stream and the high part comes near its end, between the ten and the
    // hundred zeros.
    const auto [goldLow, goldHigh] = splitGold(slot.gold);
    for (const std::int32_t value : {goldLow, slot.formationCapacity, slot.rankPoints, slot.rankLevel,
                                     slot.nextUnitId, slot.tutorialProgress, slot.hireStep, slot.reserved[0],
                                     slot.reserved[1], slot.currentFormation, slot.deepWaveRecord, slot.blessCount}) {
        out.put(value);
    }
    for (int stage = 0; stage < kSavedStageCount; ++stage) {
        out.put(slot.stageBestWave[stage]);
        out.put(slot.stageBestTime[stage]);
    }
    for (const std::int32_t item : slot.quickSlotItem) out.put(item);
    for (const std::int32_t count : slot.quickSlotCount) out.put(count);

    const std::size_t codes = boundedSize(slot.ownedMacroCodes, kMaxCodeListLength, "owned macro codes");
    out.put(static_cast<std::int32_t>(codes));
    for (std::size_t i = 0; i < codes; ++i) out.put(slot.ownedMacroCodes[i]);
    for (const std::vector<FormationEntry>& formation : slot.formations) {
        const std::size_t entries = boundedSize(formation, kMaxFormationEntries, "formation entries");
        out.put(static_cast<std::int32_t>(entries));
        for (std::size_t i = 0; i < entries; ++i) {
            const FormationEntry& entry = formation[i];
            for (const std::int32_t value : {entry.classId, entry.unitId, entry.tileX, entry.tileY}) out.put(value);
        }
    }
    const std::size_t items = boundedSize(slot.inventory, kMaxInventoryItems, "inventory items");
    out.put(static_cast<std::int32_t>(items));
    for (std::size_t i = 0; i < items; ++i) writeItemRecord(out, slot.inventory[i]);
    const std::size_t units = boundedSize(slot.roster, kMaxRosterUnits, "roster units");
    out.put(static_cast<std::int32_t>(units));
    for (std::size_t i = 0; i < units; ++i) writeUnitRecord(out, slot.roster[i]);

    out.put(0);
    out.put(slot.reserved[2]);
    out.put(slot.reserved[3]);
    out.put(slot.arenaEnterCount);
    out.put(slot.arenaEnterTime);
    for (const MacroFolder& folder : slot.macroFolders) {
        for (const auto& [condition, action] : folder.slots) {
            out.put(condition);
            out.put(action);
        }
    }
    for (const std::string* text : {&slot.arenaAccountId, &slot.nickname, &slot.arenaComment, &slot.nation}) {
        out.putString(*text);
    }
    putZeros(out, 10);
    out.put(goldHigh);
    putZeros(out, 100);
    // A slot that never granted a battle's result has nothing after its end
    // mark but the check, as a new game's file.
    const std::int32_t tail[] = {slot.lastGrantedBattle};
    out.putEndMark(slot.lastGrantedBattle != 0 ? std::span<const std::int32_t>(tail)
                                               : std::span<const std::int32_t>());
    return out.bytes();
}

// On failure `readable` stays false and `slot` holds whatever was read up to then, so callers must
// look at `readable` first.
SaveSlotDecoding decodeSaveSlot(const std::uint8_t* data, std::size_t size, const DataTables* tables)
{
    SaveSlotDecoding result;
    if (size < kMinSlotBytes) {
        result.problem = "shorter than " + std::to_string(kMinSlotBytes) + " bytes";
        return result;
    }
    SaveReader in(data, size);
    SaveSlot& slot = result.slot;
    const std::int32_t goldLow = in.next();
    // These pointers must stand in the order encodeSaveSlot writes the values; two swapped here
    // would still read without an error, into the wrong fields.
    for (std::int32_t* value : {&slot.formationCapacity, &slot.rankPoints, &slot.rankLevel, &slot.nextUnitId,
                                &slot.tutorialProgress, &slot.hireStep, &slot.reserved[0], &slot.reserved[1],
                                &slot.currentFormation, &slot.deepWaveRecord, &slot.blessCount}) {
        *value = in.next();
    }
    for (int stage = 0; stage < kSavedStageCount; ++stage) {
        slot.stageBestWave[stage] = in.next();
        slot.stageBestTime[stage] = in.next();
    }
    for (std::int32_t& item : slot.quickSlotItem) item = in.next();
    for (std::int32_t& count : slot.quickSlotCount) count = in.next();

    const std::int32_t codes = in.count(kMaxCodeListLength, "owned macro code");
    // A failed reader keeps giving 0, so without the failed() test a file cut short could fill the
    // list with up to 1024 zeros. The loops over the other lists stop the same way.
    for (std::int32_t i = 0; i < codes && !in.failed(); ++i) slot.ownedMacroCodes.push_back(in.next());
    for (std::vector<FormationEntry>& formation : slot.formations) {
        const std::int32_t entries = in.count(kMaxFormationEntries, "formation entry");
        for (std::int32_t i = 0; i < entries && !in.failed(); ++i) {
            FormationEntry entry;
            for (std::int32_t* value : {&entry.classId, &entry.unitId, &entry.tileX, &entry.tileY}) *value = in.next();
            formation.push_back(entry);
        }
    }
    const std::int32_t items = in.count(kMaxInventoryItems, "inventory");
    for (std::int32_t i = 0; i < items && !in.failed(); ++i) slot.inventory.push_back(readItemRecord(in));
    const std::int32_t units = in.count(kMaxRosterUnits, "roster");
    for (std::int32_t i = 0; i < units && !in.failed(); ++i) slot.roster.push_back(readUnitRecord(in));

    in.skip(1);
    slot.reserved[2] = in.next();
    slot.reserved[3] = in.next();
    slot.arenaEnterCount = in.next();
    slot.arenaEnterTime = in.next();
    for (MacroFolder& folder : slot.macroFolders) {
        for (auto& [condition, action] : folder.slots) {
            condition = in.next();
            action = in.next();
        }
    }
    for (std::string* text : {&slot.arenaAccountId, &slot.nickname, &slot.arenaComment, &slot.nation}) {
        *text = in.string();
    }
    in.skip(10);
    const std::int32_t goldHigh = in.next();
    in.skip(100);
    // Has to follow the last skip and precede failed() and tail(), because it compares the check
    // and fills the tail.
    in.endMark();
    // One test covers all the reads above, since the first failure is kept and no later read
    // clears it.
    if (in.failed()) {
        result.problem = in.problem();
        return result;
    }
    // Only the first value after the end mark is used; further ones are ignored. A negative number
    // becomes 0, and a file without such values keeps the default 0.
    if (!in.tail().empty()) slot.lastGrantedBattle = std::max(in.tail()[0], 0);
    slot.gold = joinGold(goldLow, goldHigh);
    result.readable = true;
    SlotChecker(result, tables).check();
    return result;
}
