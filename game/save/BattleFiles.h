// The two small records that outlive a restart beside the save slot: the
// battle in progress ("tempData.sav"), from which a battle resumes at the
// start of the wave it reached, and the rewards already drawn for a finished
// battle ("tempReward.sav"), so that the result screen shows them again
// instead of drawing new ones. Both use the save stream and cipher.
//
// Once a battle has ended the battle record says so, with how it ended:
// its result is then fixed, and a restart shows that result again rather
// than fighting the battle again.
//
// tempData.sav: state (0 none, 1 in progress, 2 ended), region, stage,
// wave, the two ether values, item packs, battle time, bless flag, four
// (item, count) quick-slot pairs, the unit count, then per unit: id, class,
// side, hit points, battle value, level, linked side, linked id, flag, buff
// count and two values per buff; for an ended battle the cleared flag and
// the battle clock at the end; the end mark; after the check, for an ended
// battle, its number. tempReward.sav: pack count, reward count, (item id,
// level) per reward, the end mark; after the check, the number of the
// battle the rewards were drawn for.
//
// The numbers make the result's commit one write: an ended battle takes the
// number after the slot's last granted one (SaveSlot::lastGrantedBattle),
// and the slot written with that number holds the result. A record whose
// number the slot already holds is left over from a commit cut short after
// the slot's write, and stands for nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/model/SaveRecords.h"

class DataTables;
class Unit;

inline constexpr std::int32_t kMaxSavedBattleUnits = 99;
inline constexpr std::int32_t kMaxSavedSummons = 12;
inline constexpr std::int32_t kMaxSavedBuffs = 64;
inline constexpr std::int32_t kMaxSavedRewards = 99;
// The side a summoned unit is stored with.
inline constexpr std::int32_t kSideSummoned = 4;

// The pair of values that identifies an active buff.
using SavedBuff = std::pair<std::int32_t, std::int32_t>;

struct TempUnitEntry
{
    bool flag = false;
    std::int32_t unitId = 0;
    std::int32_t classId = 0;
    // The unit's side, or kSideSummoned.
    std::int32_t side = 0;
    std::int32_t hp = 0;
    std::int32_t value = 0;
    std::int32_t level = 0;
    // The unit this one is linked to (0 and 0 for none).
    std::int32_t linkedSide = 0;
    std::int32_t linkedUnitId = 0;
    std::vector<SavedBuff> buffs;

    friend bool operator==(const TempUnitEntry&, const TempUnitEntry&) = default;
};

// What the battle says about one of its units when it saves its progress.
struct BattleUnitState
{
    bool valid = false;
    bool alive = false;
    bool summoned = false;
    // `side` is the unit's own side; summoned units are stored with
    // kSideSummoned.
    TempUnitEntry entry;
};

// The state of a unit from what the unit itself knows (validity, life,
// summoner, id, class, side, hit points, level); the battle adds the flag,
// the value, the link and the buffs.
BattleUnitState battleUnitState(const Unit& unit);

struct TempData
{
    // A battle is recorded: in progress, or ended.
    bool valid = false;
    // The battle has ended (valid too): the fields above the units say
    // where it ended and the units are those its result ranks.
    bool ended = false;
    // How an ended battle ended: cleared, and the battle clock then.
    bool cleared = false;
    std::int32_t endTime = 0;
    // The number an ended battle's result takes in the slot; 0 for a battle
    // in progress, and for an ended one written before battles had numbers.
    std::int32_t battleSerial = 0;
    bool blessResult = false;
    std::int32_t region = 0;
    std::int32_t stage = 0;
    std::int32_t wave = 0;
    std::int32_t boardEtherA = 0;
    std::int32_t boardEtherB = 0;
    std::int32_t itemPackCount = 0;
    std::int32_t battleTime = 0;
    std::array<std::int32_t, 4> quickSlotItem{};
    std::array<std::int32_t, 4> quickSlotCount{};
    std::vector<TempUnitEntry> units;

    // Writes the kind-2 file; false when it cannot be written.
    bool save() const;
    // Reads the kind-2 file. A missing or damaged file leaves an empty,
    // not valid record and gives false.
    bool load();

    std::vector<std::uint8_t> encode() const;
    // Reads plain bytes into `out`; false (with `problem` set) for a file of
    // at most 39 bytes, counts beyond their bounds, data that ends early, a
    // missing end mark or a unit of a class that does not exist.
    static bool decode(const std::uint8_t* data, std::size_t size, TempData& out, std::string* problem);

    friend bool operator==(const TempData&, const TempData&) = default;
};

struct TempReward
{
    std::int32_t packCount = 0;
    // (item id, item level) per reward.
    std::vector<std::pair<std::int32_t, std::int32_t>> rewards;
    // The ended battle the rewards were drawn for (0 unknown: a list written
    // before battles had numbers).
    std::int32_t battleSerial = 0;

    bool save() const;
    // Reads the kind-3 file. False when it is missing or damaged; the
    // reward list is then empty (the pack count keeps what was read).
    bool load();
    // No packs, no rewards, no battle, and saved; false when the file
    // cannot be written.
    bool clear();

    std::vector<std::uint8_t> encode() const;
    // Reads plain bytes into `out`; false for counts above 99 or below 0,
    // data that ends early, a missing end mark or an item the item table
    // (when given and not empty) does not hold.
    static bool decode(const std::uint8_t* data, std::size_t size, TempReward& out, std::string* problem,
                       const DataTables* tables);

    friend bool operator==(const TempReward&, const TempReward&) = default;
};
