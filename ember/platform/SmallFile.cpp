/*
 * Reads one small file whole, within a byte limit, and records why when it cannot. readSmallFile
 * opens the path, checks the size, then reads, leaving at the first step that fails with an
 * outcome that problem turns into log text.
 */
#include "ember/platform/SmallFile.h"

#include "ember/platform/RegularFile.h"

namespace ember {

// Quotes size, which readSmallFile sets before its limit check, so a file that is too large still
// reports its length.
std::string SmallFile::problem() const
{
    switch (outcome) {
    case Outcome::kRead: return "";
    case Outcome::kMissing: return "does not exist";
    case Outcome::kNotRegular: return "not a plain file";
    case Outcome::kCannotOpen: return "cannot be opened";
    case Outcome::kTooLarge: return "larger than it can be (" + std::to_string(size) + " bytes)";
    case Outcome::kReadFailed: return "cannot be read";
    }
    return "";
}

SmallFile readSmallFile(const std::string& path, std::size_t maxBytes)
{
    SmallFile result;
    RegularFile::Refusal refusal = RegularFile::Refusal::kMissing;
    RegularFile file = RegularFile::open(path, &refusal);
    if (!file.isOpen()) {
        switch (refusal) {
        case RegularFile::Refusal::kMissing: result.outcome = SmallFile::Outcome::kMissing; break;
        case RegularFile::Refusal::kNotRegular: result.outcome = SmallFile::Outcome::kNotRegular; break;
        case RegularFile::Refusal::kCannotOpen: result.outcome = SmallFile::Outcome::kCannotOpen; break;
        }
        return result;
    }
    // Checked before the resize, so an oversized file costs no memory. A file of exactly maxBytes
    // is accepted.
    result.size = file.size();
    if (result.size > maxBytes) {
        result.outcome = SmallFile::Outcome::kTooLarge;
        return result;
    }
    // Read to the size it had when opened: a file still growing is read as
    // it was, never without end.
    result.contents.resize(result.size);
    // A short read drops the partial contents, so callers see the whole file or nothing.
    if (file.read(result.contents.data(), result.size) < result.size) {
        result.contents.clear();
        result.outcome = SmallFile::Outcome::kReadFailed;
        return result;
    }
    result.outcome = SmallFile::Outcome::kRead;
    return result;
}

} // namespace ember
