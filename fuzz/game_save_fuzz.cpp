// Feeds arbitrary bytes to the save-slot reader as the decrypted contents
// of a save file. Counts, string lengths and ids from the data must be
// bounded and checked, the reader must never read past the data, and a
// slot it accepts must write out and read back as a slot that passes every
// check.
#include <cstddef>
#include <cstdint>

#include "game/model/DataTables.h"
#include "game/save/SaveSlot.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size > 1 << 20) return 0;
    static const DataTables tables = [] {
        DataTables made;
        made.readItems(R"([{"ItemID":10001,"ItemType":1,"WeaponType":0,"ReqLv":1,"HP":20,"Att":0,"Matt":0,)"
                       R"("Def":1,"Mdef":0,"Speed":0,"SpecialSkill":0,"ItemName":"hood","ImageFileName":"h.png"}])");
        return made;
    }();

    const SaveSlotDecoding read = decodeSaveSlot(data, size, &tables);
    if (!read.readable) return 0;
    const SaveSlot& slot = read.slot;
    if (slot.gold < 0 || slot.roster.size() > kMaxRosterUnits || slot.inventory.size() > kMaxInventoryItems) {
        __builtin_trap();
    }
    if (slot.currentFormation < 0 || slot.currentFormation >= kFormationCount) __builtin_trap();

    const auto written = encodeSaveSlot(slot);
    const SaveSlotDecoding again = decodeSaveSlot(written.data(), written.size(), &tables);
    if (!again.readable || !again.refused.empty()) __builtin_trap();
    if (again.slot.roster.size() != slot.roster.size() || again.slot.inventory != slot.inventory ||
        again.slot.formations != slot.formations || again.slot.arenaComment != slot.arenaComment) {
        __builtin_trap();
    }
    return 0;
}
