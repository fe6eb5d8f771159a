// A regular file opened for reading without waiting. Opening a FIFO for
// reading blocks until a writer comes, and a device (or what stands in a
// hung mount's place) may never answer: a read of content must never hold
// the thread that asked, least of all the loader thread a quit joins. So
// the file is opened without blocking and refused unless the open
// descriptor names a regular file; its kind cannot change between that
// check and the reads.
#pragma once

#include <cstddef>
#include <string>

namespace ember {

class RegularFile
{
public:
    // Why a file is not open.
    enum class Refusal
    {
        kMissing,
        kNotRegular,
        kCannotOpen,
    };

    // Not open: `path` is missing, cannot be opened or is no regular file;
    // `why`, when given, says which.
    static RegularFile open(const std::string& path, Refusal* why = nullptr);

    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return _descriptor >= 0; }
    int descriptor() const { return _descriptor; }
    // The size when opened.
    std::size_t size() const { return _size; }

    // Reads up to `count` bytes, as many as there are; fewer only at the
    // file's end or on a read error.
    std::size_t read(void* bytes, std::size_t count);

    // Hands the descriptor on to a reader that closes it.
    int release();

private:
    int _descriptor = -1;
    std::size_t _size = 0;
};

} // namespace ember
