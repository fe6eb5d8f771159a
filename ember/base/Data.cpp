/*
 * Manages a heap buffer that has one owner at a time. Copying duplicates the bytes, while moving
 * or taking the buffer passes the pointer on and leaves the source empty. Every release goes
 * through clear, so a held pointer must be one that free accepts.
 */
#include "ember/base/Data.h"

#include <cstdlib>
#include <cstring>

namespace ember {

const Data Data::Null;

Data::Data(const Data& other)
{
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size)
{
    // Without this reset both destructors would free the same buffer.
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this == &other) return *this;
    // Frees the old buffer before its pointer is overwritten; the self-move check above keeps this
    // from destroying the source.
    clear();
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
    return *this;
}

void Data::copy(const unsigned char* bytes, std::int64_t size)
{
    // The new buffer is filled before the old one is freed, so copying from
    // a part of this Data's own bytes is safe.
    unsigned char* fresh = nullptr;
    if (bytes != nullptr && size > 0)
    {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
        if (fresh != nullptr) std::memcpy(fresh, bytes, static_cast<std::size_t>(size));
    }
    // Runs even when the allocation failed, so the Data ends up empty rather than keeping its old
    // contents.
    clear();
    if (fresh != nullptr)
    {
        _bytes = fresh;
        _size = size;
    }
}

void Data::fastSet(unsigned char* bytes, std::int64_t size)
{
    _bytes = bytes;
    _size = size;
}

unsigned char* Data::takeBuffer(std::int64_t* size)
{
    unsigned char* bytes = _bytes;
    if (size != nullptr) *size = _size;
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

void Data::clear()
{
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace ember
