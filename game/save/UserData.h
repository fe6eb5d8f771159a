// The player's save slot: everything that survives a restart (gold,
// progress per stage, rank, the roster with its equipment and macros, the
// inventory, owned macro codes, formations, macro folders, the arena
// identity), held as one object and written whole to the encrypted save
// file. It also owns the battle in progress and the pending rewards.
//
// Screens change the public fields directly or through the operations below
// and call save at their commit points. The first getInstance loads the
// slot: from "saveData.sav" in the save folder (SaveFiles.h), else from the
// newest readable of its previous generation, the dungeon gate's copy and
// that copy's previous generation. A file that reads is used even when some
// of its records fail their checks (an item an update removed): only those
// records are left out. Files passed over because they do not read are set
// aside, never overwritten; only when none reads does a new game start (and
// is saved). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/save/BattleFiles.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveSlot.h"

class Item;
class Unit;

inline constexpr std::int32_t kMaxBlessCount = 50;
inline constexpr std::int32_t kTutorialFinished = 26;

// The arena standing the ranking server reports (never saved).
struct ArenaStanding
{
    // The server has told this run the player's standing (a "my_info_get"
    // answered); until then the figures below are not the player's.
    bool received = false;
    std::int32_t serverTime = 0;
    std::int32_t wins = 0;
    std::int32_t defeats = 0;
    std::int32_t points = 0;
    std::int32_t pointsBeforeLastBattle = 0;
    std::int32_t gainedPoints = 0;
    std::int32_t ranking = 0;
    std::int32_t rankTotal = 0;
    // Matches other players fought against the uploaded party since it was
    // last acknowledged, and their outcome for this player.
    std::int32_t awayBattleCount = 0;
    std::int32_t awayWins = 0;
    std::int32_t awayDefeats = 0;
    std::int32_t awayGainedPoints = 0;
};

class UserData : public SaveSlot
{
public:
    // Created and loaded on the first call; a slot that cannot be loaded
    // becomes a new game, saved at once.
    static UserData* getInstance();
    // Deletes the slot; the next getInstance loads the files again.
    static void destroyInstance();

    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;

    // The new-game values: 50 blesses, 8 arena entries, the first stage
    // open, four starting units and eight starting items.
    void setNewGameData();

    // Replaces the slot with the newest readable file (see above) and loads
    // the battle in progress and the pending rewards. False when no file
    // reads; the slot then keeps its values.
    bool load();
    // Writes the slot as kind 1 (the slot) or 4 (the gate's copy); any other
    // kind is refused. False when the file cannot be written (the old one
    // then stays).
    bool save(std::int32_t kind);
    // Saves the slot (kind 1) after a change the player may try again, a
    // purchase say. When the file cannot be written the slot goes back to
    // `before`, a copy taken before the change: gold never changes without
    // its save, and trying again charges once. False then.
    bool saveOrRestore(const SaveSlot& before);

    // Gold, bless, ether, progress -----------------------------------------

    double getGold() const { return gold; }
    // Adds the whole part (floor) of the amount; negative amounts spend.
    void addGold(double amount);
    std::int32_t getBlessCount() const { return blessCount; }
    // Adds n (spending when negative), at most 50. There is no floor here:
    // the screens test the count before they spend (a count below 1 means
    // no blessing wherever it is read).
    void addBlessCount(std::int32_t n);
    // 2300 in an arena battle, else 500 + 100 x rank level.
    std::int32_t getMaxEther() const;
    std::int32_t getDeepWaveRecord() const { return deepWaveRecord; }
    void setDeepWaveRecord(std::int32_t wave) { deepWaveRecord = wave; }
    static std::int32_t getStageIndex(std::int32_t region, std::int32_t stage);
    static std::int32_t findRegionAfterStage(std::int32_t stageIndex);
    // The stage's best wave; -99 for region 15 (and any index without a
    // record).
    std::int32_t getStageRecord(std::int32_t region, std::int32_t stage) const;
    // Places the four starting units when the first formation is empty,
    // marks the tutorial finished and saves.
    void completeTutorial();
    // 10000 to 60000 by how many of the first five stages are open.
    void updateRankTier();

    // Roster, inventory, formations ---------------------------------------

    // Appends a level-1 unit with the next unit id; refused (false, with a
    // log line) when the roster already holds 50, the most a file keeps.
    bool addUnit(std::int32_t classId, const std::string& name);
    // A copy of the roster record; unit id -9999 and nothing else when the
    // roster has no such unit.
    UnitRecord getUnitRecord(std::int32_t unitId) const;
    // Copies the unit's class, level, id, kills, growth, class levels,
    // skills, name, worn items and macros into its record (if any).
    void updateUnitRecord(const Unit& unit);
    // Copies only level, class levels and growth.
    void updateUnitGrowth(const Unit& unit);
    // The formation in use (an empty one for an index out of range).
    const std::vector<FormationEntry>& currentFormationEntries() const;
    // The sum of the class ratios of the formation in use, which must stay
    // within the formation capacity (classes missing from the table add 0).
    std::int32_t currentFormationCost() const;
    // Removes the unit's record and its place in the current formation.
    void removeUnit(const Unit& unit);
    // Every formation entry of a roster unit takes the unit's class.
    void refreshFormationClasses();
    // The item's record; all zeros for null or an empty item.
    static ItemRecord makeItemRecord(const Item* item);
    // The inventory becomes the items' records, in order (null gives an
    // empty record), the first 250 only.
    void saveInventory(std::span<Item* const> items);
    void sortMacroCodes();
    // A code against the owned codes (see MacroCodes.h).
    std::int32_t resolveMacroCode(std::int32_t code) const;
    static std::int32_t getGroupCode(std::int32_t code);

    // Cloud copies ------------------------------------------------------------

    // Hands the decrypted file of the kind to the cloud. False (with a log
    // line) when the file is missing, does not pass the checks of its kind
    // or the cloud did not keep it.
    bool uploadFileToCloud(std::int32_t kind) const;
    // Checks a cloud copy (at most a save file's length, contents that read
    // as the file of the kind with every record passing its checks), then
    // encrypts it and writes it as that file (the slot keeps its previous
    // generation as on every save). A new slot file sets the battle in
    // progress and the pending rewards of the one it replaced aside
    // ("<name>.before-cloud-load"). False (with a log line) when the copy
    // fails a check or cannot be written: the files on disk stay as they
    // were. Touches no slot in memory; the next load reads the new files.
    static bool writeFileFromCloud(const std::uint8_t* bytes, std::int32_t count, std::int32_t kind);

    // Battle in progress ------------------------------------------------------

    // Stores the battle's position (from GameData), the ether values, the
    // quick slots and the surviving units of the player's side (valid,
    // alive, not enemies; at most 12 summoned ones), and writes the file.
    // Nothing once the battle has ended: its record stays its result's.
    void saveBattleProgress(std::int32_t etherA, std::int32_t etherB, const std::vector<BattleUnitState>& units);
    // An empty, not valid battle record, written; false when the file
    // cannot be written (the old file then stays on disk).
    bool clearTempData();
    // A battle in progress that the title may resume (not one that ended).
    bool hasBattleProgress() const { return tempData && tempData->valid && !tempData->ended; }
    // A battle that ended and whose result is not yet in the slot: a restart
    // shows that result again. (A record the slot's last granted battle
    // number covers is dropped when the slot loads.)
    bool hasEndedBattle() const { return tempData && tempData->valid && tempData->ended; }
    // The recorded battle, in progress or ended; null when there is none.
    const TempData* battleRecord() const { return tempData && tempData->valid ? tempData.get() : nullptr; }
    // The battle has ended: its record (made, with no units, when the battle
    // saved none) takes where and how it ended from GameData (region, stage,
    // wave, cleared, the clock, the packs, the bless flag) and the number
    // after the slot's last granted battle, and is written, in one write.
    // From then on its result is fixed; a record already written as ended
    // is not written again. False when the file cannot be written (logged;
    // the battle then stays resumable after a restart, and its result
    // cannot be granted until the end is written).
    bool recordBattleEnd();
    // The same with the battle's progress as it stands at the end (the
    // tallies and units saveBattleProgress stores) in the one write.
    bool recordBattleEnd(std::int32_t etherA, std::int32_t etherB, const std::vector<BattleUnitState>& units);
    // GameData as the ended battle's result screen first read it, for
    // showing that result again after a restart; the way out leads to the
    // world map. Nothing without an ended battle.
    void restoreEndedBattle() const;
    // The saved entry of the unit; unit id -9999 and nothing else when
    // there is none.
    TempUnitEntry getSavedBattleUnit(std::int32_t unitId) const;

    // Arena -------------------------------------------------------------------

    // The current formation for the ranking server: the count of entries
    // whose unit is in the roster, (class, column, row) of each, then the
    // comment and the nation as strings.
    std::vector<std::int32_t> buildRankData() const;
    // The same units in full: class, id, level, kills, column, row, then
    // the rest of the unit record as the save file holds it.
    std::vector<std::int32_t> buildSaveData() const;
    // One entry per 600 seconds since the last refill, 8 at most; saves
    // when one was gained. A clock set back grants nothing.
    void updateArenaEnterCount();
    void resetArenaEnterTime();

    // Not saved: recomputed at every load.
    std::int32_t rankTier = 10000;
    // Seconds until the next arena entry (not saved).
    std::int32_t arenaEnterWait = 0;
    ArenaStanding arenaStanding;
    // The last load left records out, each named in the log (not saved).
    // The title screen tells the player once and clears it.
    bool recordsLeftOutOnLoad = false;
    // The last load passed over a file that could not be read (set aside)
    // for an older copy (not saved). Told once, like the above.
    bool olderCopyLoaded = false;
    // Slot writes (kind 1) that went through since the slot was made (not
    // saved): a change made before one of them is on disk.
    std::uint64_t slotWrites = 0;
    // Never null once the slot exists.
    std::unique_ptr<TempData> tempData;
    std::unique_ptr<TempReward> tempReward;

private:
    UserData();
    ~UserData() = default;

    bool writeBattleEnd();
    // After a load: forgets an ended battle's record whose number the slot
    // already holds.
    void dropGrantedBattle();

    // The ended battle's record in memory is the one on disk.
    bool battleEndWritten = false;
};
