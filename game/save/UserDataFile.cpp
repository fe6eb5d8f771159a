// Loading and saving the slot, and its cloud copies.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ember/base/Log.h"
#include "ember/platform/PlatformFiles.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"

namespace {

namespace fs = std::filesystem;

bool isSlotKind(std::int32_t kind)
{
    return kind == kSaveKindSlot || kind == kSaveKindGateCopy;
}

// A slot file on disk as the loader found it.
struct SlotCandidate
{
    std::string path;
    SaveFileBytes file;
    SaveSlotDecoding decoding;

    bool present() const { return file.status != SaveFileBytes::Status::kMissing; }
    bool readable() const { return decoding.readable; }
    std::string problem() const
    {
        return file.status == SaveFileBytes::Status::kDamaged ? file.problem : decoding.problem;
    }
};

// The slot first (the file the game saves to); then, newest first, the
// slot's previous generation, the gate's copy and that copy's previous
// generation.
std::vector<std::string> slotCandidatePaths()
{
    const std::string slot = getSavePath(kSaveKindSlot);
    const std::string gate = getSavePath(kSaveKindGateCopy);
    std::vector<std::pair<std::string, fs::file_time_type>> fallbacks;
    for (const std::string& path : {previousGenerationPath(slot), gate, previousGenerationPath(gate)}) {
        std::error_code error;
        fallbacks.emplace_back(path, fs::last_write_time(path, error));
    }
    std::stable_sort(fallbacks.begin(), fallbacks.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> paths{slot};
    for (const auto& fallback : fallbacks) paths.push_back(fallback.first);
    return paths;
}

bool isReadableSlot(const std::vector<std::uint8_t>& plain)
{
    return decodeSaveSlot(plain.data(), plain.size(), nullptr).readable;
}

// Why plain bytes cannot stand as the file of a kind ("" when they can): the
// checks of loading, with no record left out.
std::string contentsProblem(std::int32_t kind, const std::vector<std::uint8_t>& plain)
{
    const DataTables& tables = GameData::getInstance()->tables();
    std::string problem;
    if (isSlotKind(kind)) {
        const SaveSlotDecoding decoding = decodeSaveSlot(plain.data(), plain.size(), &tables);
        if (!decoding.readable) return decoding.problem;
        return decoding.refused.empty() ? "" : decoding.refused.front();
    }
    if (kind == kSaveKindBattle) {
        TempData battle;
        return TempData::decode(plain.data(), plain.size(), battle, &problem) ? "" : problem;
    }
    if (kind == kSaveKindReward) {
        TempReward reward;
        return TempReward::decode(plain.data(), plain.size(), reward, &problem, &tables) ? "" : problem;
    }
    return "no save file has kind " + std::to_string(kind);
}

// When an older copy was loaded because the slot file was missing or has
// just been set aside, the copy is written back as the slot file at once:
// until the next save the older copy would otherwise be the only good one.
// The bytes are the copy's own, so records this version leaves out are
// still there for one that reads them. A slot file that could not be set
// aside is never written over.
void restoreSlotFile(const std::string& slotPath, const SlotCandidate& loaded)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(slotPath, error))) return;
    if (writeSaveFile(slotPath, loaded.file.plain)) {
        ember::log("save slot: %s written again from %s", slotPath.c_str(), loaded.path.c_str());
    }
}

// After a cloud copy replaced the slot, the battle in progress and the
// pending rewards of the slot it replaced would be taken for the new one's:
// they are set aside (kept, never deleted), so the new slot stands alone.
void setAsideBattleFiles()
{
    for (const std::int32_t kind : {kSaveKindBattle, kSaveKindReward}) {
        const std::string path = getSavePath(kind);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error))) continue;
        const std::string aside = ember::platform::moveAside(path, ".before-cloud-load");
        if (aside.empty()) {
            ember::log("cloud copy: %s belongs to the replaced slot and cannot be set aside", path.c_str());
        } else {
            ember::log("cloud copy: %s belongs to the replaced slot; it is kept as %s", path.c_str(), aside.c_str());
        }
    }
}

} // namespace

bool UserData::load()
{
    if (getSaveFolder().empty()) {
        ember::log("save slot: no per-user data folder; nothing is loaded");
        return false;
    }
    // Writes cut short by an earlier run leave their temporary files; no
    // one else writes here (one game per folder), and no write of ours runs.
    for (const std::string& name : ember::platform::removeStaleTemporaryFiles(getSaveFolder())) {
        ember::log("save folder: %s was left by an interrupted write; removed", name.c_str());
    }
    const DataTables& tables = GameData::getInstance()->tables();
    std::vector<SlotCandidate> candidates;
    for (const std::string& path : slotCandidatePaths()) {
        SlotCandidate candidate{path, readSaveFile(path), {}};
        if (candidate.file.status == SaveFileBytes::Status::kRead) {
            candidate.decoding = decodeSaveSlot(candidate.file.plain.data(), candidate.file.plain.size(), &tables);
        }
        candidates.push_back(std::move(candidate));
    }

    // A file that reads is the player's progress, even when some of its
    // records fail their checks: those alone are left out. Only a file that
    // does not read gives way to an older one, and is set aside.
    auto chosen = std::find_if(candidates.begin(), candidates.end(), [](const auto& c) { return c.readable(); });
    olderCopyLoaded = false;
    for (auto passed = candidates.begin(); passed != chosen; ++passed) {
        if (!passed->present()) continue;
        setAsideUnreadable(passed->path, passed->problem());
        if (chosen != candidates.end()) olderCopyLoaded = true;
    }
    if (chosen == candidates.end()) {
        if (std::any_of(candidates.begin(), candidates.end(), [](const auto& c) { return c.present(); })) {
            ember::log("save slot: no save file can be read; a new game starts");
        }
        return false;
    }
    if (chosen != candidates.begin()) {
        ember::log("save slot: loaded from %s", chosen->path.c_str());
        restoreSlotFile(candidates.front().path, *chosen);
    }
    for (const std::string& line : chosen->decoding.refused) {
        ember::log("save file %s: %s", chosen->path.c_str(), line.c_str());
    }
    recordsLeftOutOnLoad = !chosen->decoding.refused.empty();

    static_cast<SaveSlot&>(*this) = std::move(chosen->decoding.slot);
    tempData = std::make_unique<TempData>();
    tempData->load();
    dropGrantedBattle();
    tempReward = std::make_unique<TempReward>();
    tempReward->load();
    updateRankTier();
    return true;
}

bool UserData::save(std::int32_t kind)
{
    if (!isSlotKind(kind)) {
        ember::log("save slot: kind %d holds no slot; nothing is written", kind);
        return false;
    }
    const bool written = writeSaveFileKeepingPrevious(getSavePath(kind), encodeSaveSlot(*this), isReadableSlot);
    if (written && kind == kSaveKindSlot) ++slotWrites;
    return written;
}

bool UserData::saveOrRestore(const SaveSlot& before)
{
    if (save(kSaveKindSlot)) return true;
    static_cast<SaveSlot&>(*this) = before;
    ember::log("save slot: not written; the change is undone");
    return false;
}

bool UserData::uploadFileToCloud(std::int32_t kind) const
{
    const std::string path = getSavePath(kind);
    const SaveFileBytes file = readSaveFile(path);
    std::string problem = file.status == SaveFileBytes::Status::kMissing ? "there is no such file" : file.problem;
    if (file.status == SaveFileBytes::Status::kRead) problem = contentsProblem(kind, file.plain);
    if (!problem.empty()) {
        ember::log("cloud copy: %s is not uploaded: %s", path.empty() ? "(no save folder)" : path.c_str(),
                   problem.c_str());
        return false;
    }
    return gameServices().saveSlotToCloud(file.plain, kind);
}

bool UserData::writeFileFromCloud(const std::uint8_t* bytes, std::int32_t count, std::int32_t kind)
{
    auto refuse = [kind](const std::string& problem) {
        ember::log("cloud copy of save file kind %d refused: %s; nothing is written", kind, problem.c_str());
        return false;
    };
    const std::string path = getSavePath(kind);
    if (path.empty()) return refuse("there is no save folder");
    if (!bytes || count <= 0 || static_cast<std::size_t>(count) > kMaxSaveFileBytes) {
        return refuse("a copy of " + std::to_string(count) + " bytes is no save file");
    }
    const std::vector<std::uint8_t> plain(bytes, bytes + count);
    if (const std::string problem = contentsProblem(kind, plain); !problem.empty()) return refuse(problem);
    if (!isSlotKind(kind)) return writeSaveFile(path, plain);
    if (!writeSaveFileKeepingPrevious(path, plain, isReadableSlot)) return false;
    if (kind == kSaveKindSlot) setAsideBattleFiles();
    return true;
}
