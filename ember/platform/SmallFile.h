// Reads a file the program keeps for itself (settings, cookies, a save) whole.
// It is read as content is: only a regular file, opened without waiting, so a
// FIFO or a device put in its place is refused at once rather than waited on;
// and only when it is no larger than such a file can be, so a link to an
// endless device or a runaway file is never read until memory runs out.
#pragma once

#include <cstddef>
#include <string>

namespace ember {

struct SmallFile
{
    enum class Outcome
    {
        kRead,
        kMissing,
        kNotRegular,
        kCannotOpen,
        kTooLarge,
        kReadFailed,
    };

    Outcome outcome = Outcome::kMissing;
    // The whole file when read.
    std::string contents;
    // Its size when it was opened (also when too large).
    std::size_t size = 0;

    bool read() const { return outcome == Outcome::kRead; }
    // Why it was not read, in words for a log line ("" when it was).
    std::string problem() const;
};

SmallFile readSmallFile(const std::string& path, std::size_t maxBytes);

} // namespace ember
