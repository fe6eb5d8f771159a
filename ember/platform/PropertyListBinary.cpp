// Binary property lists ("bplist00"): a header, the objects, a table of
// object offsets and a 32-byte trailer describing the table.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "ember/base/UTFConversion.h"
#include "ember/base/Value.h"
#include "ember/platform/PropertyListDetail.h"

namespace ember {
namespace PropertyList {
namespace detail {

namespace {

// The length of "bplist00"; also the lowest offset an object can have.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

// Objects may be shared, so a small file can describe an enormous tree;
// these budgets bound what one parse may build.
constexpr std::size_t kMaxValues = std::size_t(1) << 21;
// 64 MiB, charged at the worst-case UTF-8 size and not the real one: a plain ASCII string is
// charged two bytes a character, so one longer than 32 MiB is refused.
constexpr std::size_t kMaxStringBytes = std::size_t(64) << 20;

// The high four bits give the kind and the low four a size or count, so most of these are compared
// after masking with 0xF0. kNull, kFalse, kTrue, kFill and kDate are whole marker bytes and must
// be compared unmasked.
enum Marker : unsigned char
{
    kNull = 0x00,
    kFalse = 0x08,
    kTrue = 0x09,
    kFill = 0x0F,
    kInt = 0x10,
    kReal = 0x20,
    kDate = 0x33,
    kData = 0x40,
    kAsciiString = 0x50,
    kUtf16String = 0x60,
    kUtf8String = 0x70,
    kUid = 0x80,
    kArray = 0xA0,
    kSet = 0xC0,
    kDict = 0xD0
};

// Folds the bytes in from the most significant end: 01 2C gives 1 * 256 + 44 = 300. The caller has
// checked that the bytes exist; beyond a width of 8 the leading bytes would be shifted out.
std::uint64_t readBigEndian(const unsigned char* bytes, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Keeps the low 32 bits and reads them as signed: eight FF bytes give -1, and 5000000000 gives
// 705032704.
int cutTo32Bits(std::uint64_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

// Reads in three passes: the trailer is checked, then measure works out how large the tree would
// become, and only then does readObject build it. Offsets, counts and references come from the
// input, so each is checked against _tableOffset or _objectCount before it is used. One reader
// serves one parse, as its budgets are not reset.
class BinaryReader
{
public:
    BinaryReader(const unsigned char* bytes, std::size_t size, std::string* error)
        : _bytes(bytes), _size(size), _error(error)
    {}

    // The trailer must come first, as it gives the object count that sizes both vectors. That
    // count is bounded by the input's length by then, so a false one cannot ask for a huge
    // allocation. A successful measure leaves all _visiting flags false again, ready for
    // readObject.
    bool read(Value* root)
    {
        if (!readTrailer()) return false;
        _visiting.assign(_objectCount, false);
        _measures.assign(_objectCount, Measure {});
        Measure whole;
        if (!measure(_topObject, 0, &whole)) return false;
        if (whole.values > kMaxValues) return fail(_error, "too many values");
        if (whole.stringBytes > kMaxStringBytes) return fail(_error, "strings too large in total");
        return readObject(_topObject, 0, root);
    }

private:
    bool readTrailer()
    {
        // The 2 stands for the least content possible, one object byte and one table byte, so 42
        // bytes is the shortest input. Without this test the trailer pointer could land before the
        // buffer.
        if (_size < kHeaderSize + kTrailerSize + 2) return fail(_error, "binary property list too short");
        const unsigned char* trailer = _bytes + _size - kTrailerSize;
        _offsetSize = trailer[6];
        _refSize = trailer[7];
        _objectCount = readBigEndian(trailer + 8, 8);
        _topObject = readBigEndian(trailer + 16, 8);
        const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);

        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8)
            return fail(_error, "bad offset or reference size");
        // Index 0 must exist and the root must be one of the objects, since its table entry is
        // read next.
        if (_objectCount == 0 || _topObject >= _objectCount) return fail(_error, "bad object count");
        const std::size_t tableEnd = _size - kTrailerSize;
        // An offset equal to the header size would leave no room for an object, so it is refused
        // too.
        if (tableOffset <= kHeaderSize || tableOffset > tableEnd)
            return fail(_error, "offset table out of range");
        // Dividing the room avoids the overflow that multiplying an untrusted count could cause.
        // With 10 table bytes and 2-byte offsets, 5 objects pass and 6 fail. Afterwards the table
        // entry of any index below _objectCount lies inside the buffer.
        if (_objectCount > (tableEnd - tableOffset) / _offsetSize)
            return fail(_error, "offset table too short");
        _tableOffset = std::size_t(tableOffset);
        return true;
    }

    // Objects live between the header and the offset table.
    bool fits(std::size_t start, std::uint64_t length) const
    {
        // Subtracts instead of adding start and length, whose sum could wrap round and seem to
        // fit. A length of 0 fits even at the very end.
        return start <= _tableOffset && length <= _tableOffset - start;
    }

    // Looks the object up in the offset table. The index must already be below _objectCount, which
    // measure and readObject check first. On success at least the marker byte can be read, as the
    // offset lies before the table.
    bool objectOffset(std::uint64_t index, std::size_t* offset) const
    {
        const std::uint64_t value = readBigEndian(_bytes + _tableOffset + index * _offsetSize, _offsetSize);
        if (value < kHeaderSize || value >= _tableOffset) return fail(_error, "object offset out of range");
        *offset = std::size_t(value);
        return true;
    }

    // The element count of a variable-length object and where its payload
    // starts: small counts sit in the marker, larger ones follow as an int.
    bool readCount(std::size_t offset, std::uint64_t* count, std::size_t* payload) const
    {
        // A low nibble of 15 is the sign that an int object follows, so 14 is the largest count
        // held in the marker. A3 is an array of 3; AF 11 01 2C is an array of 300, with its
        // payload 4 bytes after the marker.
        const unsigned info = _bytes[offset] & 0x0F;
        if (info != 0x0F) {
            *count = info;
            *payload = offset + 1;
            return true;
        }
        if (!fits(offset + 1, 1)) return fail(_error, "count runs past the objects");
        const unsigned char intMarker = _bytes[offset + 1];
        // The count must be an integer of 1, 2, 4 or 8 bytes; 16-byte ones are refused because
        // they do not fit the result.
        if ((intMarker & 0xF0) != kInt || (intMarker & 0x0F) > 3) return fail(_error, "bad count");
        const std::size_t width = std::size_t(1) << (intMarker & 0x0F);
        if (!fits(offset + 2, width)) return fail(_error, "count runs past the objects");
        *count = readBigEndian(_bytes + offset + 2, width);
        *payload = offset + 2 + width;
        return true;
    }

    bool readString(unsigned char marker, std::uint64_t count, std::size_t payload, std::string* text)
    {
        // The count is in code units, so UTF-16 text takes two bytes for each.
        const std::uint64_t unitSize = marker == kUtf16String ? 2 : 1;
        // The division comes first so that count * unitSize cannot overflow in the call to fits.
        // The min keeps the subtraction from wrapping below zero.
        if (count > (_tableOffset - std::min(payload, _tableOffset)) / unitSize
            || !fits(payload, count * unitSize))
            return fail(_error, "string runs past the objects");
        const auto* source = _bytes + payload;

        if (marker != kUtf16String) {
            // A byte from 0x80 up becomes two bytes of UTF-8: E9 turns into C3 A9. Charging before
            // the loop stops an oversized string before it is built.
            if (!spendStringBytes(count * 2)) return false;
            for (std::uint64_t i = 0; i < count; ++i) {
                const unsigned char byte = source[i];
                // ASCII strings with stray high bytes are read as Latin-1, so
                // the result is always valid UTF-8.
                if (marker == kAsciiString && byte >= 0x80) {
                    *text += char(0xC0 | (byte >> 6));
                    *text += char(0x80 | (byte & 0x3F));
                } else {
                    *text += char(byte);
                }
            }
            return true;
        }

        // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its
        // two units, so count * 3 is enough for the buffer below.
        if (!spendStringBytes(count * 3)) return false;
        std::vector<char16_t> units(count);
        // Assembled byte by byte, so neither the machine's byte order nor the alignment of the
        // source matters.
        for (std::uint64_t i = 0; i < count; ++i) units[i] = char16_t(readBigEndian(source + 2 * i, 2));
        std::string utf8(count * 3, '\0');
        const char16_t* from = units.data();
        auto* to = reinterpret_cast<unsigned char*>(utf8.data());
        if (StringUtils::convertUTF16ToUTF8(&from, from + count, &to, to + utf8.size())
            != StringUtils::ConversionResult::ok)
            return fail(_error, "bad UTF-16 string");
        // The conversion has moved `to` past the last byte written; the unused tail is cut off
        // here.
        utf8.resize(std::size_t(to - reinterpret_cast<unsigned char*>(utf8.data())));
        *text = std::move(utf8);
        return true;
    }

    bool spendStringBytes(std::uint64_t bytes)
    {
        // _stringBytes never exceeds the limit, so the subtraction cannot wrap, while adding first
        // could.
        if (bytes > kMaxStringBytes - _stringBytes) return fail(_error, "strings too large in total");
        _stringBytes += std::size_t(bytes);
        return true;
    }

    // Copies a container's references out as object indices. Only their room is checked here;
    // whether an index names an object is checked by measure and readObject when they follow it.
    bool readRefs(std::size_t payload, std::uint64_t count, std::vector<std::uint64_t>* refs) const
    {
        if (count > (_tableOffset - std::min(payload, _tableOffset)) / _refSize
            || !fits(payload, count * _refSize))
            return fail(_error, "references run past the objects");
        refs->resize(count);
        for (std::uint64_t i = 0; i < count; ++i)
            (*refs)[i] = readBigEndian(_bytes + payload + i * _refSize, _refSize);
        return true;
    }

    // What an object expands to, shared objects counted at every use. Each
    // object is measured once, so hostile sharing is caught before anything
    // is built.
    struct Measure
    {
        std::uint64_t values = 0;
        std::uint64_t stringBytes = 0;
        int height = 0; // container levels, the object's own included
        bool done = false;
    };

    // Sums up the subtree below an object, depth first, and remembers the result. If an array
    // holds the same array of two integers twice, the inner one counts 3 values and the outer 1 +
    // 3 + 3 = 7, though the inner is walked once. Sets, like scalars, count as one value, as their
    // elements are never built.
    bool measure(std::uint64_t index, int depth, Measure* result)
    {
        if (index >= _objectCount) return fail(_error, "object reference out of range");
        // The reference stays good through the recursion because _measures is not resized after
        // read has set it up.
        Measure& known = _measures[index];
        if (!known.done) {
            // Still being measured further up the call chain, so the object contains itself.
            if (_visiting[index]) return fail(_error, "reference cycle");
            std::size_t offset = 0;
            if (!objectOffset(index, &offset)) return false;
            const unsigned char kind = _bytes[offset] & 0xF0;
            Measure fresh;
            fresh.values = 1;
            if (kind == kAsciiString || kind == kUtf8String || kind == kUtf16String) {
                std::uint64_t count = 0;
                std::size_t start = 0;
                if (!readCount(offset, &count, &start)) return false;
                // The min keeps the product from overflowing on an absurd count. Such a count is
                // not refused here but in readString, which checks it against the real room.
                fresh.stringBytes = std::min<std::uint64_t>(count, _size) * (kind == kUtf16String ? 3 : 2);
            } else if (kind == kArray || kind == kDict) {
                // Checked before descending, so input cannot drive the recursion deeper than
                // kMaxDepth containers.
                if (depth >= kMaxDepth) return fail(_error, "containers nested too deeply");
                std::uint64_t count = 0;
                std::size_t start = 0;
                if (!readCount(offset, &count, &start)) return false;
                // Tested before count * 2 is formed, since a wrapped product could look small and
                // pass readRefs.
                if (kind == kDict && count > std::numeric_limits<std::uint64_t>::max() / 2)
                    return fail(_error, "references run past the objects");
                std::vector<std::uint64_t> refs;
                if (!readRefs(start, kind == kDict ? count * 2 : count, &refs)) return false;
                _visiting[index] = true;
                for (std::uint64_t ref : refs) {
                    Measure child;
                    if (!measure(ref, depth + 1, &child)) {
                        _visiting[index] = false;
                        return false;
                    }
                    // Repeated doubling through shared objects could overflow 64 bits and come out
                    // small. Capped at 2^62 on both sides, a sum is at most 2^63 and still fits.
                    fresh.values = std::min(fresh.values + child.values, kSaturated);
                    fresh.stringBytes = std::min(fresh.stringBytes + child.stringBytes, kSaturated);
                    fresh.height = std::max(fresh.height, child.height);
                }
                _visiting[index] = false;
                fresh.height += 1;
            }
            fresh.done = true;
            known = fresh;
        }
        // A remembered object is not walked again, so the depth test above does not see a second,
        // deeper use of it. Its height stands in: a container of height 3 is accepted at depth
        // kMaxDepth - 3 and refused one level further down.
        if (known.height > 0 && depth + known.height > kMaxDepth)
            return fail(_error, "containers nested too deeply");
        *result = known;
        return true;
    }

    // Builds the value of one object, and builds it anew at each reference, so shared objects
    // become separate values. `depth` counts the containers around it. Kinds without a Value form
    // are still checked for length before they give NONE, so a truncated one fails the parse.
    bool readObject(std::uint64_t index, int depth, Value* out)
    {
        if (index >= _objectCount) return fail(_error, "object reference out of range");
        // Counts what is really built, dictionary keys included, as measure does.
        if (++_valueCount > kMaxValues) return fail(_error, "too many values");
        std::size_t offset = 0;
        if (!objectOffset(index, &offset)) return false;

        const unsigned char marker = _bytes[offset];
        const unsigned info = marker & 0x0F;
        const std::size_t payload = offset + 1;
        switch (marker & 0xF0) {
        case 0x00:
            if (marker == kTrue || marker == kFalse)
                *out = Value(marker == kTrue);
            else if (marker == kNull || marker == kFill)
                out->clear();
            else
                return fail(_error, "unknown simple object");
            return true;
        case kInt: {
            // The low bits are the power of two of the width: 0 to 4 mean 1, 2, 4, 8 and 16 bytes.
            if (info > 4) return fail(_error, "bad integer width");
            const std::size_t width = std::size_t(1) << info;
            if (!fits(payload, width)) return fail(_error, "integer runs past the objects");
            // A 16-byte integer keeps its low 64 bits.
            const std::size_t skip = width > 8 ? width - 8 : 0;
            *out = Value(cutTo32Bits(readBigEndian(_bytes + payload + skip, width - skip)));
            return true;
        }
        case kReal: {
            if (info != 2 && info != 3) return fail(_error, "bad real width");
            if (!fits(payload, std::size_t(1) << info)) return fail(_error, "real runs past the objects");
            if (info == 2) {
                // The bits are put together as an integer and then copied into the float, which
                // gives the right value on either byte order without an aliasing cast.
                const auto bits = std::uint32_t(readBigEndian(_bytes + payload, 4));
                float real;
                std::memcpy(&real, &bits, sizeof real);
                *out = Value(real);
            } else {
                const std::uint64_t bits = readBigEndian(_bytes + payload, 8);
                double real;
                std::memcpy(&real, &bits, sizeof real);
                *out = Value(real);
            }
            return true;
        }
        case 0x30:
            if (marker != kDate || !fits(payload, 8)) return fail(_error, "bad date");
            out->clear();
            return true;
        case kData: {
            std::uint64_t count = 0;
            std::size_t start = 0;
            if (!readCount(offset, &count, &start)) return false;
            if (!fits(start, count)) return fail(_error, "data runs past the objects");
            out->clear();
            return true;
        }
        case kAsciiString:
        case kUtf16String:
        case kUtf8String: {
            std::uint64_t count = 0;
            std::size_t start = 0;
            if (!readCount(offset, &count, &start)) return false;
            std::string text;
            if (!readString(marker & 0xF0, count, start, &text)) return false;
            *out = Value(std::move(text));
            return true;
        }
        case kUid:
            // A UID's low bits hold its length less one, so 80 has one byte after it and 83 has
            // four.
            if (!fits(payload, info + 1)) return fail(_error, "UID runs past the objects");
            out->clear();
            return true;
        case kArray:
        case kSet:
        case kDict:
            return readContainer(index, offset, depth, out);
        default:
            return fail(_error, "unknown object type");
        }
    }

    // Reads the references first, then builds the children into a local container that reaches
    // `out` only if all of them succeed.
    bool readContainer(std::uint64_t index, std::size_t offset, int depth, Value* out)
    {
        const unsigned char kind = _bytes[offset] & 0xF0;
        if (depth >= kMaxDepth) return fail(_error, "containers nested too deeply");
        if (_visiting[index]) return fail(_error, "reference cycle");

        std::uint64_t count = 0;
        std::size_t start = 0;
        if (!readCount(offset, &count, &start)) return false;
        // A dictionary stores two references per entry. The product can wrap only for counts that
        // the next test refuses, before refCount is used.
        const std::uint64_t refCount = kind == kDict ? count * 2 : count;
        if (kind == kDict && count > std::numeric_limits<std::uint64_t>::max() / 2)
            return fail(_error, "references run past the objects");
        std::vector<std::uint64_t> refs;
        if (!readRefs(start, refCount, &refs)) return false;
        if (kind == kSet) {
            out->clear(); // sets have no Value form
            return true;
        }

        // Marks the object while its children are read, so that a reference back to it from below
        // is caught. It is cleared again at the end because the same object may properly appear
        // elsewhere in the tree.
        _visiting[index] = true;
        bool ok = true;
        if (kind == kArray) {
            ValueVector vector;
            // Reserves for at most 1024 items up front; a longer array grows as its items prove
            // readable.
            vector.reserve(std::size_t(std::min<std::uint64_t>(count, 1024)));
            for (std::uint64_t i = 0; ok && i < count; ++i) {
                Value item;
                ok = readObject(refs[i], depth + 1, &item);
                if (ok) vector.push_back(std::move(item));
            }
            if (ok) *out = Value(std::move(vector));
        } else {
            ValueMap map;
            // All key references come before all value references: with 3 entries, key 1 pairs
            // with reference 4. When a key occurs twice the later entry wins.
            for (std::uint64_t i = 0; ok && i < count; ++i) {
                Value key;
                Value item;
                ok = readObject(refs[i], depth + 1, &key);
                if (ok && key.getType() != Value::Type::STRING)
                    ok = fail(_error, "dictionary key is not a string");
                if (ok) ok = readObject(refs[count + i], depth + 1, &item);
                if (ok) map[key.asString()] = std::move(item);
            }
            if (ok) *out = Value(std::move(map));
        }
        _visiting[index] = false;
        return ok;
    }

    const unsigned char* _bytes;
    std::size_t _size;
    std::string* _error;

    unsigned _offsetSize = 0;
    unsigned _refSize = 0;
    std::uint64_t _objectCount = 0;
    std::uint64_t _topObject = 0;
    std::size_t _tableOffset = 0;

    // Leaves room to add two capped sums in 64 bits, and lies far above both budgets, so a capped
    // total is still refused.
    static constexpr std::uint64_t kSaturated = std::uint64_t(1) << 62;

    // One flag per object, set while that object's children are being followed; shared by measure
    // and readContainer.
    std::vector<bool> _visiting;
    std::vector<Measure> _measures;
    std::size_t _valueCount = 0;
    std::size_t _stringBytes = 0;
};

// The fewest bytes that hold the value, at least one: 0 and 255 take 1, 256 takes 2, 65536 takes
// 3. Testing the width first avoids a shift by 64 bits.
unsigned widthFor(std::uint64_t largest)
{
    unsigned width = 1;
    while (width < 8 && (largest >> (8 * width)) != 0) ++width;
    return width;
}

// Writes the low `width` bytes, highest first; any higher bits are dropped, so the width must suit
// the value.
void appendBigEndian(std::string* out, std::uint64_t value, unsigned width)
{
    for (unsigned i = width; i-- > 0;) *out += char((value >> (8 * i)) & 0xFF);
}

// Writes each value as one object (no sharing), objects numbered in the
// order they are met, the root first.
class BinaryWriter
{
public:
    explicit BinaryWriter(std::string* error) : _error(error) {}

    // Collecting comes first because the width of a reference depends on the number of nodes.
    // `out` must be empty on entry, as offsets are taken from its size. The nodes point into
    // `root`, which must stay unchanged until this returns.
    bool write(const Value& root, std::string* out)
    {
        if (!collect(&root, nullptr, 0)) return false;
        // The largest index decides: 256 nodes still fit one-byte references, 257 need two.
        _refSize = widthFor(_nodes.size() - 1);

        *out += "bplist00";
        std::vector<std::uint64_t> offsets;
        offsets.reserve(_nodes.size());
        for (const Node& node : _nodes) {
            offsets.push_back(out->size());
            if (!writeNode(node, out)) return false;
        }

        const std::uint64_t tableOffset = out->size();
        // Offsets only grow, so the last one is the largest.
        const unsigned offsetSize = widthFor(offsets.empty() ? 0 : offsets.back());
        for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);

        // Six unused bytes, two width bytes and three 8-byte numbers make the 32 bytes that
        // readTrailer expects. The root index is 0 because collect meets the root first.
        out->append(6, '\0');
        *out += char(offsetSize);
        *out += char(_refSize);
        appendBigEndian(out, _nodes.size(), 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        return true;
    }

private:
    struct Node
    {
        const Value* value; // null for a dictionary key
        const std::string* key; // the key's text when value is null
        std::vector<std::size_t> refs; // children; for a dictionary keys then values
    };

    // Gives the value the next index and then numbers its children, depth first. Exactly one of
    // `value` and `key` is set. Values that cannot be written are refused here, before any output.
    bool collect(const Value* value, const std::string* key, int depth)
    {
        const std::size_t index = _nodes.size();
        _nodes.push_back(Node {value, key, {}});
        if (value == nullptr) return true;

        switch (value->getType()) {
        case Value::Type::NONE:
            return fail(_error, "a null value has no property-list form");
        case Value::Type::INT_KEY_MAP:
            return fail(_error, "a map with integer keys has no property-list form");
        case Value::Type::VECTOR: {
            if (depth >= kMaxDepth) return fail(_error, "containers nested too deeply");
            const ValueVector& vector = value->asValueVector();
            std::vector<std::size_t> refs;
            refs.reserve(vector.size());
            for (const Value& item : vector) {
                // The child will take the next free index, so it is noted before the call adds it.
                refs.push_back(_nodes.size());
                if (!collect(&item, nullptr, depth + 1)) return false;
            }
            // Looked up by index again, because adding the children may have moved the nodes and
            // left an earlier reference dangling.
            _nodes[index].refs = std::move(refs);
            return true;
        }
        case Value::Type::MAP: {
            if (depth >= kMaxDepth) return fail(_error, "containers nested too deeply");
            const ValueMap& map = value->asValueMap();
            std::vector<const ValueMap::value_type*> entries;
            entries.reserve(map.size());
            for (const auto& entry : map) entries.push_back(&entry);
            // Sorting by key makes the output independent of the order in which the map iterates.
            std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

            std::vector<std::size_t> keys;
            std::vector<std::size_t> values;
            for (const auto* entry : entries) {
                keys.push_back(_nodes.size());
                // A key node has no children and cannot fail, so the result is not checked.
                collect(nullptr, &entry->first, depth + 1);
                values.push_back(_nodes.size());
                if (!collect(&entry->second, nullptr, depth + 1)) return false;
            }
            // Puts keys before values, as readContainer expects. For a root of {a: 1, b: 2} the
            // nodes are 1 "a", 2 the number 1, 3 "b", 4 the number 2, and the references become 1,
            // 3, 2, 4.
            keys.insert(keys.end(), values.begin(), values.end());
            _nodes[index].refs = std::move(keys);
            return true;
        }
        default:
            return true;
        }
    }

    // The counterpart of readCount. Fifteen is the first count that needs an int after the marker,
    // since a low nibble of 15 announces one.
    static void writeMarkerAndCount(std::string* out, unsigned char marker, std::uint64_t count)
    {
        if (count < 15) {
            *out += char(marker | count);
            return;
        }
        *out += char(marker | 0x0F);
        const unsigned width = widthFor(count);
        // Rounds the width up to a power of two, the only widths an int can have: 3 bytes become
        // 4, and 5 to 7 become 8.
        const unsigned exponent = width == 1 ? 0 : width == 2 ? 1 : width <= 4 ? 2 : 3;
        *out += char(kInt | exponent);
        appendBigEndian(out, count, 1u << exponent);
    }

    static void writeInteger(std::string* out, std::int64_t value)
    {
        // Widths below 8 bytes are unsigned; negative numbers take all 8.
        if (value < 0 || value > 0xFFFFFFFFll) {
            *out += char(kInt | 3);
            appendBigEndian(out, std::uint64_t(value), 8);
            return;
        }
        // 200 is written as 10 C8. 70000 needs three bytes, so it takes four: 12 00 01 11 70.
        const unsigned width = widthFor(std::uint64_t(value));
        const unsigned exponent = width == 1 ? 0 : width == 2 ? 1 : 2;
        *out += char(kInt | exponent);
        appendBigEndian(out, std::uint64_t(value), 1u << exponent);
    }

    bool writeString(const std::string& text, std::string* out)
    {
        const bool ascii
            = std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
        if (ascii) {
            writeMarkerAndCount(out, kAsciiString, text.size());
            *out += text;
            return true;
        }
        // UTF-8 never has fewer bytes than the same text has UTF-16 units, so one unit per byte is
        // enough room.
        std::vector<char16_t> units(text.size());
        const auto* from = reinterpret_cast<const unsigned char*>(text.data());
        char16_t* to = units.data();
        if (StringUtils::convertUTF8ToUTF16(&from, from + text.size(), &to, to + units.size())
            != StringUtils::ConversionResult::ok)
            return fail(_error, "a string is not valid UTF-8");
        const std::size_t count = std::size_t(to - units.data());
        // The count is in units, not characters: a character outside the basic plane counts as
        // two.
        writeMarkerAndCount(out, kUtf16String, count);
        for (std::size_t i = 0; i < count; ++i) appendBigEndian(out, units[i], 2);
        return true;
    }

    // Writes one object without its children, which are separate nodes named by index. Nodes must
    // be written in index order, since write records the offsets in that order.
    bool writeNode(const Node& node, std::string* out)
    {
        if (node.value == nullptr) return writeString(*node.key, out);
        const Value& value = *node.value;
        switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::UNSIGNED:
            writeInteger(out, value.asUnsignedInt());
            return true;
        case Value::Type::INTEGER:
            writeInteger(out, value.asInt());
            return true;
        case Value::Type::BOOLEAN:
            *out += char(value.asBool() ? kTrue : kFalse);
            return true;
        case Value::Type::FLOAT: {
            const float real = value.asFloat();
            std::uint32_t bits;
            std::memcpy(&bits, &real, sizeof bits);
            *out += char(kReal | 2);
            appendBigEndian(out, bits, 4);
            return true;
        }
        case Value::Type::DOUBLE: {
            const double real = value.asDouble();
            std::uint64_t bits;
            std::memcpy(&bits, &real, sizeof bits);
            *out += char(kReal | 3);
            appendBigEndian(out, bits, 8);
            return true;
        }
        case Value::Type::STRING:
            return writeString(value.asString(), out);
        case Value::Type::VECTOR:
            writeMarkerAndCount(out, kArray, node.refs.size());
            for (std::size_t ref : node.refs) appendBigEndian(out, ref, _refSize);
            return true;
        case Value::Type::MAP:
            // The references hold a key and a value for each entry, while the count is of entries.
            writeMarkerAndCount(out, kDict, node.refs.size() / 2);
            for (std::size_t ref : node.refs) appendBigEndian(out, ref, _refSize);
            return true;
        default:
            return fail(_error, "value has no property-list form");
        }
    }

    std::string* _error;
    // A node's position here is its object number in the file.
    std::vector<Node> _nodes;
    unsigned _refSize = 1;
};

} // namespace

bool parseBinary(const unsigned char* bytes, std::size_t size, Value* root, std::string* error)
{
    BinaryReader reader(bytes, size, error);
    return reader.read(root);
}

bool writeBinary(const Value& root, std::string* out, std::string* error)
{
    BinaryWriter writer(error);
    return writer.write(root, out);
}

} // namespace detail
} // namespace PropertyList
} // namespace ember
