// The file-backed store behind UserDefault: typed values held in memory and
// written to one text file, atomically, whenever they change.
//
// File format (UTF-8 text, one entry per line, '\n' line ends):
//
//   ostrevan-settings 1
//   <type> <key> <value>
//
// <type> is one of bool, int, float, double, string, data. The three fields
// are separated by exactly one space and <value> runs to the end of the line.
//   bool    "true" or "false"
//   int     decimal 32-bit signed integer
//   float   shortest decimal form that reads back to the same float
//   double  shortest decimal form that reads back to the same double
//   string  the text, with '%' and control bytes (below 0x20, and 0x7F)
//           written as %XX (two upper-case hex digits)
//   data    standard base64 with '=' padding (empty for an empty block)
// <key> is escaped like a string value, and also has its spaces written as
// %20. Entries are written sorted by key; blank lines are ignored on reading
// and a key given twice keeps its last value.
//
// A file that does not follow this format is reported once, moved aside as
// "settings.bad" beside it, and replaced at once by the entries that could
// still be read, so that it is never parsed (or reported) again. So is a
// file larger than any settings file can be. One that is no regular file (a
// FIFO, a device) is left where it is, unread, and play starts with defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "ember/base/Data.h"

namespace ember {

class SettingsStore
{
public:
    using Value = std::variant<bool, std::int32_t, float, double, std::string, Data>;
    using Entries = std::map<std::string, Value>;

    static constexpr const char* kFileName = "settings.txt";
    static constexpr const char* kDamagedCopyName = "settings.bad";
    static constexpr const char* kHeader = "ostrevan-settings 1";
    // Far more than every setting there is; a larger file is set aside as
    // damaged rather than read.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // An empty path keeps the values in memory only.
    explicit SettingsStore(std::string filePath);
    // Writes pending changes.
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads the file; a missing file is an empty store.
    void load();

    const Value* find(const std::string& key) const;
    // Both write the file when the contents change.
    void set(const std::string& key, Value value);
    void remove(const std::string& key);

    // Writes the file when something is not yet on disk. False when the
    // write failed (the change stays pending and is tried again later).
    bool save();
    bool hasUnsavedChanges() const { return _dirty; }

    const std::string& getFilePath() const { return _filePath; }
    const Entries& entries() const { return _entries; }

    // The text form of `entries`, header included.
    static std::string serialize(const Entries& entries);

    // Writes a settings file atomically, creating its folder first (the
    // per-user config folder may not exist yet on a fresh machine).
    static bool writeFile(const std::string& path, const std::string& contents, std::string* error);

    struct ParseResult
    {
        Entries entries;        // every well-formed entry
        int firstBadLine = 0;   // 1-based; 0 when the text is well formed
        std::string problem;    // what was wrong with that line
    };
    static ParseResult parse(const std::string& text);

private:
    void replaceDamagedFile(const std::string& damage);

    std::string _filePath;
    Entries _entries;
    bool _dirty = false;
};

// Standard base64 with padding; the store's encoding of byte blocks.
std::string base64EncodeBlock(const unsigned char* bytes, std::size_t size);

} // namespace ember
