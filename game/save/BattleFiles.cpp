/*
 * Writes and reads two save files: a battle, in progress or ended, and the list of pending
 * rewards. Each encode() puts its values in a fixed order that the matching decode() repeats, so a
 * field changed in one must change in the other. Loading goes through loadFile, which fetches the
 * plain bytes, passes them to decode() and logs a refusal. The decoders gather lists in locals and
 * hand them over only after the end mark has been checked.
 */
#include "game/save/BattleFiles.h"

#include <algorithm>

#include "ember/base/Log.h"
#include "game/model/ClassTable.h"
#include "game/model/DataTables.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveStream.h"

namespace {

// A battle file this short cannot be one.
constexpr std::size_t kMinBattleFileBytes = 40;

// The first value of a battle file.
constexpr std::int32_t kBattleNone = 0;
constexpr std::int32_t kBattleInProgress = 1;
constexpr std::int32_t kBattleEnded = 2;

// Ids 5001 to 5004 pass without a lookup. With no tables, or an empty item table, every id passes,
// so rewards are not refused merely because there is nothing to check them against.
bool isRewardItem(std::int32_t itemId, const DataTables* tables)
{
    if (itemId >= 5001 && itemId <= 5004) return true;
    return !tables || tables->items().empty() || tables->findItem(itemId) != nullptr;
}

// Reads a kind's file and decodes it; logs what is wrong with a file that
// is there but cannot be used.
template <typename Decode>
bool loadFile(std::int32_t kind, Decode decode)
{
    const std::string path = getSavePath(kind);
    const SaveFileBytes file = readSaveFile(path);
    // Starts as the file reader's own message; decode() replaces it when the bytes were read but
    // make no sense.
    std::string problem = file.problem;
    if (file.status == SaveFileBytes::Status::kMissing) return false;
    if (file.status == SaveFileBytes::Status::kRead && decode(file.plain, problem)) return true;
    ember::log("save file %s is not used: %s", path.c_str(), problem.c_str());
    return false;
}

} // namespace

// Takes only what the unit itself holds: the entry's value, links, flag and buffs are not filled
// in here. A unit with an owner counts as summoned.
BattleUnitState battleUnitState(const Unit& unit)
{
    BattleUnitState state;
    state.valid = unit.isValid();
    state.alive = unit.alive;
    state.summoned = unit.owner != nullptr;
    state.entry.unitId = unit.unitId;
    state.entry.classId = unit.classId;
    state.entry.side = unit.side;
    state.entry.hp = unit.hp;
    state.entry.level = unit.level;
    return state;
}

std::vector<std::uint8_t> TempData::encode() const
{
    SaveWriter out;
    // valid is tested first, so a record that is not valid is written as 0 even with ended set.
    // The test before the end fields below agrees with this, and they are then left out.
    out.put(!valid ? kBattleNone : ended ? kBattleEnded : kBattleInProgress);
    for (const std::int32_t value : {region, stage, wave, boardEtherA, boardEtherB, itemPackCount, battleTime}) {
        out.put(value);
    }
    out.putBool(blessResult);
    for (std::size_t slot = 0; slot < quickSlotItem.size(); ++slot) {
        out.put(quickSlotItem[slot]);
        out.put(quickSlotCount[slot]);
    }
    // A longer list is cut here because decode() refuses a whole file whose count is above the
    // limit. The buffs of each unit are cut for the same reason.
    const auto count = std::min<std::size_t>(units.size(), kMaxSavedBattleUnits);
    out.put(static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const TempUnitEntry& unit = units[i];
        for (const std::int32_t value : {unit.unitId, unit.classId, unit.side, unit.hp, unit.value, unit.level,
                                         unit.linkedSide, unit.linkedUnitId}) {
            out.put(value);
        }
        out.putBool(unit.flag);
        const auto buffs = std::min<std::size_t>(unit.buffs.size(), kMaxSavedBuffs);
        out.put(static_cast<std::int32_t>(buffs));
        for (std::size_t b = 0; b < buffs; ++b) {
            out.put(unit.buffs[b].first);
            out.put(unit.buffs[b].second);
        }
    }
    // decode() expects the cleared flag and end time only after the ended state, so a battle in
    // progress must stop here.
    if (!valid || !ended) {
        out.putEndMark();
        return out.bytes();
    }
    out.putBool(cleared);
    out.put(endTime);
    // The serial travels with the end mark instead of among the fields, which lets decode() accept
    // a file without it.
    const std::int32_t tail[] = {battleSerial};
    out.putEndMark(tail);
    return out.bytes();
}

bool TempData::decode(const std::uint8_t* data, std::size_t size, TempData& out, std::string* problem)
{
    // Reset before any check, so a refused file leaves a default record and not a half-read one.
    out = TempData{};
    if (size < kMinBattleFileBytes) {
        if (problem) *problem = "shorter than " + std::to_string(kMinBattleFileBytes) + " bytes";
        return false;
    }
    SaveReader in(data, size);
    TempData read;
    const std::int32_t state = in.next();
    // A state other than 1 or 2 is no error: the fields are still read, but the record is not
    // valid and no end fields are expected.
    read.valid = state == kBattleInProgress || state == kBattleEnded;
    read.ended = state == kBattleEnded;
    for (std::int32_t* value : {&read.region, &read.stage, &read.wave, &read.boardEtherA, &read.boardEtherB,
                                &read.itemPackCount, &read.battleTime}) {
        *value = in.next();
    }
    read.blessResult = in.nextBool();
    for (std::size_t slot = 0; slot < read.quickSlotItem.size(); ++slot) {
        read.quickSlotItem[slot] = in.next();
        read.quickSlotCount[slot] = in.next();
    }
    // A count below 1 means no units.
    const std::int32_t count = std::max(in.next(), 0);
    // A negative count has become 0 by now, while one above the limit fails the file. The loop
    // then does not run, as it tests failed() first.
    if (count > kMaxSavedBattleUnits) in.fail("battle unit count " + std::to_string(count) + " is above 99");
    for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
        TempUnitEntry unit;
        for (std::int32_t* value : {&unit.unitId, &unit.classId, &unit.side, &unit.hp, &unit.value, &unit.level,
                                    &unit.linkedSide, &unit.linkedUnitId}) {
            *value = in.next();
        }
        unit.flag = in.nextBool();
        const std::int32_t buffs = in.count(kMaxSavedBuffs, "buff");
        for (std::int32_t b = 0; b < buffs && !in.failed(); ++b) {
            // The first value is read in its own statement because C++ does not fix the order in
            // which a call's arguments are evaluated; two reads inside the call could swap the
            // pair.
            const std::int32_t first = in.next();
            unit.buffs.emplace_back(first, in.next());
        }
        // One unknown class refuses the whole file. The lookup is skipped after a failed read, so
        // the earlier problem is the one reported.
        if (!in.failed() && !findClassData(unit.classId)) {
            in.fail("unit " + std::to_string(unit.unitId) + " has class " + std::to_string(unit.classId) +
                    ", which does not exist");
        }
        read.units.push_back(std::move(unit));
    }
    if (read.ended) {
        read.cleared = in.nextBool();
        read.endTime = in.next();
    }
    in.endMark();
    if (in.failed()) {
        if (problem) *problem = in.problem();
        return false;
    }
    // Without a tail the serial keeps its default; a negative one becomes 0.
    if (read.ended && !in.tail().empty()) read.battleSerial = std::max(in.tail()[0], 0);
    out = std::move(read);
    return true;
}

bool TempData::save() const
{
    return writeSaveFile(getSavePath(kSaveKindBattle), encode());
}

bool TempData::load()
{
    const bool loaded = loadFile(kSaveKindBattle, [this](const std::vector<std::uint8_t>& plain, std::string& problem) {
        return decode(plain.data(), plain.size(), *this, &problem);
    });
    // For a missing or unreadable file decode() has not run, so this drops what the object held
    // before.
    if (!loaded) *this = TempData{};
    return loaded;
}

std::vector<std::uint8_t> TempReward::encode() const
{
    SaveWriter out;
    out.put(packCount);
    const auto count = std::min<std::size_t>(rewards.size(), kMaxSavedRewards);
    out.put(static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        out.put(rewards[i].first);
        out.put(rewards[i].second);
    }
    // The serial is written every time here, unlike in a battle file, where it belongs to an ended
    // battle.
    const std::int32_t tail[] = {battleSerial};
    out.putEndMark(tail);
    return out.bytes();
}

bool TempReward::decode(const std::uint8_t* data, std::size_t size, TempReward& out, std::string* problem,
                        const DataTables* tables)
{
    SaveReader in(data, size);
    out.packCount = in.next();
    // Emptied first and filled only on success, so a refused file leaves no rewards.
    out.rewards.clear();
    std::vector<std::pair<std::int32_t, std::int32_t>> rewards;
    const std::int32_t count = in.count(kMaxSavedRewards, "reward");
    for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
        const std::int32_t itemId = in.next();
        const std::int32_t level = in.next();
        // A single unknown item refuses the whole list, not just its own entry.
        if (!in.failed() && !isRewardItem(itemId, tables)) {
            in.fail("reward item " + std::to_string(itemId) + " is not in the item table");
        }
        rewards.emplace_back(itemId, level);
    }
    in.endMark();
    if (in.failed()) {
        if (problem) *problem = in.problem();
        return false;
    }
    out.rewards = std::move(rewards);
    // Set to 0 explicitly when the tail is absent, because out is not reset as a whole here and
    // could keep an earlier serial.
    out.battleSerial = in.tail().empty() ? 0 : std::max(in.tail()[0], 0);
    return true;
}

bool TempReward::save() const
{
    return writeSaveFile(getSavePath(kSaveKindReward), encode());
}

bool TempReward::load()
{
    // Passing the tables turns on the item check; decode() without them accepts any id.
    const DataTables& tables = GameData::getInstance()->tables();
    return loadFile(kSaveKindReward, [&](const std::vector<std::uint8_t>& plain, std::string& problem) {
        return decode(plain.data(), plain.size(), *this, &problem, &tables);
    });
}

// Writes an empty list over the file instead of deleting it. The memory is emptied even if the
// write fails, and the result tells the caller which happened.
bool TempReward::clear()
{
    packCount = 0;
    rewards.clear();
    battleSerial = 0;
    return save();
}
