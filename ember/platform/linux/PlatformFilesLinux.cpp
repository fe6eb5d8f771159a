/*
 * Works out the user's folders and replaces, copies, locks and moves files. A write goes to a
 * temporary file beside its target, is synced and then renamed over it; a copy is a second link
 * renamed into place, or goes through the writer where linking fails. Temporary names carry the
 * process id, which removeStaleTemporaryFiles reads back to tell leftovers from writes in
 * progress. Error texts are built from errno, so they have to be made before another system call
 * changes it.
 */
#include "ember/platform/PlatformFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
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

// A HOME that is set wins over the account's entry in the user database, which is asked only when
// it is missing or empty. The result can be empty or relative; userFolder turns both down.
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
    // The override names the folder itself: it may be relative, and the game folder is not
    // appended.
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

// write may take fewer bytes than asked, so the rest is offered again: of 10 bytes with 4 taken,
// the next call offers 6. A size of 0 succeeds without a call.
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

// The name of a write's temporary file beside `path`: its process and a
// counter, so that a crash leaves a name that says whose it was.
constexpr char kTemporaryMark[] = ".tmp";

// The counter keeps two writes in one process, even on two threads, from sharing a name: "a.dat"
// in process 812 becomes "a.dat.tmp812-0", then "a.dat.tmp812-1".
std::string temporaryNameFor(const std::string& path)
{
    static std::atomic<unsigned> s_counter {0};
    return path + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
}

// The process a temporary name belongs to; 0 when the name is not one.
pid_t temporaryOwner(const std::string& name)
{
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string rest = name.substr(mark + std::strlen(kTemporaryMark));
    const std::size_t dash = rest.find('-');
    // At most ten digits keep std::stol within a 64-bit long; the range check below then turns
    // down what a pid_t cannot hold. "a.dat.tmp812-3" gives 812, "a.dat.tmp" gives 0.
    auto digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return 0;
    const long pid = std::stol(rest.substr(0, dash));
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

bool processRuns(pid_t pid)
{
    // Signal 0 sends nothing and only checks that the process exists; EPERM means that it does,
    // under another account.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool readWholeFile(const std::string& path, std::vector<char>& bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errnoText("cannot open the file");
        return false;
    }
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) *error = errnoText("read failed");
        if (count <= 0) {
            ::close(fd);
            return count == 0;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

} // namespace

// With HOME=/home/u and none of the other variables set, this is /home/u/.local/share/ostrevan.
// The path is only worked out, not created, and is empty when no source gives a usable one.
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
    // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b". For the last part slash
    // is npos, and substr takes the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST also comes back for a plain file of that name, so the end result is checked to be a
    // folder.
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
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryNameFor(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try, such as one left by an earlier process
        // with the same id; the next counter value gives a new name.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = errnoText("cannot create a temporary file");
        return false;
    }

    bool ok = writeAll(fd, bytes, size);
    if (!ok) *error = errnoText("write failed");
    // Carries over the permissions of the replaced file without its type bits: 0100640 becomes
    // 0640. Left to the umask, a private file could become readable to others.
    if (ok && replacing && S_ISREG(previous.st_mode)) ::fchmod(fd, previous.st_mode & 07777);
    // The data has to reach the disk before the rename; otherwise a power cut could leave the
    // target's name on an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        *error = errnoText("fsync failed");
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        *error = errnoText("close failed");
        ok = false;
    }
    // Runs when the new file is complete and the old one still in place. False drops the new file
    // and leaves the old one; an empty function is skipped.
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

bool keepCopyOf(const std::string& source, const std::string& copy, std::string* error)
{
    std::string ignored;
    if (error == nullptr) error = &ignored;
    // A second name, made aside and renamed over the copy: the copy is the
    // old one or the new one whole, never missing.
    int linked = -1;
    std::string temporary;
    for (int attempt = 0; attempt < 16 && linked != 0; ++attempt) {
        temporary = temporaryNameFor(copy);
        // The link shares the source's inode, so the copy keeps the old content only if the source
        // is later replaced by rename, as writeFileAtomically does, and not written in place.
        linked = ::link(source.c_str(), temporary.c_str());
        if (linked != 0 && errno != EEXIST) break;
    }
    if (linked == 0) {
        if (::rename(temporary.c_str(), copy.c_str()) == 0) {
            syncParentDirectory(copy);
            return true;
        }
        *error = errnoText("rename failed");
        ::unlink(temporary.c_str());
        return false;
    }

    // No second name here (a file system without them, say): a copy.
    std::vector<char> bytes;
    struct stat original {};
    // A missing source ends up here too, since link fails for it. The times are taken before the
    // read, which can move the access time.
    if (::stat(source.c_str(), &original) != 0) {
        *error = errnoText("cannot read the file");
        return false;
    }
    if (!readWholeFile(source, bytes, error) || !writeFileAtomically(copy, bytes.data(), bytes.size(), error)) {
        return false;
    }
    const timespec times[2] = {original.st_atim, original.st_mtim};
    ::utimensat(AT_FDCWD, copy.c_str(), times, 0);
    return true;
}

std::vector<std::string> removeStaleTemporaryFiles(const std::string& folder)
{
    std::vector<std::string> removed;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = temporaryOwner(name);
        // Our own id is passed over because another thread's write may be under way. If a dead
        // writer's id now belongs to a new process, the leftover stays until a later call.
        if (owner == 0 || owner == ::getpid() || processRuns(owner)) continue;
        std::error_code kind;
        if (!entry.is_regular_file(kind) || entry.is_symlink(kind)) continue;
        if (::unlink(entry.path().c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

FileLock::Outcome FileLock::take(const std::string& path, std::string* detail)
{
    std::string ignored;
    if (detail == nullptr) detail = &ignored;
    // flock treats each open of a file apart, so a lock still held by this object would block
    // taking the same path again. A failed take therefore leaves no lock held.
    release();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file this account may not write (one another account left):
    // a hold on it read-only excludes as well, it only names no holder.
    const bool writable = fd >= 0;
    if (!writable) {
        const std::string writeError = errnoText("cannot open the lock file");
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *detail = writeError;
            return Outcome::kFailed;
        }
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool busy = errno == EWOULDBLOCK;
        *detail = busy ? "" : errnoText("cannot lock");
        if (busy) {
            // The holder wrote its id; nothing is written from here.
            char text[32] = {};
            const ssize_t count = ::pread(fd, text, sizeof text - 1, 0);
            const long pid = count > 0 ? std::strtol(text, nullptr, 10) : 0;
            // A read-only holder left an earlier holder's id in place.
            const bool alive = pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
            if (alive) *detail = "process " + std::to_string(pid);
        }
        ::close(fd);
        return busy ? Outcome::kHeldElsewhere : Outcome::kFailed;
    }
    const std::string id = std::to_string(::getpid()) + "\n";
    // The old text is cut first, since a shorter id would leave the tail of a longer one behind. A
    // failed write is passed over: the lock rests on the descriptor, not on the text.
    if (writable && ::ftruncate(fd, 0) == 0) writeAll(fd, id.data(), id.size());
    _fd = fd;
    return Outcome::kTaken;
}

// Closing the descriptor drops the lock. The file and the id in it stay, which is why take checks
// that the process named there still runs.
void FileLock::release()
{
    if (_fd < 0) return;
    ::close(_fd);
    _fd = -1;
}

std::string moveAside(const std::string& path, const std::string& suffix)
{
    std::error_code error;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        // For the suffix ".bad" the names tried are "a.dat.bad", "a.dat.bad-2" and so on up to
        // "a.dat.bad-1000".
        const std::string aside = path + suffix + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        // symlink_status does not follow links, so a dangling link counts as a taken name too.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) continue;
        std::filesystem::rename(path, aside, error);
        return error ? "" : aside;
    }
    return "";
}

} // namespace ember::platform
