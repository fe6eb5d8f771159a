// The arena's lists of the current formation and the arena entries that
// refill with time.
#include <algorithm>
#include <chrono>

#include "game/save/ArenaData.h"
#include "game/save/SaveRecordStream.h"
#include "game/save/SaveStream.h"
#include "game/save/UserData.h"

namespace {

// The function-local static is returned by reference, so unixTimeNow and setUnixClock share one
// clock, built on first use. While it is empty, the system clock counts.
std::function<std::int64_t()>& installedClock()
{
    static std::function<std::int64_t()> clock;
    return clock;
}

} // namespace

std::int64_t unixTimeNow()
{
    if (installedClock()) return installedClock()();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Installing an empty function brings the system clock back.
void setUnixClock(std::function<std::int64_t()> clock)
{
    installedClock() = std::move(clock);
}

// The subtraction is done in 64 bits; the result must fit 32 bits, since the cast does not check
// it.
std::int32_t arenaTimeStamp()
{
    return static_cast<std::int32_t>(unixTimeNow() - kArenaEpoch);
}

std::vector<std::int32_t> UserData::buildRankData() const
{
    SaveWriter out;
    std::vector<std::int32_t> placements;
    for (const FormationEntry& entry : currentFormationEntries()) {
        if (getUnitRecord(entry.unitId).unitId == kMissingUnitId) continue;
        // The class comes from the formation entry here, while buildSaveData takes it from the
        // roster record; refreshFormationClasses brings the two into line.
        placements.insert(placements.end(), {entry.classId, entry.tileX, entry.tileY});
    }
    // Each kept unit added three values, so six values give a count of 2.
    out.put(static_cast<std::int32_t>(placements.size() / 3));
    for (const std::int32_t value : placements) out.put(value);
    out.putString(arenaComment);
    out.putString(nation);
    return out.values();
}

std::vector<std::int32_t> UserData::buildSaveData() const
{
    // The units go to a writer of their own because their count, known only after the loop, must
    // come first.
    SaveWriter units;
    std::int32_t count = 0;
    for (const FormationEntry& entry : currentFormationEntries()) {
        const UnitRecord unit = getUnitRecord(entry.unitId);
        if (unit.unitId == kMissingUnitId) continue;
        ++count;
        for (const std::int32_t value : {unit.classId, unit.unitId, unit.level, unit.killCount, entry.tileX,
                                         entry.tileY}) {
            units.put(value);
        }
        writeUnitBody(units, unit);
    }
    std::vector<std::int32_t> values{count};
    values.insert(values.end(), units.values().begin(), units.values().end());
    return values;
}

void UserData::updateArenaEnterCount()
{
    const std::int32_t now = arenaTimeStamp();
    if (arenaEnterCount >= kMaxArenaEntries) {
        // With the entries full, no time accrues: the stamp follows the clock, so the wait after
        // spending one starts from the latest call.
        arenaEnterTime = now;
        return;
    }
    const std::int64_t elapsed = std::int64_t{now} - arenaEnterTime;
    if (elapsed < 0) {
        // The clock was set back: the time before the stamp is not owed, so
        // the wait starts again from now.
        arenaEnterTime = now;
        arenaEnterWait = kArenaEntrySeconds;
        save(kSaveKindSlot);
        return;
    }
    // With 3 entries and 1500 seconds elapsed, gained is 2 and rest 300: the count becomes 5, the
    // wait 300, and the stamp now - 300.
    const std::int64_t gained = elapsed / kArenaEntrySeconds;
    const std::int64_t rest = elapsed % kArenaEntrySeconds;
    const std::int64_t count = arenaEnterCount + gained;
    arenaEnterCount = static_cast<std::int32_t>(std::min<std::int64_t>(count, kMaxArenaEntries));
    arenaEnterWait = count < kMaxArenaEntries ? static_cast<std::int32_t>(kArenaEntrySeconds - rest) : 0;
    if (gained >= 1) {
        // Keeping the rest in the stamp preserves the part of a wait already served. When nothing
        // was gained the stamp stays, so elapsed goes on growing.
        arenaEnterTime = static_cast<std::int32_t>(now - rest);
        save(kSaveKindSlot);
    }
}

void UserData::resetArenaEnterTime()
{
    arenaEnterTime = arenaTimeStamp();
}
