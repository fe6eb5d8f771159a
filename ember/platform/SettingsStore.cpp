/*
 * Holds typed settings in memory and mirrors them to a text file with a header and one entry per
 * line. load reads the file through parse and parseLine; set and remove change the entries, raise
 * the dirty flag and save at once. save writes what serialize produces and lowers the flag only
 * after success, so a later save can try again. Keys and strings are percent-escaped, which keeps
 * spaces and line breaks from upsetting the line format. A file that is too large or has bad lines
 * is moved aside and rewritten from the entries that could be read.
 */
#include "ember/platform/SettingsStore.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ember/base/Base64.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/SmallFile.h"

namespace ember {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Control characters include the newline that ends an entry, and the percent sign must be escaped
// because unescape takes it as the start of an escape. Spaces matter only in keys, since parseLine
// splits at the first two spaces and takes the rest as the value.
bool needsEscape(unsigned char byte, bool escapeSpace)
{
    return byte < 0x20 || byte == 0x7F || byte == '%' || (escapeSpace && byte == ' ');
}

std::string escape(const std::string& text, bool escapeSpace)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte, escapeSpace))
        {
            out += '%';
            // Two digits are written even for small bytes, as unescape expects: a newline becomes
            // %0A, and the key "a b" becomes "a%20b".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
        else
        {
            out += c;
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses escape for keys and values alike. A truncated or non-hexadecimal escape gives no result
// at all, so a damaged string is reported and not half read.
std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" fails here, while "%41" passes and gives 4 *
        // 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step skips the percent sign.
        i += 2;
    }
    return out;
}

// Writes the shortest text that parseNumber turns back into the same number, with no influence
// from the locale, so a decimal comma can't get into the file.
template <typename Number>
std::string formatNumber(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The number must fill the whole text and fit its type: "12abc" stops early, and "3000000000"
    // is out of range for a 32-bit int.
    if (result.ec != std::errc() || result.ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<Data> decodeBase64Block(std::string_view text)
{
    // Empty data is written as empty text, so it has to read back as a valid, empty value.
    if (text.empty()) return Data();
    if (text.size() % 4 != 0) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // An equals sign counts as padding only in the last two places, and in the last but one
        // only if another follows: "QQ==" and "QUI=" pass, "QQ=A" doesn't. The length is at least
        // 4 here, so the subtraction can't wrap.
        const bool padding = text[i] == '=' && i >= text.size() - 2 && (i == text.size() - 1 || text[i + 1] == '=');
        if (!padding && std::strchr(kBase64Alphabet, text[i]) == nullptr) return std::nullopt;
    }
    unsigned char* decoded = nullptr;
    const unsigned int size =
        base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &decoded);
    if (decoded == nullptr) return std::nullopt;
    Data data;
    data.fastSet(decoded, size);
    return data;
}

// The overload for the held type both returns the text and stores the type name that parseLine
// tests for, so the two must be changed together. *typeName is set only once this has run.
std::string formatValue(const SettingsStore::Value& value, const char** typeName)
{
    struct Formatter
    {
        const char** typeName;
        std::string operator()(bool v) const { *typeName = "bool"; return v ? "true" : "false"; }
        std::string operator()(std::int32_t v) const { *typeName = "int"; return formatNumber(v); }
        std::string operator()(float v) const { *typeName = "float"; return formatNumber(v); }
        std::string operator()(double v) const { *typeName = "double"; return formatNumber(v); }
        std::string operator()(const std::string& v) const { *typeName = "string"; return escape(v, false); }
        std::string operator()(const Data& v) const
        {
            *typeName = "data";
            // Needs no escaping, as the Base64 alphabet has no space, percent sign or line break.
            return base64EncodeBlock(v.getBytes(), static_cast<std::size_t>(v.getSize()));
        }
    };
    return std::visit(Formatter{typeName}, value);
}

// Reads one "<type> <key> <value>" line; on failure says why in *problem.
std::optional<std::pair<std::string, SettingsStore::Value>> parseLine(std::string_view line, std::string* problem)
{
    const std::size_t firstSpace = line.find(' ');
    // Without a first space npos is carried over, so one test covers both missing separators. The
    // search starts right after the first space, so two spaces in a row stand for an empty key,
    // which is what serialize writes for one.
    const std::size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos)
    {
        *problem = "expected <type> <key> <value>";
        return std::nullopt;
    }
    const std::string_view type = line.substr(0, firstSpace);
    const auto key = unescape(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    if (!key)
    {
        *problem = "bad escape in key";
        return std::nullopt;
    }
    // Everything after the second space belongs to the value, so "string title Hello there" gives
    // "Hello there".
    const std::string_view text = line.substr(secondSpace + 1);

    // Stays empty when the text doesn't suit its type, which lets one test after the branches
    // report it for all known types.
    std::optional<SettingsStore::Value> value;
    if (type == "bool")
    {
        if (text == "true") value = true;
        else if (text == "false") value = false;
    }
    else if (type == "int")
    {
        if (auto number = parseNumber<std::int32_t>(text)) value = *number;
    }
    else if (type == "float")
    {
        if (auto number = parseNumber<float>(text)) value = *number;
    }
    else if (type == "double")
    {
        if (auto number = parseNumber<double>(text)) value = *number;
    }
    else if (type == "string")
    {
        if (auto unescaped = unescape(text)) value = std::move(*unescaped);
    }
    else if (type == "data")
    {
        if (auto data = decodeBase64Block(text)) value = std::move(*data);
    }
    else
    {
        *problem = "unknown type '" + std::string(type) + "'";
        return std::nullopt;
    }
    if (!value)
    {
        *problem = "bad " + std::string(type) + " value";
        return std::nullopt;
    }
    return std::make_pair(std::move(*key), std::move(*value));
}

// Decides whether set has anything to write. Floating-point values are compared by their bits: a
// NaN equals itself and isn't saved again on each set, while 0.0 and -0.0 differ, so a change of
// sign is kept.
bool sameValue(const SettingsStore::Value& a, const SettingsStore::Value& b)
{
    // An int 1 and a float 1 count as different, because the type is saved too. The std::get calls
    // below rely on both sides holding the same type.
    if (a.index() != b.index()) return false;
    if (const auto* data = std::get_if<Data>(&a))
    {
        const Data& other = std::get<Data>(b);
        return data->getSize() == other.getSize() &&
               (data->getSize() == 0 ||
                std::memcmp(data->getBytes(), other.getBytes(), static_cast<std::size_t>(data->getSize())) == 0);
    }
    if (const auto* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    if (const auto* d = std::get_if<double>(&a)) return std::memcmp(d, &std::get<double>(b), sizeof(double)) == 0;
    if (const auto* s = std::get_if<std::string>(&a)) return *s == std::get<std::string>(b);
    if (const auto* i = std::get_if<std::int32_t>(&a)) return *i == std::get<std::int32_t>(b);
    return std::get<bool>(a) == std::get<bool>(b);
}

} // namespace

// Encodes without line breaks, which the one-line entry format depends on.
std::string base64EncodeBlock(const unsigned char* bytes, std::size_t size)
{
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3)
    {
        const std::size_t left = size - i;
        // Three bytes form 24 bits, with zeros for those past the end. The single byte 0x41 gives
        // 0x410000, whose top two sextets are both 16, so the result is "QQ==".
        const unsigned int group = (static_cast<unsigned int>(bytes[i]) << 16) |
                                   (left > 1 ? static_cast<unsigned int>(bytes[i + 1]) << 8 : 0u) |
                                   (left > 2 ? static_cast<unsigned int>(bytes[i + 2]) : 0u);
        out += kBase64Alphabet[(group >> 18) & 0x3F];
        out += kBase64Alphabet[(group >> 12) & 0x3F];
        out += left > 1 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
        out += left > 2 ? kBase64Alphabet[group & 0x3F] : '=';
    }
    return out;
}

// Nothing is read yet. load has to come before the first set, which would otherwise replace the
// file with its one entry.
SettingsStore::SettingsStore(std::string filePath) : _filePath(std::move(filePath))
{
}

SettingsStore::~SettingsStore()
{
    // A last try for changes whose earlier save failed; without any it returns at once.
    save();
}

// Starts afresh: entries in memory are dropped, even unsaved ones. After any failure the store is
// still usable, with whatever entries could be read.
void SettingsStore::load()
{
    _entries.clear();
    _dirty = false;
    if (_filePath.empty()) return;

    SmallFile file = readSmallFile(_filePath, kMaxFileBytes);
    // No file is no error; the store is simply empty.
    if (file.outcome == SmallFile::Outcome::kMissing) return;
    if (file.outcome == SmallFile::Outcome::kTooLarge)
    {
        // No settings file grows so large; whatever it is, it is kept aside
        // (the next save would otherwise replace it) and play goes on with
        // the defaults.
        replaceDamagedFile(file.problem());
        return;
    }
    if (!file.read())
    {
        // Left in place: it may be fine and only unreadable to us right now.
        std::fprintf(stderr, "settings: cannot read %s (%s); starting with defaults\n", _filePath.c_str(),
                     file.problem().c_str());
        return;
    }

    ParseResult result = parse(file.contents);
    // Must come before replaceDamagedFile, which saves and counts what is in _entries.
    _entries = std::move(result.entries);
    if (result.firstBadLine != 0)
        replaceDamagedFile("line " + std::to_string(result.firstBadLine) + ": " + result.problem);
}

void SettingsStore::replaceDamagedFile(const std::string& damage)
{
    // The copy stays in the same folder, so the rename doesn't have to cross file systems.
    const std::filesystem::path damagedCopy = std::filesystem::path(_filePath).parent_path() / kDamagedCopyName;
    std::error_code ec;
    std::filesystem::rename(_filePath, damagedCopy, ec);
    std::fprintf(stderr, "settings: %s is damaged (%s); %s, and it is replaced by the %zu entries that could be read\n",
                 _filePath.c_str(), damage.c_str(),
                 ec ? "no copy could be kept" : ("a copy is kept as " + damagedCopy.string()).c_str(),
                 _entries.size());
    // No set has marked a change here, so without this save would return without writing the file
    // anew.
    _dirty = true;
    save();
}

// The pointer leads into the store: remove and load can leave it dangling, and set on the same key
// changes the value behind it.
const SettingsStore::Value* SettingsStore::find(const std::string& key) const
{
    const auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

void SettingsStore::set(const std::string& key, Value value)
{
    auto it = _entries.find(key);
    if (it != _entries.end())
    {
        // An unchanged value costs no write, unless an earlier save failed; then this call tries
        // it again.
        if (sameValue(it->second, value) && !_dirty) return;
        it->second = std::move(value);
    }
    else
    {
        _entries.emplace(key, std::move(value));
    }
    _dirty = true;
    save();
}

void SettingsStore::remove(const std::string& key)
{
    if (_entries.erase(key) == 0) return;
    _dirty = true;
    save();
}

bool SettingsStore::writeFile(const std::string& path, const std::string& contents, std::string* error)
{
    const std::size_t slash = path.rfind('/');
    // A path without a slash, or with its only slash in front, has no folder to create.
    if (slash != std::string::npos && slash > 0 && !platform::makeDirectories(path.substr(0, slash))) {
        if (error) *error = "cannot create the folder of " + path;
        return false;
    }
    return platform::writeFileAtomically(path, contents, error);
}

bool SettingsStore::save()
{
    if (!_dirty) return true;
    if (_filePath.empty())
    {
        // Without a path the store lives in memory only. The flag is lowered so that set can skip
        // unchanged values again.
        _dirty = false;
        return true;
    }
    std::string error;
    if (!writeFile(_filePath, serialize(_entries), &error))
    {
        // The flag stays up, so the change is not forgotten and the next save writes it.
        std::fprintf(stderr, "settings: cannot save %s: %s\n", _filePath.c_str(), error.c_str());
        return false;
    }
    _dirty = false;
    return true;
}

std::string SettingsStore::serialize(const Entries& entries)
{
    std::string out = kHeader;
    out += '\n';
    for (const auto& [key, value] : entries)
    {
        const char* typeName = "";
        // Has to run before the type name is appended, since it fills in typeName.
        const std::string text = formatValue(value, &typeName);
        out += typeName;
        out += ' ';
        out += escape(key, true);
        out += ' ';
        out += text;
        out += '\n';
    }
    return out;
}

// Goes on past bad lines so that one damaged entry doesn't cost the others. Only the first problem
// is kept, and a firstBadLine of 0 means there was none, as lines count from 1.
SettingsStore::ParseResult SettingsStore::parse(const std::string& text)
{
    ParseResult result;
    auto noteProblem = [&result](int line, std::string problem) {
        if (result.firstBadLine != 0) return;
        result.firstBadLine = line;
        result.problem = std::move(problem);
    };

    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; start then moves past the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;

        if (lineNumber == 1)
        {
            // A wrong first line is noted but still tried as an entry, so a file that has lost
            // just its header keeps all its settings.
            if (line != kHeader) noteProblem(1, "missing header");
            else continue;
        }
        if (line.empty()) continue;
        std::string problem;
        auto entry = parseLine(line, &problem);
        if (!entry)
        {
            noteProblem(lineNumber, std::move(problem));
            continue;
        }
        // If a key occurs twice, the later line wins.
        result.entries.insert_or_assign(std::move(entry->first), std::move(entry->second));
    }
    if (lineNumber == 0) noteProblem(1, "empty file");
    return result;
}

} // namespace ember
