// What a port provides for files: the per-user folders of the game and a
// write that never leaves a damaged file behind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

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

// Renames a file to "<path><suffix>", or "<path><suffix>-2", "-3", ... while
// that name is taken: a file set aside never replaces one set aside before.
// Returns the new path ("" when the file could not be moved).
std::string moveAside(const std::string& path, const std::string& suffix);

} // namespace ember::platform
