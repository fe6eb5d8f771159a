// An owned, malloc-allocated byte buffer.
#pragma once

#include <cstdint>

namespace ember {

class Data
{
public:
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Replaces the contents with a copy of `size` bytes; a size of 0 or less
    // leaves the buffer empty.
    void copy(const unsigned char* bytes, std::int64_t size);

    // Adopts the pointer (which must come from malloc) without copying and
    // without freeing what was held: callers lend buffers this way and take
    // them back before the Data is destroyed.
    void fastSet(unsigned char* bytes, std::int64_t size);

    // Hands the buffer to the caller (to be freed with free) and empties the Data.
    unsigned char* takeBuffer(std::int64_t* size = nullptr);

    // Frees the buffer.
    void clear();

    bool isNull() const { return _bytes == nullptr || _size == 0; }
    unsigned char* getBytes() const { return _bytes; }
    std::int64_t getSize() const { return _size; }

private:
    unsigned char* _bytes = nullptr;
    std::int64_t _size = 0;
};

} // namespace ember
