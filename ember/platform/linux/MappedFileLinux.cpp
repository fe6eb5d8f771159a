#include "ember/platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace ember {

MappedFile::~MappedFile() { unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        unmap();
        _bytes = std::exchange(other._bytes, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

MappedFile MappedFile::map(const std::string& path)
{
    MappedFile mapped;
    // Without waiting: opening a FIFO for reading blocks until a writer
    // comes. Its kind is checked on the open descriptor, so it cannot
    // change between the check and the mapping.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return mapped;
    struct stat info
    {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (bytes != MAP_FAILED) {
            mapped._bytes = static_cast<unsigned char*>(bytes);
            mapped._size = size;
        }
    }
    // The mapping outlives the descriptor.
    ::close(descriptor);
    return mapped;
}

void MappedFile::unmap()
{
    if (_bytes) ::munmap(_bytes, _size);
    _bytes = nullptr;
    _size = 0;
}

} // namespace ember
