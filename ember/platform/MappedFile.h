// A file's bytes mapped read-only. Its pages come from the system's file
// cache as they are first read (a font's glyph tables, say, where a face
// reads only the glyphs it draws), are shared with every program mapping
// the same file, and cost no copy: reading a 19 MiB font whole into fresh
// memory took longer than a frame.
#pragma once

#include <cstddef>
#include <string>

namespace ember {

class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // The whole file at `path` (a full path); empty when it is missing, a
    // directory, empty or cannot be mapped.
    static MappedFile map(const std::string& path);

    const unsigned char* bytes() const { return _bytes; }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

private:
    void unmap();

    unsigned char* _bytes = nullptr;
    std::size_t _size = 0;
};

} // namespace ember
