// Builds small TrueType files whose glyphs are "ftf" programs, table by
// table, so that every byte a test relies on is visible in the test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ember::test {

// Assembles a small TrueType file in memory from glyph programs and header values. A test changes
// the builder's fields, including to wrong values, and then calls build, which makes the tables,
// lays them out behind a directory and leaves the fields as they are. The glyph programs come from
// the two functions after the builder. Numbers are written high byte first, and bits beyond the
// given width are dropped, so be(10, 2) gives the bytes 00 0A.
inline std::string be(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

struct FtfFontBuilder
{
    // The position in this list is the glyph's index, as used by references and the character map.
    std::vector<std::string> glyphs; // one program per glyph
    std::uint32_t version = 0x00010000;
    std::uint16_t grid = 1024;
    std::uint8_t shift = 10;
    std::uint8_t valueSizes = 0x22;
    std::uint16_t glyphFormat = 0x4654;
    std::uint8_t firstSnapSize = 8;
    // One byte per pixel size, counted up from firstSnapSize: two bytes cover sizes 8 and 9. The
    // count is spelled out because a plain "\0" literal would convert to an empty string.
    std::string snapModes = std::string(1, '\0');
    std::uint32_t exceptionFirst = 0;
    std::string exceptions;
    std::uint16_t unitsPerEm = 1024;
    std::uint16_t advance = 1024;
    // Character -> glyph, for FreeType's character map.
    std::map<std::uint16_t, std::uint16_t> characters;

    std::string ftfh() const
    {
        std::string t = be(version, 4) + be(glyphs.size(), 4) + be(grid, 2) + be(shift, 1) + be(valueSizes, 1) +
                        be(0, 2) + be(0, 2) + be(firstSnapSize, 1) +
                        be(firstSnapSize + snapModes.size() - 1, 1) + snapModes + be(exceptions.size(), 4);
        // The first exception's glyph is written just when there are exceptions; otherwise the
        // table ends with their zero length.
        if (!exceptions.empty()) t += be(exceptionFirst, 4) + exceptions;
        return t;
    }
    std::string head() const
    {
        // The 1 before glyphFormat announces four-byte glyph offsets and has to agree with the
        // loca table made in build.
        std::string t = be(0x00010000, 4) + be(0x00010000, 4) + be(0, 4) + be(0x5F0F3CF5, 4) + be(0, 2) +
                        be(unitsPerEm, 2) + std::string(16, '\0') + be(0, 2) + be(static_cast<std::uint16_t>(-200), 2) +
                        be(1024, 2) + be(1024, 2) + be(0, 2) + be(8, 2) + be(2, 2) + be(1, 2) + be(glyphFormat, 2);
        return t;
    }
    std::string cmap() const
    {
        // Format 4: one segment per character, then the closing 0xFFFF.
        const std::size_t segments = characters.size() + 1;
        std::string ends, starts, deltas, offsets;
        for (auto [c, g] : characters) {
            ends += be(c, 2);
            starts += be(c, 2);
            // The reader adds this to the character modulo 65536. For 'A' (65) and glyph 1 it is
            // 0xFFC0, and 65 + 0xFFC0 wraps to 1. The map's ascending order gives the sorted
            // segments that the format requires.
            deltas += be(static_cast<std::uint16_t>(g - c), 2);
            offsets += be(0, 2);
        }
        ends += be(0xFFFF, 2);
        starts += be(0xFFFF, 2);
        deltas += be(1, 2);
        offsets += be(0, 2);
        std::string sub = be(4, 2) + be(0, 2) + be(0, 2) + be(segments * 2, 2) + be(2, 2) + be(0, 2) + be(0, 2) +
                          ends + be(0, 2) + starts + deltas + offsets;
        // The length is known only now, so it replaces the placeholder at bytes 2 and 3. Three
        // characters make four segments and 16 + 4 x 8 = 48 bytes.
        sub.replace(2, 2, be(sub.size(), 2));
        return be(0, 2) + be(1, 2) + be(3, 2) + be(1, 2) + be(12, 4) + sub;
    }
    std::string build() const
    {
        // Holds one offset more than there are glyphs, so a glyph's length is the difference of
        // two neighbours; an empty program repeats the offset.
        std::string ftfg, loca = be(0, 4);
        for (const std::string& g : glyphs) {
            ftfg += g;
            loca += be(ftfg.size(), 4);
        }
        std::string hmtx;
        for (std::size_t i = 0; i < glyphs.size(); ++i) hmtx += be(advance, 2) + be(0, 2);
        const std::string hhea = be(0x00010000, 4) + be(800, 2) + be(static_cast<std::uint16_t>(-200), 2) + be(0, 2) +
                                 be(advance, 2) + std::string(22, '\0') + be(glyphs.size(), 2);
        const std::string maxp = be(0x00010000, 4) + be(glyphs.size(), 2) + std::string(26, '\0');
        // Kept in ascending tag order, capitals first, as the table directory requires.
        const std::vector<std::pair<std::string, std::string>> tables = {
            {"FTFG", ftfg}, {"FTFH", ftfh()}, {"cmap", cmap()}, {"head", head()},
            {"hhea", hhea}, {"hmtx", hmtx},   {"loca", loca},   {"maxp", maxp},
        };
        std::string font = be(0x00010000, 4) + be(tables.size(), 2) + be(0, 6);
        // The data starts behind the 12-byte header and 16 bytes per table, here at 140.
        std::size_t offset = 12 + 16 * tables.size();
        std::string data;
        for (const auto& [tag, bytes] : tables) {
            // Offset and length are taken before the data is appended and padded, so the length
            // leaves out the padding.
            font += tag + be(0, 4) + be(offset + data.size(), 4) + be(bytes.size(), 4);
            data += bytes;
            while (data.size() % 4) data += '\0';
        }
        return font + data;
    }
};

// Program pieces.
inline std::string outlinePart(bool more, int anchors, const std::vector<std::pair<int, int>>& points,
                               const std::string& tags, const std::string& anchorIndices = {})
{
    // The points must list the anchors first and be no fewer than them, or the subtraction wraps.
    // Three points with one anchor are written as counts 1 and 2.
    std::string p = be(0x80 | (more ? 0x40 : 0), 1) + be(anchors, 1) + be(points.size() - anchors, 2);
    for (auto [x, y] : points) p += be(static_cast<std::uint16_t>(x), 2) + be(static_cast<std::uint16_t>(y), 2);
    return p + tags + anchorIndices;
}
inline std::string reference(bool more, int glyph, int flags = 0, const std::string& fields = {})
{
    // The glyph index has a single byte, so it must stay below 256. The flags must match the
    // fields that follow: reference(false, 1, 0x10, be(10, 2)) gives 01 01 10 00 0A.
    return be((more ? 0x40 : 0) | 1, 1) + be(glyph, 1) + be(flags, 1) + fields;
}

} // namespace ember::test
