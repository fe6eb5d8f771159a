// What the battle reads of the player's save slot (formation, roster,
// quick slots, owned macro codes, rank, the battle in progress) and the one
// call through which it stores its progress. The battle never touches save
// files: the installed slot does. The application installs one over the
// player's save slot; tests install a memory slot of their own. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/model/SaveRecords.h"

// One unit of the player's current formation.
struct FormationPlace
{
    std::int32_t classId = 0;
    std::int32_t unitId = 0;
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;
};

// One battle quick slot: a consumable and how many are left.
struct QuickSlotEntry
{
    std::int32_t itemId = 0;
    std::int32_t count = 0;
};

inline constexpr int kQuickSlotCount = 4;
using QuickSlots = std::array<QuickSlotEntry, kQuickSlotCount>;

// A surviving unit of a battle in progress.
struct SavedBattleUnit
{
    bool skillsEnabled = false;
    std::int32_t unitId = 0;
    std::int32_t classId = 0;
    // The unit's side, or 4 for a summoned unit.
    std::int32_t side = 0;
    std::int32_t hp = 0;
    std::int32_t contribution = 0;
    std::int32_t level = 0;
    // The home tile (summons are placed again on it).
    std::int32_t tileColumn = 0;
    std::int32_t tileRow = 0;
    // (buff type, ticks left), in the unit's buff order.
    std::vector<std::pair<std::int32_t, std::int32_t>> buffs;
};

// A unit as the battle reports it when it stores its progress; the slot
// keeps the survivors of the player's side.
struct BattleUnitProgress
{
    bool valid = false;
    bool alive = false;
    bool summoned = false;
    SavedBattleUnit entry;
};

// The battle in progress, as stored at the start of its latest wave.
struct SavedBattle
{
    bool valid = false;
    bool blessResult = false;
    std::int32_t region = 0;
    std::int32_t stage = 0;
    std::int32_t wave = 0;
    std::int32_t playerEther = 0;
    std::int32_t battleGold = 0;
    std::int32_t itemPackCount = 0;
    // The battle clock when the saved wave started.
    std::int32_t waveStartTime = 0;
    QuickSlots quickSlots{};
    std::vector<SavedBattleUnit> units;
};

class BattleSaveSlot
{
public:
    virtual ~BattleSaveSlot() = default;

    virtual std::vector<FormationPlace> currentFormation() const = 0;
    // A copy of the roster record; unit id -9999 when there is none.
    virtual UnitRecord getUnitRecord(std::int32_t unitId) const = 0;
    // Records in the inventory.
    virtual std::int32_t inventoryCount() const = 0;
    // Ascending.
    virtual const std::vector<std::int32_t>& ownedMacroCodes() const = 0;
    virtual std::int32_t rankLevel() const = 0;
    virtual std::string nickname() const = 0;
    virtual std::int32_t blessCount() const = 0;
    virtual QuickSlots& quickSlots() = 0;
    virtual const SavedBattle& savedBattle() const = 0;
    // Stores the battle in progress: its place and clock from GameData, the
    // two ether values, the quick slots and the surviving units of the
    // player's side (valid, alive, not enemies; at most 12 summons, saved
    // with side 4), and writes it at once.
    virtual void saveBattleProgress(std::int32_t playerEther, std::int32_t battleGold,
                                    const std::vector<BattleUnitProgress>& units) = 0;

    bool hasBattleProgress() const { return savedBattle().valid; }
    // The saved entry of the unit; unit id -9999 when there is none.
    SavedBattleUnit getSavedBattleUnit(std::int32_t unitId) const;
    // The ether capacity: 2300 in an arena battle, else 500 + 100 x rank.
    std::int32_t getMaxEther() const;
};

// A save slot held in memory: its fields are the slot. Stores progress as
// the player's save slot does, without a file.
class MemoryBattleSlot : public BattleSaveSlot
{
public:
    std::vector<FormationPlace> currentFormation() const override { return formation; }
    UnitRecord getUnitRecord(std::int32_t unitId) const override;
    std::int32_t inventoryCount() const override { return inventory; }
    const std::vector<std::int32_t>& ownedMacroCodes() const override { return macroCodes; }
    std::int32_t rankLevel() const override { return rank; }
    std::string nickname() const override { return playerName; }
    std::int32_t blessCount() const override { return blesses; }
    QuickSlots& quickSlots() override { return quick; }
    const SavedBattle& savedBattle() const override { return saved; }
    void saveBattleProgress(std::int32_t playerEther, std::int32_t battleGold,
                            const std::vector<BattleUnitProgress>& units) override;

    std::vector<FormationPlace> formation;
    std::vector<UnitRecord> roster;
    std::int32_t inventory = 0;
    std::vector<std::int32_t> macroCodes;
    std::int32_t rank = 0;
    std::string playerName;
    std::int32_t blesses = 0;
    QuickSlots quick{};
    SavedBattle saved;
    // How often progress was stored.
    int saveCount = 0;
};

// The installed slot; without one, an empty slot that stores nothing (and
// says so in the log).
BattleSaveSlot& battleSaveSlot();
// Installs a slot the caller keeps alive; null restores the empty one.
void setBattleSaveSlot(BattleSaveSlot* slot);
