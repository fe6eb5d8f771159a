#include "ember/platform/PlatformFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ember::platform {

namespace {

constexpr char kGameFolder[] = "ostrevan";

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        home = found->pw_dir;
    return home;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The override if set, else $<xdgVariable>/ostrevan (a relative XDG path is
// ignored, as the XDG rules say), else ~/<homeFallback>/ostrevan.
std::string userFolder(const char* overrideVariable, const char* xdgVariable, const char* homeFallback)
{
    const std::string overridden = environment(overrideVariable);
    if (!overridden.empty()) return withoutTrailingSlash(overridden);
    const std::string xdg = environment(xdgVariable);
    if (!xdg.empty() && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/" + kGameFolder;
    const std::string home = homeFolder();
    if (home.empty() || home[0] != '/') return {};
    return withoutTrailingSlash(home) + "/" + homeFallback + "/" + kGameFolder;
}

std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeAll(int fd, const void* bytes, std::size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        next += written;
        size -= std::size_t(written);
    }
    return true;
}

// Syncing the folder makes the rename itself survive a power cut.
void syncParentDirectory(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string userDataFolder()
{
    return userFolder("EMBER_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

std::string userConfigFolder()
{
    return userFolder("EMBER_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

std::string userCacheFolder()
{
    return userFolder("EMBER_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}

bool makeDirectories(const std::string& path, unsigned int mode)
{
    if (path.empty()) return false;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t size, std::string* error,
                         const std::function<bool()>& beforeReplace)
{
    std::string ignored;
    if (error == nullptr) error = &ignored;
    if (path.empty() || path.back() == '/') {
        *error = "no file name";
        return false;
    }

    struct stat previous {};
    const bool replacing = ::stat(path.c_str(), &previous) == 0;
    if (replacing && S_ISDIR(previous.st_mode)) {
        *error = "cannot rename over the folder " + path;
        return false;
    }

    // A name of our own beside the target (same file system, so the rename is
    // atomic); created with 0666 so that the umask applies as for any new file.
    static std::atomic<unsigned> s_counter {0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = errnoText("cannot create a temporary file");
        return false;
    }

    bool ok = writeAll(fd, bytes, size);
    if (!ok) *error = errnoText("write failed");
    if (ok && replacing && S_ISREG(previous.st_mode)) ::fchmod(fd, previous.st_mode & 07777);
    if (ok && ::fsync(fd) != 0) {
        *error = errnoText("fsync failed");
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        *error = errnoText("close failed");
        ok = false;
    }
    if (ok && beforeReplace && !beforeReplace()) {
        *error = "the old file could not be kept";
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = errnoText("rename failed");
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncParentDirectory(path);
    return true;
}

std::string moveAside(const std::string& path, const std::string& suffix)
{
    std::error_code error;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string aside = path + suffix + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) continue;
        std::filesystem::rename(path, aside, error);
        return error ? "" : aside;
    }
    return "";
}

} // namespace ember::platform
