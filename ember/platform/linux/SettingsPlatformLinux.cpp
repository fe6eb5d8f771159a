/*
 * Finds the per-user directories from the environment and replaces whole files so that a reader
 * sees either the old contents or the new. The write goes to a temporary file beside the target,
 * is flushed to disk, and only then is renamed over the target. A failure before or at the rename
 * leaves the old file as it was, removes the temporary one and reports through `error`.
 */
#include "ember/platform/SettingsPlatform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace ember::settings_platform {

namespace {

constexpr const char* kGameFolder = "ostrevan";

// $<xdgVariable>/ostrevan, else ~/<homeFallback>/ostrevan. XDG paths that are
// not absolute are to be ignored.
std::string xdgDirectory(const char* xdgVariable, const char* homeFallback)
{
    const char* xdg = std::getenv(xdgVariable);
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + kGameFolder;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/" + homeFallback + "/" + kGameFolder;
    return {};
}

// Reads errno when called, so it must run before any other system call can overwrite it.
std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& contents)
{
    const char* cursor = contents.data();
    std::size_t left = contents.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, cursor, left);
        if (written < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        cursor += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable.
void syncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// The override is used as it stands: the game folder is not appended, and it need not be absolute.
// Set but empty counts as unset.
std::string userConfigDirectory()
{
    const char* overridden = std::getenv("EMBER_CONFIG_DIR");
    if (overridden != nullptr && overridden[0] != '\0') return overridden;
    return xdgDirectory("XDG_CONFIG_HOME", ".config");
}

std::string userCacheDirectory()
{
    return xdgDirectory("XDG_CACHE_HOME", ".cache");
}

bool writeFileAtomically(const std::string& path, const std::string& contents, std::string* error)
{
    std::string ignored;
    if (error == nullptr) error = &ignored;
    if (path.empty())
    {
        *error = "no file path";
        return false;
    }

    const std::filesystem::path target(path);
    const std::filesystem::path directory = target.parent_path();
    if (!directory.empty())
    {
        std::error_code ec;
        std::filesystem::create_directories(directory, ec);
        if (ec)
        {
            *error = "cannot create " + directory.string() + ": " + ec.message();
            return false;
        }
    }

    // Made in the target's own directory because rename is atomic only within one file system.
    // mkostemp overwrites the six X's in this buffer, which then holds the real name for the
    // rename and the unlink.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        *error = errnoText("cannot create a temporary file");
        return false;
    }

    bool ok = writeAll(fd, contents);
    if (!ok) *error = errnoText("write failed");
    // Must come before the rename; otherwise a crash could leave the new name pointing at data
    // that never reached the disk.
    if (ok && ::fsync(fd) != 0)
    {
        *error = errnoText("fsync failed");
        ok = false;
    }
    // Closes after a failed write too, but `ok` is tested so that the first error's message is
    // kept.
    if (::close(fd) != 0 && ok)
    {
        *error = errnoText("close failed");
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        *error = errnoText("rename failed");
        ok = false;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    // Best effort: the new file is already in place, so a failure here does not change the result.
    syncDirectory(directory);
    return true;
}

} // namespace ember::settings_platform
