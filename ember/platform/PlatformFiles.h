// What a port provides for files: the per-user folders of the game and a
// write that never leaves a damaged file behind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ember::platform {

// Per-user folders of the game, absolute and without a trailing "/"; empty when
// none can be found. Each can be pointed elsewhere by an environment variable
// (EMBER_DATA_DIR, EMBER_CONFIG_DIR, EMBER_CACHE_DIR), which tests use.
std::string userDataFolder();
std::string userConfigFolder();
std::string userCacheFolder();

// Creates the folder and every missing folder above it; true when the folder
// exists afterwards.
bool makeDirectories(const std::string& path, unsigned int mode = 0777);

// Replaces the file at `path` with the bytes, through a temporary file beside
// it that is synced and renamed over the target: readers and crashes see the
// old file or the whole new one, never a mix. A replaced file keeps its
// permissions. The folder must exist. On failure returns false, leaves the
// old file as it was and, when `error` is given, says why.
//
// `beforeReplace`, when given, runs once the new bytes are safely on disk and
// before they replace the old file (a caller keeps a copy of the old file
// there); when it returns false the old file stays and the write fails.
bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t size,
                         std::string* error = nullptr, const std::function<bool()>& beforeReplace = {});

inline bool writeFileAtomically(const std::string& path, const std::string& contents, std::string* error = nullptr)
{
    return writeFileAtomically(path, contents.data(), contents.size(), error);
}

// Makes `copy` hold what the file at `source` holds, replacing whatever
// `copy` held at once and whole. Where the file system allows it the copy is
// a second name of the same file, which takes no room (a nearly full disk
// still keeps it) and keeps its time stamp; else the bytes are written
// through writeFileAtomically and the time stamp copied. The source is not
// changed. On failure returns false, leaves `copy` as it was and, when
// `error` is given, says why.
bool keepCopyOf(const std::string& source, const std::string& copy, std::string* error = nullptr);

// Removes from the folder (not from folders inside it) the temporary files
// of writeFileAtomically and keepCopyOf whose process has ended: a write
// cut short by a crash or a power cut leaves one behind. Files of running
// processes, this one's included, and every other name stay. Returns the
// names removed.
std::vector<std::string> removeStaleTemporaryFiles(const std::string& folder);

// A hold on a lock file that one process at a time can have: while one
// holds it, every other take (in this process too) is refused at once. The
// system lets go when the holder ends, however it ends, so a killed process
// leaves nothing stuck.
class FileLock
{
public:
    enum class Outcome
    {
        kTaken,
        // Another holds it.
        kHeldElsewhere,
        // The file cannot be made or locked here.
        kFailed,
    };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Makes the file when missing and takes the hold, without waiting. Once
    // taken the file names this process (a file this process may only read,
    // one another account left, is held read-only and names no one); when it
    // is held elsewhere `detail` names the holder ("process 1234") if the
    // file names a living one, and on a failure (the file can be neither
    // made nor read, or not locked) says why. Taking again first lets go of
    // what was held.
    Outcome take(const std::string& path, std::string* detail = nullptr);
    bool held() const { return _fd >= 0; }
    void release();

private:
    int _fd = -1;
};

// Renames a file to "<path><suffix>", or "<path><suffix>-2", "-3", ... while
// that name is taken: a file set aside never replaces one set aside before.
// Returns the new path ("" when the file could not be moved).
std::string moveAside(const std::string& path, const std::string& suffix);

} // namespace ember::platform
