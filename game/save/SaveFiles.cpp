/*
 * Moves save bytes between memory and disk and sorts out what to do with files that fail. Reading
 * goes from the raw file through the cipher to a status, with a reason when damaged; writing
 * encrypts in memory, makes the folder and hands the bytes to an atomic write. A callback runs
 * before the old file is replaced, and there the slot files get their previous generation. The
 * folder override and the write hook are process-wide state, without locks.
 */
#include "game/save/SaveFiles.h"

#include <filesystem>
#include <system_error>

#include "ember/base/Log.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/SmallFile.h"
#include "ember/platform/UserDefault.h"

namespace {

namespace fs = std::filesystem;

// A static inside the function is built on first use, so it is ready even when called during
// another file's static initialisation.
std::string& folderOverride()
{
    static std::string folder;
    return folder;
}

std::function<void(SaveWritePoint)>& writeHook()
{
    static std::function<void(SaveWritePoint)> hook;
    return hook;
}

void reachPoint(SaveWritePoint point)
{
    if (writeHook()) writeHook()(point);
}

// The result of reading before decryption; it starts as missing, and the later steps change that.
struct RawFile
{
    SaveFileBytes::Status status = SaveFileBytes::Status::kMissing;
    std::vector<std::uint8_t> bytes;
    std::string problem;
};

RawFile readRawFile(const std::string& path)
{
    RawFile file;
    ember::SmallFile read = ember::readSmallFile(path, kMaxSaveFileBytes);
    if (read.outcome == ember::SmallFile::Outcome::kMissing) return file;
    // The file exists from here on, so each early return below reports it as damaged; only the
    // last step turns that into read.
    file.status = SaveFileBytes::Status::kDamaged;
    if (read.outcome == ember::SmallFile::Outcome::kTooLarge) {
        file.problem = "larger than any save (" + std::to_string(read.size) + " bytes)";
        return file;
    }
    if (!read.read()) {
        file.problem = read.problem();
        return file;
    }
    file.bytes.assign(read.contents.begin(), read.contents.end());
    file.status = SaveFileBytes::Status::kRead;
    return file;
}

// Passes a missing or damaged file on with its reason. An empty file has been read without error,
// but it holds no whole block and becomes damaged here.
SaveFileBytes decrypted(RawFile raw)
{
    SaveFileBytes file{raw.status, {}, std::move(raw.problem)};
    if (file.status != SaveFileBytes::Status::kRead) return file;
    const auto length = static_cast<std::int32_t>(raw.bytes.size());
    if (saveFileCipher().decrypt(raw.bytes.data(), length, file.plain) < 0) {
        file.status = SaveFileBytes::Status::kDamaged;
        file.problem = "shorter than one cipher block (" + std::to_string(length) + " bytes)";
    }
    return file;
}

bool writeEncrypted(const std::string& path, const std::vector<std::uint8_t>& plain,
                    const std::function<bool()>& beforeReplace)
{
    std::vector<std::uint8_t> encrypted;
    // Encryption gives -1 for empty contents, so an empty record never replaces a file. An empty
    // path comes from getSavePath when there is no folder or the kind is unknown.
    if (path.empty() || saveFileCipher().encrypt(plain.data(), static_cast<std::int32_t>(plain.size()), encrypted) < 0) {
        ember::log("save file %s: nothing to write", path.empty() ? "(no save folder)" : path.c_str());
        return false;
    }
    std::string error;
    const std::string folder = fs::path(path).parent_path().string();
    if (!ember::platform::makeDirectories(folder)) {
        error = "cannot create the folder " + folder;
    } else if (ember::platform::writeFileAtomically(path, encrypted.data(), encrypted.size(), &error, beforeReplace)) {
        return true;
    }
    ember::log("save file %s not written: %s; the previous file is kept", path.c_str(), error.c_str());
    return false;
}

} // namespace

std::string saveKeyString()
{
    std::string key = ember::UserDefault::getInstance()->getStringForKey(kSettingSaveKey, kDefaultSaveKey);
    // An empty key would be a key of zeros, which reads none of the files.
    return key.empty() ? kDefaultSaveKey : key;
}

// Built anew at each call, so a changed key setting applies from the next file read or written.
EnDeTool saveFileCipher()
{
    EnDeTool cipher;
    cipher.setKey(saveKeyString());
    return cipher;
}

std::string getSaveFolder()
{
    return folderOverride().empty() ? ember::platform::userDataFolder() : folderOverride();
}

void setSaveFolder(const std::string& folder)
{
    folderOverride() = folder;
}

// Callers get "" both for an unknown kind and for a missing folder; writeEncrypted refuses such a
// path.
std::string getSavePath(std::int32_t kind)
{
    const char* name = nullptr;
    switch (kind) {
    case kSaveKindSlot:
        name = "saveData.sav";
        break;
    case kSaveKindBattle:
        name = "tempData.sav";
        break;
    case kSaveKindReward:
        name = "tempReward.sav";
        break;
    case kSaveKindGateCopy:
        name = "saveDataGate.sav";
        break;
    default:
        return "";
    }
    const std::string folder = getSaveFolder();
    return folder.empty() ? "" : folder + "/" + name;
}

std::string saveFolderLockPath()
{
    const std::string folder = getSaveFolder();
    return folder.empty() ? "" : folder + "/ostrevan.lock";
}

// The suffix follows the whole name, as in "saveData.sav.previous", so the slot and the gate copy
// each have their own previous file.
std::string previousGenerationPath(const std::string& path)
{
    return path + ".previous";
}

SaveFileBytes readSaveFile(const std::string& path)
{
    return decrypted(readRawFile(path));
}

bool writeSaveFile(const std::string& path, const std::vector<std::uint8_t>& plain)
{
    return writeEncrypted(path, plain, [] {
        reachPoint(SaveWritePoint::kNewBytesSynced);
        return true;
    });
}

bool writeSaveFileKeepingPrevious(const std::string& path, const std::vector<std::uint8_t>& plain,
                                  const SaveFileCheck& readable)
{
    // The old file is examined inside the callback because it is still at `path` then; after the
    // replacement there would be nothing left to keep. The lambda borrows its arguments by
    // reference and is used only during this call.
    return writeEncrypted(path, plain, [&] {
        reachPoint(SaveWritePoint::kNewBytesSynced);
        const SaveFileBytes oldPlain = decrypted(readRawFile(path));
        // Decrypting proves little, since a wrong key also yields bytes; `readable` has to
        // recognise the contents. Without that test a damaged file could replace a good previous
        // generation.
        if (oldPlain.status == SaveFileBytes::Status::kRead && readable(oldPlain.plain)) {
            // The copy keeps the old file's time (loading picks the newest
            // fallback by it) and, where it can, takes no room of its own.
            std::string error;
            // Failing to keep the copy is only logged: the new save matters more, and the write
            // goes on.
            if (!ember::platform::keepCopyOf(path, previousGenerationPath(path), &error)) {
                ember::log("save file %s: the previous generation is not kept: %s", path.c_str(), error.c_str());
            }
        } else if (oldPlain.status != SaveFileBytes::Status::kMissing) {
            // A file that decrypted but was not accepted carries no reason of its own, so one is
            // supplied. A missing file, as at the first save, needs neither step.
            setAsideUnreadable(path, oldPlain.problem.empty() ? "its contents do not read" : oldPlain.problem);
        }
        reachPoint(SaveWritePoint::kPreviousKept);
        return true;
    });
}

std::string setAsideUnreadable(const std::string& path, const std::string& problem)
{
    const std::string aside = ember::platform::moveAside(path, ".unreadable");
    if (aside.empty()) {
        ember::log("%s cannot be read (%s) and cannot be set aside", path.c_str(), problem.c_str());
    } else {
        ember::log("%s cannot be read (%s); it is kept as %s", path.c_str(), problem.c_str(), aside.c_str());
    }
    return aside;
}

void setSaveWriteHook(std::function<void(SaveWritePoint)> hook)
{
    writeHook() = std::move(hook);
}
