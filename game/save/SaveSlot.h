// What the save slot keeps on disk, and its file stream ("saveData.sav").
//
// The stream, in order: gold's low part, formation capacity, rank points,
// rank level, next unit id, tutorial step, hire step, two reserved values,
// current formation, deep-wave record, bless count, 85 pairs of best wave
// and best time, four quick-slot items, four quick-slot counts, the owned
// macro codes, the five formations, the inventory, the roster, a 0, two
// reserved values, arena entries and their time stamp, the ten macro folders,
// account id, nickname, comment, nation, ten zeros, gold's high part, a
// hundred zeros and the end mark; after the check, the number of the last
// battle whose result the slot holds. Items and units use the layouts of
// SaveRecordStream.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/MacroCodes.h"
#include "game/model/SaveRecords.h"

class DataTables;

// Stage indices 0 to 84 keep a record; region 15's endless stage has its
// deep-wave record instead.
inline constexpr int kSavedStageCount = 85;
inline constexpr int kFormationCount = 5;
inline constexpr int kMacroFolderCount = 10;
inline constexpr int kQuickSlotCount = 4;
inline constexpr std::int32_t kMaxRosterUnits = 50;
inline constexpr std::int32_t kMaxInventoryItems = 250;
// A formation places units on distinct tiles of the 24 by 12 board.
inline constexpr std::int32_t kMaxFormationEntries = 24 * 12;
// Owned macro codes and a unit's learned skills: a few hundred codes exist.
inline constexpr std::int32_t kMaxCodeListLength = 1024;
inline constexpr std::int32_t kFirstUnitId = 10001;

struct FormationEntry
{
    std::int32_t classId = 0;
    std::int32_t unitId = 0;
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;

    friend bool operator==(const FormationEntry&, const FormationEntry&) = default;
};

// A saved set of the five macro slots: (condition, action), slot 1 first.
struct MacroFolder
{
    std::array<MacroPair, 5> slots{};

    friend bool operator==(const MacroFolder&, const MacroFolder&) = default;
};

struct SaveSlot
{
    double gold = 0;
    std::int32_t deepWaveRecord = 0;
    std::int32_t blessCount = 0;
    std::int32_t formationCapacity = 0;
    std::int32_t rankPoints = 0;
    std::int32_t rankLevel = 0;
    std::int32_t nextUnitId = kFirstUnitId;
    std::int32_t tutorialProgress = 0;
    std::int32_t hireStep = 0;
    std::int32_t currentFormation = 0;
    // Per stage index: -1 not open, else the best wave reached.
    std::array<std::int32_t, kSavedStageCount> stageBestWave{};
    // Per stage index: best clear time in seconds, -1 never cleared.
    std::array<std::int32_t, kSavedStageCount> stageBestTime{};
    std::array<std::int32_t, kQuickSlotCount> quickSlotItem{};
    std::array<std::int32_t, kQuickSlotCount> quickSlotCount{};
    std::array<MacroFolder, kMacroFolderCount> macroFolders{};
    std::string arenaAccountId;
    std::string nickname;
    std::string arenaComment;
    std::string nation;
    std::int32_t arenaEnterCount = 0;
    std::int32_t arenaEnterTime = 0;
    std::vector<std::int32_t> ownedMacroCodes;
    std::array<std::vector<FormationEntry>, kFormationCount> formations;
    std::vector<ItemRecord> inventory;
    std::vector<UnitRecord> roster;
    // Four values the stream carries that the game does not use; written
    // back as read (a new slot has 1, 1, 0 and -1).
    std::array<std::int32_t, 4> reserved{1, 1, 0, -1};
    // The number of the last battle whose result the slot holds (0 none):
    // an ended battle's record with this number or a lower one is already
    // granted. Kept after the stream's check, where older readers stop.
    std::int32_t lastGrantedBattle = 0;

    friend bool operator==(const SaveSlot&, const SaveSlot&) = default;
};

// The slot's stream as plain (not yet encrypted) bytes, end mark included.
// Lists beyond their bound are cut to it, with a log line (the game never
// makes them longer).
std::vector<std::uint8_t> encodeSaveSlot(const SaveSlot& slot);

struct SaveSlotDecoding
{
    // The stream was whole: long enough, every count and string within its
    // bound, and the end mark where it belongs.
    bool readable = false;
    // Why it was not.
    std::string problem;
    // The slot read; records that failed their checks are left out or
    // emptied, each with a line in `refused`.
    SaveSlot slot;
    std::vector<std::string> refused;
};

// Reads a slot from plain bytes (the zero padding after the end mark is
// ignored). Item ids are checked against `tables` when given; class ids
// and every bound always are.
SaveSlotDecoding decodeSaveSlot(const std::uint8_t* data, std::size_t size, const DataTables* tables);
