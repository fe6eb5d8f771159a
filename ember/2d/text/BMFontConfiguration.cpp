/*
 * Reads bitmap-font descriptions, as text or binary, into glyph, kerning, size, padding and atlas
 * fields, and caches the results by file name. FNTConfigLoadFile looks in the cache first, and on
 * a miss create reads the file and createWithData hands its bytes to parse, which picks the format
 * from the first bytes. Both parsers fill the same fields, so users of a configuration need not
 * know which format it came from. The cache holds one reference to each configuration until
 * FNTConfigRemoveCache releases them.
 */
#include "ember/2d/text/BMFontConfiguration.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ember/base/Log.h"
#include "ember/platform/FileUtils.h"

namespace ember {

namespace {

// Null until the first load and again after the cache is removed. Keys are the paths exactly as
// passed, so two spellings of one file make two entries.
std::unordered_map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

// The text after `key` in `line`, or null.
const char* after(const char* line, const char* key)
{
    // Finds the first match anywhere in the line. Keys include their equals sign, so "x=" does not
    // stop at "xoffset=" or "xadvance=".
    const char* found = std::strstr(line, key);
    return found ? found + std::strlen(key) : nullptr;
}

std::uint32_t readLE(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    // Goes from the last byte to the first, since the lowest byte is stored first: 34 12 (hex)
    // gives 0x12, then 0x1200 | 0x34 = 0x1234. The result holds at most four bytes.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    const std::string data = FileUtils::getInstance()->getStringFromFile(fntFile);
    if (data.empty()) {
        log("BMFontConfiguration: \"%s\" is missing or empty", fntFile.c_str());
        return nullptr;
    }
    return createWithData(data, fntFile);
}

// Works on data already in memory; `fntFile` is used only in messages and to resolve the atlas
// image's path. A failed parse deletes the half-filled object, so callers get a complete
// configuration or null.
BMFontConfiguration* BMFontConfiguration::createWithData(const std::string& data, const std::string& fntFile)
{
    auto* configuration = new (std::nothrow) BMFontConfiguration();
    if (configuration && configuration->parse(data, fntFile)) {
        configuration->autorelease();
        return configuration;
    }
    delete configuration;
    return nullptr;
}

bool BMFontConfiguration::parse(const std::string& data, const std::string& fntFile)
{
    if (data.empty()) return false;
    if (data.size() >= 3 && data.compare(0, 3, "BMF") == 0) return parseBinary(data, fntFile);
    if (data[0] == '\0') {
        log("BMFontConfiguration: \"%s\" is not a bitmap-font description", fntFile.c_str());
        return false;
    }
    // Each line is read into a buffer of 511 bytes and its terminator; the
    // rest of a longer line is dropped. A last line without a newline is
    // read as well.
    char line[512];
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        const size_t length = std::min<size_t>(end - start, sizeof(line) - 1);
        std::memcpy(line, data.data() + start, length);
        line[length] = '\0';
        parseTextLine(line, fntFile);
        // Steps over the newline. After a last line without one, `start` ends up past the size and
        // the loop stops.
        start = end + 1;
    }
    return true;
}

void BMFontConfiguration::parseTextLine(const char* line, const std::string& fntFile)
{
    // The line's opening words choose the branch, and each number is the length of its literal, so
    // the two must change together. "chars c" has to be tested before "char", which would match
    // the count line too and store a glyph from it. Lines that match nothing are ignored, and a
    // key that is absent leaves its value as it was.
    if (std::strncmp(line, "info face", 9) == 0) {
        if (const char* p = after(line, "size=")) std::sscanf(p, "%d", &fontSize);
        // The order is top, right, bottom, left: "padding=1,2,3,4" gives a right padding of 2 and
        // a left padding of 4.
        if (const char* p = after(line, "padding="))
            std::sscanf(p, "%d,%d,%d,%d", &padding.top, &padding.right, &padding.bottom, &padding.left);
    } else if (std::strncmp(line, "common lineHeight", 17) == 0) {
        if (const char* p = after(line, "lineHeight=")) std::sscanf(p, "%d", &commonHeight);
    } else if (std::strncmp(line, "page id", 7) == 0) {
        int pageId = 0;
        std::sscanf(line, "page id=%d", &pageId);
        const char* open = std::strchr(line, '"');
        const char* close = open ? std::strchr(open + 1, '"') : nullptr;
        // Without both quotes the line is ignored and atlasName keeps its value.
        if (open && close) {
            const std::string name(open + 1, close);
            atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
        }
    } else if (std::strncmp(line, "chars c", 7) == 0) {
        // The count is not needed.
    } else if (std::strncmp(line, "char", 4) == 0) {
        BMFontDef def;
        float x = 0, y = 0, width = 0, height = 0;
        short xOffset = 0, yOffset = 0, xAdvance = 0;
        if (const char* p = after(line, "id=")) std::sscanf(p, "%u", &def.charID);
        if (const char* p = after(line, "x=")) std::sscanf(p, "%f", &x);
        if (const char* p = after(line, "y=")) std::sscanf(p, "%f", &y);
        if (const char* p = after(line, "width=")) std::sscanf(p, "%f", &width);
        if (const char* p = after(line, "height=")) std::sscanf(p, "%f", &height);
        if (const char* p = after(line, "xoffset=")) std::sscanf(p, "%hd", &xOffset);
        if (const char* p = after(line, "yoffset=")) std::sscanf(p, "%hd", &yOffset);
        if (const char* p = after(line, "xadvance=")) std::sscanf(p, "%hd", &xAdvance);
        def.rect = Rect(x, y, width, height);
        def.xOffset = xOffset;
        def.yOffset = yOffset;
        def.xAdvance = xAdvance;
        // "char id=65 x=2 y=3 width=10 height=12" is stored under 65 with the rectangle (2, 3, 10,
        // 12). A repeated id overwrites the earlier glyph.
        fontDefDictionary[def.charID] = def;
        characterSet.insert(def.charID);
    } else if (std::strncmp(line, "kerning first", 13) == 0) {
        int first = 0, second = 0, amount = 0;
        if (const char* p = after(line, "first=")) std::sscanf(p, "%d", &first);
        if (const char* p = after(line, "second=")) std::sscanf(p, "%d", &second);
        if (const char* p = after(line, "amount=")) std::sscanf(p, "%d", &amount);
        kerningDictionary[kerningKey(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second))] = amount;
    }
}

// Walks a sequence of blocks, each with a type byte, a four-byte size and that many bytes of
// content. A block that does not fit fails the whole parse; fields read before it stay set, and
// createWithData then discards the object.
bool BMFontConfiguration::parseBinary(const std::string& data, const std::string& fntFile)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const size_t size = data.size();
    if (size < 4) {
        log("BMFontConfiguration: \"%s\": binary header cut short", fntFile.c_str());
        return false;
    }
    // Blocks start after the three letters parse has checked and one more byte. Data of exactly
    // four bytes has no blocks and still succeeds.
    size_t pos = 4;
    while (pos < size) {
        // Every block must lie within the data.
        if (size - pos < 5) {
            log("BMFontConfiguration: \"%s\": block header cut short at byte %zu", fntFile.c_str(), pos);
            return false;
        }
        const unsigned type = bytes[pos];
        const std::uint32_t blockSize = readLE(bytes + pos + 1, 4);
        pos += 5;
        // Compares with what remains instead of adding to `pos`, so a huge size cannot wrap
        // around. In 100 bytes with a header at 40, `pos` is now 45 and a size up to 55 passes.
        if (blockSize > size - pos) {
            log("BMFontConfiguration: \"%s\": block %u claims %u bytes, %zu remain", fntFile.c_str(), type,
                blockSize, size - pos);
            return false;
        }
        const unsigned char* block = bytes + pos;
        switch (type) {
        case 1:
            // The last byte read is block[10], hence at least 11 bytes; a shorter block is skipped
            // without failing.
            if (blockSize >= 11) {
                fontSize = static_cast<int>(readLE(block, 2));
                padding.top = block[7];
                padding.right = block[8];
                padding.bottom = block[9];
                padding.left = block[10];
            }
            break;
        case 2:
            if (blockSize >= 2) commonHeight = static_cast<int>(readLE(block, 2));
            break;
        case 3: {
            // The search is bounded by the block, so a name without a terminator takes the whole
            // block and never runs into the next one. Only the first name is read.
            const void* end = std::memchr(block, '\0', blockSize);
            const size_t length = end ? static_cast<const unsigned char*>(end) - block : blockSize;
            atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(
                std::string(reinterpret_cast<const char*>(block), length), fntFile);
            break;
        }
        case 4:
            // Records are 20 bytes and the division drops an incomplete one at the end: 50 bytes
            // hold two. The last two bytes of each record are not used.
            for (std::uint32_t i = 0; i < blockSize / 20; ++i) {
                const unsigned char* record = block + i * 20;
                BMFontDef def;
                def.charID = readLE(record, 4);
                def.rect = Rect(static_cast<float>(readLE(record + 4, 2)), static_cast<float>(readLE(record + 6, 2)),
                                static_cast<float>(readLE(record + 8, 2)), static_cast<float>(readLE(record + 10, 2)));
                // readLE returns an unsigned value; the 16-bit cast restores the sign, so 0xFFFE
                // becomes -2 and not 65534. The advance and the kerning amounts need the same.
                def.xOffset = static_cast<std::int16_t>(readLE(record + 12, 2));
                def.yOffset = static_cast<std::int16_t>(readLE(record + 14, 2));
                def.xAdvance = static_cast<std::int16_t>(readLE(record + 16, 2));
                fontDefDictionary[def.charID] = def;
                characterSet.insert(def.charID);
            }
            break;
        case 5:
            // Each record is two four-byte character ids and a two-byte amount, ten bytes in all.
            for (std::uint32_t i = 0; i < blockSize / 10; ++i) {
                const unsigned char* record = block + i * 10;
                const std::uint32_t first = readLE(record, 4);
                const std::uint32_t second = readLE(record + 4, 4);
                kerningDictionary[kerningKey(first, second)] = static_cast<std::int16_t>(readLE(record + 8, 2));
            }
            break;
        default: break;
        }
        // Moves on by the declared size, whatever the case above read, so unknown block types and
        // surplus bytes are passed over.
        pos += blockSize;
    }
    return true;
}

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile)
{
    if (!s_configurations) s_configurations = new std::unordered_map<std::string, BMFontConfiguration*>();
    const auto found = s_configurations->find(fntFile);
    if (found != s_configurations->end() && found->second) return found->second;
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    // A failure is not cached, so the next call for this file tries again.
    if (!configuration) return nullptr;
    // create returns an autoreleased object; this reference keeps it alive in the cache. Callers
    // get no reference of their own and must retain the result if it has to outlive the cache.
    configuration->retain();
    BMFontConfiguration*& slot = (*s_configurations)[fntFile];
    if (slot) slot->release();
    slot = configuration;
    return configuration;
}

void FNTConfigRemoveCache()
{
    if (!s_configurations) return;
    // Releases instead of deleting, so a configuration someone else has retained lives on. A later
    // load of the same file reads it afresh into a new object.
    for (auto& entry : *s_configurations)
        if (entry.second) entry.second->release();
    delete s_configurations;
    s_configurations = nullptr;
}

} // namespace ember
