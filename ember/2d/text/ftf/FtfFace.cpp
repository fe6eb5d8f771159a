/*
 * Opens a face stored as big-endian font tables and turns a glyph number into an outline.
 * FtfFace::open checks the tables and returns a face that still points into the caller's bytes, so
 * those must outlive it. loadGlyph has the glyph's program decoded into parts, which are anchor
 * points plus outline points relative to them, then scales the parts to 26.6 pixels, snaps them to
 * the pixel grid and adds the anchors, in that order. Transforms are fixed point with 64 as one,
 * and malformed data is reported as an Error.
 */
#include "ember/2d/text/ftf/FtfFace.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace ember::ftf {

namespace {

// Big-endian reads that fail instead of reading past the end.
class Reader
{
public:
    Reader(const std::uint8_t* data, size_t size)
        : _data(data)
        , _size(size)
    {
    }
    // An offset equal to the size is accepted and leaves nothing to read. Since `_pos` stays at or
    // below `_size`, the subtraction in remaining() cannot wrap.
    bool seek(size_t offset)
    {
        if (offset > _size) return false;
        _pos = offset;
        return true;
    }
    size_t position() const { return _pos; }
    size_t remaining() const { return _size - _pos; }
    bool u8(std::uint32_t& value) { return unsignedValue(1, value); }
    bool u16(std::uint32_t& value) { return unsignedValue(2, value); }
    bool u32(std::uint32_t& value) { return unsignedValue(4, value); }
    bool unsignedValue(int bytes, std::uint32_t& value)
    {
        std::uint64_t wide = 0;
        if (!unsignedWide(bytes, wide)) return false;
        value = static_cast<std::uint32_t>(wide);
        return true;
    }
    // The length is checked before the first byte is taken, so a failed read leaves the position
    // where it was. Up to 8 bytes fit the result; the bytes 0x01 0x02 give 0x0102.
    bool unsignedWide(int bytes, std::uint64_t& value)
    {
        if (bytes < 0 || remaining() < static_cast<size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | _data[_pos++];
        return true;
    }
    // 1 byte: signed 8-bit; any other size: signed 16-bit.
    bool signedValue(int size, std::int64_t& value)
    {
        std::uint32_t raw = 0;
        if (size == 1) {
            if (!u8(raw)) return false;
            value = static_cast<std::int8_t>(raw);
        } else {
            if (!u16(raw)) return false;
            value = static_cast<std::int16_t>(raw);
        }
        return true;
    }
    bool bytes(size_t count, const std::uint8_t*& out)
    {
        if (remaining() < count) return false;
        out = _data + _pos;
        _pos += count;
        return true;
    }

private:
    const std::uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};

// Packs four characters in the order a big-endian u32 read yields them, so "head" becomes
// 0x68656164 and compares directly with a table tag.
std::uint32_t tag(const char (&name)[5])
{
    return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

// Keeps transform fields within 32 bits, so that the product of two of them in a later compose
// still fits in 64.
std::int64_t clampValue(std::int64_t v)
{
    return std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX);
}

std::int32_t clampCoordinate(__int128 v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Reads the optional fields named by a field-flags byte over `t`.
bool readFields(Reader& r, std::uint32_t flags, int scaleSize, int coordinateSize, Transform& t)
{
    std::int64_t v = 0;
    std::int64_t* scaleFields[4] = {&t.xx, &t.xy, &t.yx, &t.yy};
    for (int i = 0; i < 4; ++i) {
        // A field whose bit is clear takes no bytes and keeps the value already in `t`. Flags 0x11
        // read xx and then dx, in that order.
        if (!(flags & (1u << i))) continue;
        if (!r.signedValue(scaleSize, v)) return false;
        *scaleFields[i] = v;
    }
    if (flags & (1u << 4)) {
        if (!r.signedValue(coordinateSize, v)) return false;
        // Coordinates get the same factor of 64 that scales carry, so an offset and a scaled point
        // can be added directly in loadGlyph.
        t.dx = v * 64;
    }
    if (flags & (1u << 5)) {
        if (!r.signedValue(coordinateSize, v)) return false;
        t.dy = v * 64;
    }
    if (flags & (1u << 6)) {
        if (!r.signedValue(scaleSize, v)) return false;
        t.weight = v;
    }
    return true;
}

// One change to a point of a decoded part. `index` counts the anchors first and then the outline
// points; what `bit4`, `bit5` and the deltas mean depends on `operation`, as applyEdit shows.
struct PointEdit
{
    int operation = 0;
    bool bit4 = false;
    bool bit5 = false;
    unsigned index = 0;
    std::int64_t dx = 0, dy = 0;
};

// Changes a reference makes to one part of the glyph it pulls in. `part` is the position among the
// parts that glyph decoded to, nested references included.
struct Modifier
{
    unsigned part = 0;
    bool reverse = false;
    int kind = 0;
    Transform transform;
    std::vector<PointEdit> edits;
};

// Applies an edit while keeping the arrays in step: x, y and tags hold anchors plus outline
// points, and `anchorIndex` holds one entry per outline point when there are anchors. An index
// outside the range an operation accepts leaves the part unchanged.
void applyEdit(Part& part, const PointEdit& edit)
{
    const unsigned m = static_cast<unsigned>(part.anchors);
    const unsigned total = m + static_cast<unsigned>(part.points);
    const unsigned i = edit.index;
    switch (edit.operation) {
    case 0: { // collapse onto a neighbour
        if (i < m || i >= total) return;
        // The neighbour is the previous outline point, or the next one for the first point. A part
        // with a single outline point has no neighbour and stays as it is.
        const unsigned neighbour = i == m ? i + 1 : i - 1;
        if (neighbour < m || neighbour >= total) return;
        if (m > 0) part.anchorIndex[i - m] = part.anchorIndex[neighbour - m];
        part.tags[i] = part.tags[neighbour];
        part.x[i] = part.x[neighbour];
        part.y[i] = part.y[neighbour];
        return;
    }
    case 1:
        if (i < total) part.tags[i] = edit.bit4 ? 1 : 0;
        return;
    case 2:
        if (i < total) {
            part.x[i] += edit.dx;
            part.y[i] += edit.dy;
        }
        return;
    default: { // insert after point i
        if (i < m || i >= total || part.points >= 0xFFFF) return;
        const unsigned at = i + 1;
        part.x.insert(part.x.begin() + at, edit.dx);
        part.y.insert(part.y.begin() + at, edit.dy);
        part.tags.insert(part.tags.begin() + at, edit.bit4 ? 1 : 0);
        if (m > 0) {
            const unsigned outline = i - m;
            // The new point shares the anchor of point i or of the one after it, wrapping to the
            // first outline point. With 2 anchors and 4 outline points, inserting after point 5
            // (the last) makes `outline` 3 and `following` 0.
            const unsigned following = outline + 1 < static_cast<unsigned>(part.points) ? outline + 1 : 0;
            const std::uint8_t anchor = edit.bit5 ? part.anchorIndex[outline] : part.anchorIndex[following];
            part.anchorIndex.insert(part.anchorIndex.begin() + (at - m), anchor);
        }
        ++part.points;
        return;
    }
    }
}

// Moves a 26.6 coordinate to a pixel centre or a pixel edge, as the mode bytes ask. The top two
// bits of a mode centre every point (2) or just the anchors (1); failing that, the lower bits act
// on points whose tag has bit 0 for x or bit 1 for y.
void snapPoint(bool isAnchor, std::uint8_t xMode, std::uint8_t yMode, std::uint8_t pointTag, std::int64_t& x,
               std::int64_t& y)
{
    const int xAll = xMode >> 6;
    if (xAll == 2 || (xAll == 1 && isAnchor)) {
        // Clearing the low six bits rounds down to a whole pixel, for negatives too, and 32 adds
        // half a pixel: 70 becomes 96, and -10 becomes -32.
        x = (x & ~std::int64_t(63)) | 32;
    } else if ((pointTag & 1) && (xMode & 0x20)) {
        const int how = (xMode >> 3) & 3;
        // Rounds to the nearest whole pixel: 70 becomes 64 and 100 becomes 128.
        if (how == 2) x = (x + 32) & ~std::int64_t(63);
        else if (how == 1) x = (x & ~std::int64_t(63)) | 32;
    }
    const int yAll = yMode >> 6;
    if (yAll == 2 || (yAll == 1 && isAnchor)) {
        y = (y & ~std::int64_t(63)) | 32;
    } else if ((pointTag & 2) && (yMode & 0x04)) {
        const int how = yMode & 3;
        if (how == 2) y = (y + 32) & ~std::int64_t(63);
        else if (how == 1) y = (y & ~std::int64_t(63)) | 32;
    }
}

} // namespace

const char* errorText(Error error)
{
    switch (error) {
    case Error::None: return "no error";
    case Error::NotFtf: return "not an ftf face";
    case Error::InvalidTable: return "a table is missing or truncated";
    case Error::InvalidPpem: return "grid is not a power of two matching its shift";
    case Error::InvalidVersion: return "unknown header version";
    case Error::InvalidGlyphIndex: return "glyph index out of range";
    case Error::InvalidComposite: return "glyph program runs past its data";
    case Error::InvalidOutline: return "invalid outline";
    case Error::ReferenceCycle: return "glyph references itself";
    case Error::ReferencesTooDeep: return "glyph references nest too deep";
    case Error::TooComplex: return "glyph has too many parts";
    }
    return "unknown error";
}

// The result applies `r` first and `t` after it. Products of two values that count 64 as one are
// shifted back by 6, so scaling by 32 (a half) twice gives 1024 >> 6 = 16, a quarter. Weights
// multiply in the same way, apart from the scales.
Transform compose(const Transform& t, const Transform& r)
{
    Transform c;
    c.xx = clampValue(((t.xx * r.xx) >> 6) + ((t.yx * r.xy) >> 6));
    c.xy = clampValue(((t.xy * r.xx) >> 6) + ((t.yy * r.xy) >> 6));
    c.yx = clampValue(((t.xx * r.yx) >> 6) + ((t.yx * r.yy) >> 6));
    c.yy = clampValue(((t.xy * r.yx) >> 6) + ((t.yy * r.yy) >> 6));
    c.dx = clampValue(t.dx + ((t.xx * r.dx) >> 6) + ((t.yx * r.dy) >> 6));
    c.dy = clampValue(t.dy + ((t.xy * r.dx) >> 6) + ((t.yy * r.dy) >> 6));
    c.weight = clampValue((r.weight * t.weight) >> 6);
    return c;
}

std::unique_ptr<FtfFace> FtfFace::open(const std::uint8_t* data, size_t size, int faceIndex, Error* error)
{
    Error ignored;
    Error& result = error ? *error : ignored;
    // Set in advance, so the returns below that follow a missing table or a short read need no
    // code of their own; other failures overwrite it first.
    result = Error::InvalidTable;
    Reader file(data, size);

    // A collection names the offset of each face's table directory.
    std::uint32_t version = 0;
    size_t directory = 0;
    if (!file.u32(version)) return nullptr;
    if (version == tag("ttcf")) {
        std::uint32_t collectionVersion = 0, faces = 0, offset = 0;
        // The face offsets start after the 12-byte collection header, 4 bytes apiece, so that of
        // face 2 is at byte 20.
        if (!file.u32(collectionVersion) || !file.u32(faces) || faceIndex < 0 ||
            static_cast<std::uint32_t>(faceIndex) >= faces || !file.seek(12 + 4 * static_cast<size_t>(faceIndex)) ||
            !file.u32(offset))
            return nullptr;
        directory = offset;
    } else if (faceIndex != 0) {
        return nullptr;
    }
    std::uint32_t numTables = 0;
    if (!file.seek(directory + 4) || !file.u16(numTables)) return nullptr;

    // Walks the 16-byte directory records, which start 12 bytes into the directory. Table offsets
    // count from the start of the file, in a collection too.
    auto findTable = [&](std::uint32_t wanted, Span& span) {
        for (std::uint32_t i = 0; i < numTables; ++i) {
            std::uint32_t tableTag = 0, checksum = 0, offset = 0, length = 0;
            if (!file.seek(directory + 12 + 16 * static_cast<size_t>(i)) || !file.u32(tableTag) ||
                !file.u32(checksum) || !file.u32(offset) || !file.u32(length))
                return false;
            if (tableTag != wanted) continue;
            // The offset is tested first so that `size - offset` cannot wrap; adding offset and
            // length instead might overflow where size_t is 32 bits.
            if (offset > size || length > size - offset) return false;
            span = {data + offset, length};
            return true;
        }
        return false;
    };

    Span head;
    if (!findTable(tag("head"), head) || head.size < 54) return nullptr;
    Reader headReader(head.data, head.size);
    std::uint32_t unitsPerEm = 0, locaFormat = 0, glyphFormat = 0;
    if (!headReader.seek(18) || !headReader.u16(unitsPerEm) || !headReader.seek(50) || !headReader.u16(locaFormat) ||
        !headReader.u16(glyphFormat))
        return nullptr;
    if (glyphFormat != kGlyphDataFormat) {
        result = Error::NotFtf;
        return nullptr;
    }

    std::unique_ptr<FtfFace> face(new FtfFace());
    face->_unitsPerEm = static_cast<int>(unitsPerEm);
    face->_longLoca = locaFormat != 0;
    Span hhea;
    // This table is optional: without it the face opens all the same, with the ascender it was
    // constructed with.
    if (findTable(tag("hhea"), hhea) && hhea.size >= 6) {
        Reader r(hhea.data, hhea.size);
        std::uint32_t ascender = 0;
        if (r.seek(4) && r.u16(ascender)) face->_ascender = static_cast<std::int16_t>(ascender);
    }

    Span ftfh;
    // The glyph data and location spans stay as pointers into `data`, unlike the snapping bytes,
    // which are copied into the face further down.
    if (!findTable(tag("FTFH"), ftfh) || !findTable(tag("FTFG"), face->_ftfg) || !findTable(tag("loca"), face->_loca))
        return nullptr;
    Reader h(ftfh.data, ftfh.size);
    std::uint32_t headerVersion = 0, glyphCount = 0, grid = 0, shift = 0, sizes = 0, originX = 0, originY = 0;
    std::uint32_t first = 0, last = 0;
    if (!h.u32(headerVersion) || !h.u32(glyphCount) || !h.u16(grid) || !h.u8(shift) || !h.u8(sizes) ||
        !h.u16(originX) || !h.u16(originY) || !h.u8(first) || !h.u8(last))
        return nullptr;
    // An empty snapping range (last before first) has no bytes to read.
    const std::uint8_t* modes = nullptr;
    const size_t modeCount = last >= first ? last - first + 1 : 0;
    if (!h.bytes(modeCount, modes)) return nullptr;
    std::uint32_t exceptionCount = 0, exceptionFirst = 0;
    const std::uint8_t* exceptions = nullptr;
    if (!h.u32(exceptionCount)) return nullptr;
    // The first exceptional glyph and its bytes are present just when the count is not zero.
    if (exceptionCount > 0 && (!h.u32(exceptionFirst) || !h.bytes(exceptionCount, exceptions))) return nullptr;

    // The shift is tested first because shifting a 32-bit 1 by 32 or more is undefined, and the
    // byte read may be as high as 255. A grid of 256 needs a shift of 8.
    if (shift >= 16 || grid != (1u << shift)) {
        result = Error::InvalidPpem;
        return nullptr;
    }
    if (headerVersion != 0x00010000) {
        result = Error::InvalidVersion;
        return nullptr;
    }
    face->_glyphCount = glyphCount;
    face->_grid = static_cast<int>(grid);
    face->_shift = static_cast<int>(shift);
    // The high four bits give the size of scales and the low four that of coordinates; 1 means one
    // byte and other values mean two. 0x12 stands for one-byte scales and two-byte coordinates.
    face->_scaleSize = (sizes >> 4) == 1 ? 1 : 2;
    face->_coordinateSize = (sizes & 15) == 1 ? 1 : 2;
    face->_originX = static_cast<std::int16_t>(originX);
    face->_originY = static_cast<std::int16_t>(originY);
    face->_firstSnapSize = static_cast<int>(first);
    face->_snapModes.assign(modes, modes + modeCount);
    face->_exceptionFirst = exceptionFirst;
    if (exceptionCount > 0) face->_exceptions.assign(exceptions, exceptions + exceptionCount);
    result = Error::None;
    return face;
}

// A glyph's data runs from its own location entry to the next one, so the table needs one entry
// more than there are glyphs. Equal entries give a length of 0, which decodeGlyph takes as a blank
// glyph.
bool FtfFace::glyphLocation(unsigned glyph, size_t& offset, size_t& length) const
{
    Reader r(_loca.data, _loca.size);
    const size_t entry = _longLoca ? 4 : 2;
    std::uint32_t start = 0, end = 0;
    if (!r.seek(static_cast<size_t>(glyph) * entry) || !r.unsignedValue(static_cast<int>(entry), start) ||
        !r.unsignedValue(static_cast<int>(entry), end))
        return false;
    // Short entries store half the byte offset: 100 means byte 200.
    const std::uint64_t scale = _longLoca ? 1 : 2;
    const std::uint64_t from = start * scale;
    const std::uint64_t to = end * scale;
    if (to < from || to > _ftfg.size) return false;
    offset = static_cast<size_t>(from);
    length = static_cast<size_t>(to - from);
    return true;
}

// Shared by the whole recursion of one decode call. `active` is the path from the requested glyph
// down to the current one, and `elements` is a running total that does not go down when a
// reference returns.
struct FtfFace::DecodeState
{
    std::vector<unsigned> active; // glyphs being decoded, outermost first
    size_t elements = 0;
};

Error FtfFace::decode(unsigned glyph, const Transform& transform, std::vector<Part>& parts) const
{
    DecodeState state;
    // Parts are gathered apart, so on an error the caller's vector is left untouched.
    std::vector<Part> decoded;
    const Error error = decodeGlyph(state, glyph, transform, decoded);
    if (error != Error::None) return error;
    parts.insert(parts.end(), std::make_move_iterator(decoded.begin()), std::make_move_iterator(decoded.end()));
    return Error::None;
}

// Runs a glyph's program, a chain of elements that are either a part with its own points or a
// reference to another glyph. In an element's first byte, 0x80 marks an own part and 0x40 says
// another element follows. `parts` must come in empty, since an error clears it.
Error FtfFace::decodeGlyph(DecodeState& state, unsigned glyph, const Transform& transform,
                           std::vector<Part>& parts) const
{
    if (glyph >= _glyphCount) return Error::InvalidGlyphIndex;
    // Just the current path is searched, so a glyph may be used twice side by side but not inside
    // itself.
    if (std::find(state.active.begin(), state.active.end(), glyph) != state.active.end()) return Error::ReferenceCycle;
    if (static_cast<int>(state.active.size()) >= kMaxReferenceDepth) return Error::ReferencesTooDeep;
    size_t offset = 0, length = 0;
    if (!glyphLocation(glyph, offset, length)) return Error::InvalidGlyphIndex;
    if (length == 0) return Error::None;

    state.active.push_back(glyph);
    Reader r(_ftfg.data + offset, length);
    std::uint32_t first = 0;
    Error error = Error::None;
    do {
        // The depth limit alone would not bound the work, as glyphs that refer to several others
        // multiply at each level; the running total does.
        if (++state.elements > kMaxDecodedElements || parts.size() >= kMaxParts) {
            error = Error::TooComplex;
            break;
        }
        if (!r.u8(first)) {
            error = Error::InvalidComposite;
            break;
        }
        if (first & 0x80) {
            Part part;
            std::uint32_t m = 0, n = 0;
            if (!r.u8(m) || !r.u16(n)) {
                error = Error::InvalidComposite;
                break;
            }
            // Anchors take one byte and outline points two, so the total is at most 255 + 65535
            // and the buffers below stay bounded whatever the data says.
            const size_t total = m + n;
            part.anchors = static_cast<int>(m);
            part.points = static_cast<int>(n);
            part.transform = transform;
            part.x.resize(total);
            part.y.resize(total);
            bool ok = r.remaining() >= total * 2 * static_cast<size_t>(_coordinateSize);
            for (size_t i = 0; ok && i < total; ++i)
                ok = r.signedValue(_coordinateSize, part.x[i]) && r.signedValue(_coordinateSize, part.y[i]);
            const std::uint8_t* bytes = nullptr;
            ok = ok && r.bytes(total, bytes);
            if (ok) part.tags.assign(bytes, bytes + total);
            if (ok && m > 0 && n > 0) {
                ok = r.bytes(n, bytes);
                if (ok) part.anchorIndex.assign(bytes, bytes + n);
            }
            if (!ok) {
                error = Error::InvalidComposite;
                break;
            }
            // Snapping and the final summing look up anchors by these indexes without a check, so
            // one out of range must end the decoding here.
            for (std::uint8_t anchor : part.anchorIndex) {
                if (anchor >= m) error = Error::InvalidOutline;
            }
            if (error != Error::None) break;
            parts.push_back(std::move(part));
            // In a do-while loop this jumps to the condition, so the 0x40 bit still decides
            // whether another element is read.
            continue;
        }

        // A reference to another glyph, with its transform and edits.
        std::uint64_t index = 0;
        std::uint32_t flags = 0;
        Transform reference;
        // The low three bits of the first byte give the length of the glyph index, 0 to 7 bytes; a
        // length of 0 reads as glyph 0.
        if (!r.unsignedWide(static_cast<int>(first & 7), index) || !r.u8(flags) ||
            !readFields(r, flags, _scaleSize, _coordinateSize, reference)) {
            error = Error::InvalidComposite;
            break;
        }
        std::vector<Modifier> modifiers;
        // Bit 7 of the flags is not a transform field: it announces modifiers, which form a chain
        // that goes on while `m1` has bit 7. They are read here, ahead of the recursion, because
        // they come next in this glyph's bytes.
        if (flags & 0x80) {
            std::uint32_t m1 = 0;
            do {
                Modifier modifier;
                std::uint32_t high = 0, m2 = 0;
                if (!r.u8(m1) || ((m1 & 0x40) && !r.u8(high)) || !r.u8(m2)) {
                    error = Error::InvalidComposite;
                    break;
                }
                // The extra byte counts in steps of 256 above the low six bits: 0x45 followed by 1
                // names part 261. In `m2`, 0x52 means kind 2, reversed, with two edits.
                modifier.part = (m1 & 0x40) ? high * 256 + (m1 & 0x3F) : (m1 & 0x3F);
                modifier.kind = static_cast<int>(m2 >> 5);
                modifier.reverse = (m2 & 0x10) != 0;
                std::int64_t v = 0;
                bool ok = true;
                switch (modifier.kind) {
                case 2: ok = r.signedValue(_scaleSize, modifier.transform.xx); break;
                case 3: ok = r.signedValue(_scaleSize, modifier.transform.yy); break;
                case 6: ok = r.signedValue(_scaleSize, modifier.transform.weight); break;
                case 4: ok = r.signedValue(_coordinateSize, v); modifier.transform.dx = v * 64; break;
                case 5: ok = r.signedValue(_coordinateSize, v); modifier.transform.dy = v * 64; break;
                case 7: {
                    std::uint32_t fieldFlags = 0;
                    ok = r.u8(fieldFlags) && readFields(r, fieldFlags, _scaleSize, _coordinateSize, modifier.transform);
                    break;
                }
                default: break;
                }
                for (unsigned e = 0; ok && e < (m2 & 7); ++e) {
                    PointEdit edit;
                    std::uint32_t p = 0, pointHigh = 0;
                    ok = r.u8(p) && (!(m2 & 0x08) || r.u8(pointHigh));
                    if (!ok) break;
                    edit.operation = static_cast<int>(p >> 6);
                    edit.bit5 = (p & 0x20) != 0;
                    edit.bit4 = (p & 0x10) != 0;
                    edit.index = (m2 & 0x08) ? pointHigh * 256 + (p & 15) : (p & 15);
                    if (edit.operation == 3) {
                        ok = r.signedValue(_coordinateSize, edit.dx) && r.signedValue(_coordinateSize, edit.dy);
                    } else if (edit.operation == 2) {
                        // For a move, bits 4 and 5 choose the deltas stored: both, dx alone, dy
                        // alone, or one value used for both. The byte 0x93 moves point 3 by a dx
                        // alone.
                        switch ((p >> 4) & 3) {
                        case 0: ok = r.signedValue(_coordinateSize, edit.dx) && r.signedValue(_coordinateSize, edit.dy); break;
                        case 1: ok = r.signedValue(_coordinateSize, edit.dx); break;
                        case 2: ok = r.signedValue(_coordinateSize, edit.dy); break;
                        default: ok = r.signedValue(_coordinateSize, edit.dx); edit.dy = edit.dx; break;
                        }
                    }
                    modifier.edits.push_back(edit);
                }
                if (!ok) {
                    error = Error::InvalidComposite;
                    break;
                }
                modifiers.push_back(std::move(modifier));
            } while (m1 & 0x80);
            if (error != Error::None) break;
        }
        // Compared at full width before the cast below, which would otherwise turn an index of
        // 0x100000001 into glyph 1.
        if (index >= _glyphCount) {
            error = Error::InvalidGlyphIndex;
            break;
        }

        // The referenced glyph decodes into its own list so that modifiers count from its first
        // part, whatever this glyph has gathered so far.
        std::vector<Part> local;
        error = decodeGlyph(state, static_cast<unsigned>(index), compose(transform, reference), local);
        if (error != Error::None) break;
        for (const Modifier& modifier : modifiers) {
            // A modifier for a part the glyph does not have is skipped and is not an error.
            if (modifier.part >= local.size()) continue;
            Part& part = local[modifier.part];
            if (modifier.reverse) part.reverse = !part.reverse;
            // The part's transform already includes the outer ones, and the modifier goes in as
            // the inner one, acting on the points before them. Kinds 0 and 1 carry no transform.
            if (modifier.kind >= 2) part.transform = compose(part.transform, modifier.transform);
            for (const PointEdit& edit : modifier.edits) applyEdit(part, edit);
        }
        if (parts.size() + local.size() > kMaxParts) {
            error = Error::TooComplex;
            break;
        }
        parts.insert(parts.end(), std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()));
    } while (first & 0x40);

    // Errors inside the loop leave it by break and not by return, so this matches the push above
    // on both outcomes.
    state.active.pop_back();
    if (error != Error::None) parts.clear();
    return error;
}

// Picks the snapping modes for a pixel size from the face's table, then lets a per-glyph exception
// byte replace them at small sizes. A mode of 0 leaves points where they are.
void FtfFace::snapModes(unsigned glyph, int pixelsX, int pixelsY, std::uint8_t& xMode, std::uint8_t& yMode) const
{
    auto lookup = [this](int pixels) -> std::uint8_t {
        if (_snapModes.empty()) return 0;
        // Sizes outside the table use its nearest end: with modes for 9 to 12 pixels, size 6 takes
        // the first and size 30 the last.
        const int index = std::clamp(pixels - _firstSnapSize, 0, static_cast<int>(_snapModes.size()) - 1);
        return _snapModes[static_cast<size_t>(index)];
    };
    xMode = lookup(pixelsX);
    yMode = lookup(pixelsY);
    if (glyph < _exceptionFirst || glyph - _exceptionFirst >= _exceptions.size()) return;
    const std::uint8_t exception = _exceptions[glyph - _exceptionFirst];
    // The low six bits are a pixel size: 0x4C sets bit 0x40 with a threshold of 12.
    const int threshold = exception & 63;
    if ((exception & 0x40) && pixelsX <= threshold) {
        // 0x28 centres tagged points on pixels across, and the 5 further down does the same
        // vertically, each with the other axis left unsnapped.
        xMode = 0x28;
        yMode = 0;
    }
    // Comes last and sets both modes on either path, so its result stands when both bits are set.
    if (exception & 0x80) {
        if (pixelsY <= threshold) {
            xMode = 0;
            yMode = 5;
        } else {
            xMode = lookup(pixelsX);
            yMode = lookup(pixelsY);
        }
    }
}

// Builds the outline in 26.6 pixels with y growing downwards from the ascender line. `out` is
// emptied first; on InvalidOutline it may hold the parts already added, so the error has to be
// checked before it is used.
Error FtfFace::loadGlyph(unsigned glyph, const Metrics& metrics, Outline& out) const
{
    out = Outline();
    std::vector<Part> parts;
    const Error error = decode(glyph, Transform(), parts);
    if (error != Error::None) return error;

    std::int64_t px = metrics.pixelsX;
    std::int64_t py = metrics.pixelsY;
    std::int64_t ascender = metrics.ascender;
    if (metrics.unscaled) {
        // Dividing by 64 cancels the 26.6 factor, so the results are in font units: at 2048 units
        // per em the size is 32, and a full grid width comes out as 64 * 32 = 2048.
        px = py = _unitsPerEm / 64;
        ascender = _ascender;
    }
    const int shift = _shift;

    // Transform every part into 26.6 pixels (outline points stay relative
    // to their anchors).
    for (Part& part : parts) {
        const Transform& t = part.transform;
        // A transform field, a pixel size and a coordinate multiplied together can pass 64 bits,
        // hence the 128-bit arithmetic. With a grid of 256, 16 pixels and a scale of 64, x = 128
        // gives 131072 >> 8 = 512, which is 8 pixels.
        const __int128 a = static_cast<__int128>(t.xx) * px;
        const __int128 b = -static_cast<__int128>(t.xy) * py;
        const __int128 c = static_cast<__int128>(t.yx) * px;
        const __int128 d = -static_cast<__int128>(t.yy) * py;
        const __int128 tx = static_cast<__int128>(64) * px * _originX + static_cast<__int128>(t.dx) * px;
        // The ascender is already in output units, so it is shifted up to cancel the shift down
        // below. The minus signs turn the font's upward y into a downward one.
        const __int128 ty = (static_cast<__int128>(ascender) << shift) - static_cast<__int128>(64) * py * _originY -
                            static_cast<__int128>(t.dy) * py;
        const size_t total = part.x.size();
        for (size_t i = 0; i < total; ++i) {
            const __int128 x = part.x[i];
            const __int128 y = part.y[i];
            if (part.anchors == 0 || i < static_cast<size_t>(part.anchors)) {
                part.x[i] = clampCoordinate((tx + x * a + y * c) >> shift);
                part.y[i] = clampCoordinate((ty + x * b + y * d) >> shift);
            } else {
                // Offsets from an anchor take the weight alone, without scales or origin, so
                // stretching a part moves its anchors apart but keeps the stroke as thick as
                // before.
                part.x[i] = clampCoordinate((static_cast<__int128>(t.weight) * px * x) >> shift);
                part.y[i] = clampCoordinate((-static_cast<__int128>(t.weight) * py * y) >> shift);
            }
        }
    }

    // At 16 pixels, a width of 1024 in an em of 2048 gives 64 * 16 * 1024 / 2048 = 512, or 8
    // pixels.
    if (_unitsPerEm != 0) out.advanceX = 64 * px * metrics.advanceWidth / _unitsPerEm;

    if (!metrics.unscaled) {
        std::uint8_t xMode = 0, yMode = 0;
        snapModes(glyph, static_cast<int>(px), static_cast<int>(py), xMode, yMode);
        for (Part& part : parts) {
            if (part.anchors == 0) continue;
            const size_t m = static_cast<size_t>(part.anchors);
            for (size_t i = 0; i < m; ++i) snapPoint(true, xMode, yMode, part.tags[i], part.x[i], part.y[i]);
            // An outline point obeys the tag of its anchor and not its own. Anchor and offset are
            // snapped separately, before they are added: an anchor at 96 and an offset of 32, both
            // pixel centres, meet at 128, a pixel edge.
            for (size_t i = m; i < part.x.size(); ++i)
                snapPoint(false, xMode, yMode, part.tags[part.anchorIndex[i - m]], part.x[i], part.y[i]);
        }
    }

    for (const Part& part : parts) {
        if (part.transform.weight == 0 || part.points == 0) continue;
        const size_t m = static_cast<size_t>(part.anchors);
        const size_t n = static_cast<size_t>(part.points);
        if (out.x.size() + n > kMaxOutlinePoints) return Error::InvalidOutline;
        for (size_t k = 0; k < n; ++k) {
            // A reversed part is walked from its last point to its first, which turns its winding
            // around; each point takes its own tag and anchor along.
            const size_t outlineIndex = part.reverse ? n - 1 - k : k;
            const size_t i = m + outlineIndex;
            std::int64_t x = part.x[i];
            std::int64_t y = part.y[i];
            if (m > 0) {
                const size_t anchor = part.anchorIndex[outlineIndex];
                x += part.x[anchor];
                y += part.y[anchor];
            }
            std::uint8_t pointTag = part.tags[i];
            // The last point written closes a contour whatever its tag says, so a part cannot run
            // on into the next one.
            if (k == n - 1) pointTag |= 0x80;
            out.x.push_back(clampCoordinate(x));
            out.y.push_back(clampCoordinate(y));
            out.tags.push_back(pointTag & 3);
            if (pointTag & 0x80) {
                if (out.contourEnds.size() >= kMaxOutlinePoints) return Error::InvalidOutline;
                // Contour ends are the indexes of their last points, not one past them.
                out.contourEnds.push_back(static_cast<int>(out.x.size() - 1));
            }
        }
    }
    return Error::None;
}

} // namespace ember::ftf
