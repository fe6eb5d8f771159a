// A file's bytes mapped read-only. Its pages come from the system's file
// cache as they are first read (a font's glyph tables, say, where a face
// reads only the glyphs it draws), are shared with every program mapping
// the same file, and cost no copy: reading a 19 MiB font whole into fresh
// memory took longer than a frame.
//
// What a mapping relies on, and what it cannot survive:
// - Only a regular file is mapped. The file is opened without waiting (a
//   FIFO or a device named in its place would block the opening thread
//   until something writes to it) and refused unless it is a regular file
//   of some bytes.
// - A file replaced by rename, as package managers and the game's content
//   install replace files, leaves the mapping on the old file, whose bytes
//   the system keeps until the mapping goes: the mapping reads what it
//   mapped.
// - A file rewritten in place shows its new bytes in the pages not yet read.
//   A file truncated in place while mapped makes a read of a page past its
//   new end raise SIGBUS, which no reader of the bytes can turn into an
//   error: nothing that mapped a file may have it truncated under it. Files
//   the game ships, and the system fonts it names, are only ever replaced by
//   rename; a person or tool that truncates one while the game runs
//   (`cp` over it, say) can bring the game down.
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

    // The whole file at `path` (a full path); empty, at once, when it is
    // missing, not a regular file (a directory, a FIFO, a device), empty or
    // cannot be mapped.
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
