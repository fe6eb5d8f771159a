/*
 * Maps a whole file read-only into memory and passes the mapping on by move, so that one object at
 * a time is left to unmap it.
 */
#include "ember/platform/MappedFile.h"

#include <sys/mman.h>

#include <utility>

#include "ember/platform/RegularFile.h"

namespace ember {

MappedFile::~MappedFile() { unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        // The mapping held so far would otherwise leak. Self-assignment is ruled out above because
        // this would unmap the very bytes to be taken.
        unmap();
        _bytes = std::exchange(other._bytes, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

MappedFile MappedFile::map(const std::string& path)
{
    MappedFile mapped;
    const RegularFile file = RegularFile::open(path);
    // mmap refuses a length of zero, so an empty file gives the same empty object as one that
    // cannot be opened.
    if (!file.isOpen() || file.size() == 0) return mapped;
    // The mapping outlives the descriptor.
    void* bytes = ::mmap(nullptr, file.size(), PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    if (bytes != MAP_FAILED) {
        mapped._bytes = static_cast<unsigned char*>(bytes);
        mapped._size = file.size();
    }
    return mapped;
}

void MappedFile::unmap()
{
    if (_bytes) ::munmap(_bytes, _size);
    _bytes = nullptr;
    _size = 0;
}

} // namespace ember
