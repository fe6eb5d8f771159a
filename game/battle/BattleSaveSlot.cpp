/*
 * Gives the battle its stored state through one interface, with a slot that keeps progress in
 * memory and an empty one that answers with blanks. battleSaveSlot() returns the slot set by
 * setBattleSaveSlot, or the empty one when none is set, so callers have a reference to use in
 * either case. Units that cannot be found come back as records marked kNoUnitId.
 */
#include "game/battle/BattleSaveSlot.h"

#include "ember/base/Log.h"
#include "game/battle/BattleConstants.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"

namespace {

constexpr int kMaxSavedSummons = 12;

// Read-only stand-in while no slot is installed.
class EmptySlot final : public BattleSaveSlot
{
public:
    std::vector<FormationPlace> currentFormation() const override { return {}; }
    UnitRecord getUnitRecord(std::int32_t) const override
    {
        UnitRecord missing;
        missing.unitId = kNoUnitId;
        return missing;
    }
    std::int32_t inventoryCount() const override { return 0; }
    const std::vector<std::int32_t>& ownedMacroCodes() const override { return _codes; }
    std::int32_t rankLevel() const override { return 0; }
    std::string nickname() const override { return {}; }
    std::int32_t blessCount() const override { return 0; }
    QuickSlots& quickSlots() override { return _quick; }
    const SavedBattle& savedBattle() const override { return _saved; }
    void saveBattleProgress(std::int32_t, std::int32_t, const std::vector<BattleUnitProgress>&) override
    {
        ember::log("battle progress not stored: no save slot is installed");
    }

private:
    std::vector<std::int32_t> _codes;
    QuickSlots _quick{};
    SavedBattle _saved;
};

EmptySlot& emptySlot()
{
    // Built on first use and kept until the program ends, so references to it and to its members
    // stay valid.
    static EmptySlot slot;
    return slot;
}

// Not owned: nothing here deletes it, so the slot must outlive its use or be replaced first.
BattleSaveSlot* installed = nullptr;

} // namespace

SavedBattleUnit BattleSaveSlot::getSavedBattleUnit(std::int32_t unitId) const
{
    for (const SavedBattleUnit& unit : savedBattle().units) {
        if (unit.unitId == unitId) return unit;
    }
    SavedBattleUnit missing;
    missing.unitId = kNoUnitId;
    return missing;
}

std::int32_t BattleSaveSlot::getMaxEther() const
{
    // An arena battle has a fixed limit whatever the rank; elsewhere rank 5 gives 500 + 100 * 5 =
    // 1000.
    if (GameData::getInstance()->isArenaBattle) return 2300;
    return 500 + 100 * rankLevel();
}

UnitRecord MemoryBattleSlot::getUnitRecord(std::int32_t unitId) const
{
    for (const UnitRecord& record : roster) {
        if (record.unitId == unitId) return record;
    }
    UnitRecord missing;
    missing.unitId = kNoUnitId;
    return missing;
}

void MemoryBattleSlot::saveBattleProgress(std::int32_t playerEther, std::int32_t battleGold,
                                          const std::vector<BattleUnitProgress>& units)
{
    const GameData* game = GameData::getInstance();
    // Starts from a blank record, so units of an earlier save do not pile up in the list.
    saved = SavedBattle{};
    saved.valid = true;
    saved.blessResult = game->blessResult;
    saved.region = game->currentMapIndex;
    saved.stage = game->currentStage;
    saved.wave = game->currentWave;
    saved.playerEther = playerEther;
    saved.battleGold = battleGold;
    saved.itemPackCount = game->itemPackCount;
    saved.waveStartTime = game->waveStartTime;
    saved.quickSlots = quick;
    int summons = 0;
    for (const BattleUnitProgress& unit : units) {
        // Enemies, the fallen and invalid entries are left out of the save.
        if (!unit.valid || !unit.alive || unit.entry.side == kSideEnemy) continue;
        SavedBattleUnit entry = unit.entry;
        if (unit.summoned) {
            // Only summons count towards the limit. A thirteenth is skipped, but the loop goes on
            // because ordinary units may still follow it.
            if (summons == kMaxSavedSummons) continue;
            ++summons;
            // Changes the copy alone; the unit passed in keeps its side.
            entry.side = kSideSavedSummon;
        }
        saved.units.push_back(std::move(entry));
    }
    ++saveCount;
}

BattleSaveSlot& battleSaveSlot()
{
    return installed ? *installed : emptySlot();
}

// Passing null brings the empty slot back.
void setBattleSaveSlot(BattleSaveSlot* slot)
{
    installed = slot;
}
