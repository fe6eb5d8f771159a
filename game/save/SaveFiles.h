// The save files on disk: where they live, the key they are encrypted with,
// and how they are read and written without ever losing the last good copy.
//
// They live in the per-user data folder (EMBER_DATA_DIR, else
// $XDG_DATA_HOME/ostrevan, else ~/.local/share/ostrevan), which tests point
// elsewhere with setSaveFolder. Every write goes to a temporary file that is
// synced and then renamed over the old one. Slot files (kinds 1 and 4) also
// keep the file they replace, when it still reads, as "<name>.previous"; a
// file that cannot be read any more is set aside as "<name>.unreadable"
// (".unreadable-2", ... when that name is taken) with a log line, never
// deleted. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/save/EnDeTool.h"

// Far above the largest file the bounds of a slot's lists allow; nothing
// larger is read as a save.
inline constexpr std::size_t kMaxSaveFileBytes = 4 * 1024 * 1024;

// The files, by the kind the game's code names them with.
inline constexpr std::int32_t kSaveKindSlot = 1;
inline constexpr std::int32_t kSaveKindBattle = 2;
inline constexpr std::int32_t kSaveKindReward = 3;
// The copy of the slot the dungeon gate writes before each battle.
inline constexpr std::int32_t kSaveKindGateCopy = 4;

// The setting that holds the key string, and its value when unset. Files
// written with one key cannot be read with another.
inline constexpr const char* kSettingSaveKey = "saveFileKey";
inline constexpr const char* kDefaultSaveKey = "marbleswanquaydrum_volkatepiny";

// The configured key string.
std::string saveKeyString();
// A cipher set to the configured key.
EnDeTool saveFileCipher();

// The folder of the save files ("" when no per-user folder can be found).
std::string getSaveFolder();
// Points the save files at another folder; "" restores the default.
void setSaveFolder(const std::string& folder);
// The full path of a kind's file; "" for an unknown kind.
std::string getSavePath(std::int32_t kind);
// The lock file a running game holds in the save folder, so that a second
// copy of the game on the same folder never writes there ("" without a
// folder).
std::string saveFolderLockPath();
std::string previousGenerationPath(const std::string& path);

struct SaveFileBytes
{
    enum class Status
    {
        kMissing,
        kDamaged,
        kRead
    };
    Status status = Status::kMissing;
    // The decrypted bytes (kRead), zero padding included.
    std::vector<std::uint8_t> plain;
    // Why it could not be read (kDamaged).
    std::string problem;
};

// Reads and decrypts a whole file. Files shorter than one block or larger
// than any save are damaged.
SaveFileBytes readSaveFile(const std::string& path);

// Encrypts the bytes and writes them over the file at `path`, creating the
// folder when needed. False (with a log line) when the file cannot be
// written; the old file then stays as it was.
bool writeSaveFile(const std::string& path, const std::vector<std::uint8_t>& plain);

// Tells whether a file's decrypted bytes still read as what it holds.
using SaveFileCheck = std::function<bool(const std::vector<std::uint8_t>& plain)>;

// writeSaveFile that keeps the file it replaces as the previous generation
// when `readable` accepts it, and sets it aside when not.
bool writeSaveFileKeepingPrevious(const std::string& path, const std::vector<std::uint8_t>& plain,
                                  const SaveFileCheck& readable);

// Sets a file that cannot be read aside as "<path>.unreadable" (then
// "-2", ... while that name is taken), and logs it (any of the game's own
// files, not only saves). Returns the new path ("" when the file could not
// be moved).
std::string setAsideUnreadable(const std::string& path, const std::string& problem);

// The points of a write at which tests stop the process: the new bytes are
// synced in their temporary file; the previous generation is kept.
enum class SaveWritePoint
{
    kNewBytesSynced,
    kPreviousKept
};
// Called at each point of every save write; an empty hook removes it.
void setSaveWriteHook(std::function<void(SaveWritePoint)> hook);
