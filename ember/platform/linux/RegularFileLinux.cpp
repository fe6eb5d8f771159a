/*
 * Wraps one read-only descriptor, kept only after fstat has shown a regular file behind it. A
 * descriptor of -1 owns nothing: moving from an object and release() both leave that value, so the
 * destructor closes a descriptor at most once.
 */
#include "ember/platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ember {

RegularFile RegularFile::open(const std::string& path, Refusal* why)
{
    RegularFile file;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which happens
    // before the type can be checked; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (why) *why = errno == ENOENT || errno == ENOTDIR ? Refusal::kMissing : Refusal::kCannotOpen;
        return file;
    }
    struct stat info
    {};
    // Tests the open descriptor, not the path, so the file checked is the file read later.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        if (why) *why = Refusal::kNotRegular;
        return file;
    }
    file._descriptor = descriptor;
    file._size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return file;
}

RegularFile::~RegularFile()
{
    if (_descriptor >= 0) ::close(_descriptor);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : _descriptor(std::exchange(other._descriptor, -1)), _size(std::exchange(other._size, 0))
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (_descriptor >= 0) ::close(_descriptor);
        _descriptor = std::exchange(other._descriptor, -1);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

// Repeats after short reads and signals. A result below `count` means end of file or an error, and
// the two look alike to the caller.
std::size_t RegularFile::read(void* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(_descriptor, static_cast<char*>(bytes) + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

int RegularFile::release()
{
    _size = 0;
    return std::exchange(_descriptor, -1);
}

} // namespace ember
