// The "ftf" glyph format: TrueType files whose head table names glyph data
// format 0x4654 keep their glyphs in two tables of their own, 'FTFH'
// (header, snapping tables) and 'FTFG' (glyph programs). A program builds
// outlines from parts: anchor points placed by a chain of affine transforms,
// outline points hung on them and scaled by a stroke weight, and references
// to other glyphs with per-part edits. Distribution FreeType has no hook for
// a glyph format of its own, so this loader sits beside it: it reads the
// tables from the font's bytes and hands FreeType finished outlines.
//
// Every size, offset, index and count is checked against the bytes it
// points into; references are followed at most kMaxReferenceDepth deep,
// never in a cycle, and the work per glyph is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ember::ftf {

inline constexpr std::uint16_t kGlyphDataFormat = 0x4654;
inline constexpr int kMaxReferenceDepth = 32;
// FreeType's outlines count points and contours in shorts.
inline constexpr size_t kMaxOutlinePoints = 32767;
inline constexpr size_t kMaxParts = 4096;
inline constexpr size_t kMaxDecodedElements = 65536;

enum class Error
{
    None,
    NotFtf,               // not an "ftf" face: nothing to do
    InvalidTable,         // a table missing, short or outside the file
    InvalidPpem,          // grid is not 1 << shift
    InvalidVersion,
    InvalidGlyphIndex,
    InvalidComposite,     // an element runs past its glyph's bytes
    InvalidOutline,       // an anchor index, or more points than outlines hold
    ReferenceCycle,
    ReferencesTooDeep,
    TooComplex,           // more parts or elements than a glyph may take
};

const char* errorText(Error error);

// A 26.6 affine transform with its stroke weight (64 = 1.0).
struct Transform
{
    std::int64_t xx = 64, xy = 0, yx = 0, yy = 64, dx = 0, dy = 0, weight = 64;
};

// `outer` applied after `inner`; weight = inner x outer / 64.
Transform compose(const Transform& outer, const Transform& inner);

struct Part
{
    Transform transform;
    bool reverse = false;
    int anchors = 0;  // m
    int points = 0;   // n
    std::vector<std::uint8_t> anchorIndex;  // n entries when m > 0
    std::vector<std::uint8_t> tags;         // m + n
    std::vector<std::int64_t> x, y;         // m + n, anchors first
};

// A finished outline in 26.6 pixels, y up, with FreeType's curve tags.
struct Outline
{
    std::vector<std::int32_t> x, y;
    std::vector<std::uint8_t> tags;
    std::vector<int> contourEnds;
    std::int64_t advanceX = 0; // 26.6
};

// What the loader needs of the face's size: pixels per em, the ascender in
// 26.6 (whole pixels) and the glyph's advance in font units.
struct Metrics
{
    bool unscaled = false;
    int pixelsX = 0;
    int pixelsY = 0;
    std::int64_t ascender = 0;
    std::int64_t advanceWidth = 0;
    std::int64_t advanceHeight = 0;
};

class FtfFace
{
public:
    // Null (with the reason in *error) when the face is not "ftf" or its
    // tables are unusable. The bytes must outlive the face.
    static std::unique_ptr<FtfFace> open(const std::uint8_t* data, size_t size, int faceIndex, Error* error);

    // Decodes glyph `glyph` with `transform` into parts (appended).
    Error decode(unsigned glyph, const Transform& transform, std::vector<Part>& parts) const;
    Error loadGlyph(unsigned glyph, const Metrics& metrics, Outline& out) const;

    unsigned glyphCount() const { return _glyphCount; }
    int grid() const { return _grid; }
    int shift() const { return _shift; }
    int unitsPerEm() const { return _unitsPerEm; }
    // Snapping modes for a glyph at a pixel size (after the exceptions).
    void snapModes(unsigned glyph, int pixelsX, int pixelsY, std::uint8_t& xMode, std::uint8_t& yMode) const;

private:
    struct Span
    {
        const std::uint8_t* data = nullptr;
        size_t size = 0;
    };
    struct DecodeState;

    FtfFace() = default;
    Error decodeGlyph(DecodeState& state, unsigned glyph, const Transform& transform, std::vector<Part>& parts) const;
    bool glyphLocation(unsigned glyph, size_t& offset, size_t& length) const;

    Span _ftfg;
    Span _loca;
    bool _longLoca = false;
    unsigned _glyphCount = 0;
    int _grid = 0;
    int _shift = 0;
    int _scaleSize = 2;
    int _coordinateSize = 2;
    int _originX = 0;
    int _originY = 0;
    int _unitsPerEm = 0;
    int _ascender = 0;
    int _firstSnapSize = 0;
    std::vector<std::uint8_t> _snapModes;
    unsigned _exceptionFirst = 0;
    std::vector<std::uint8_t> _exceptions;
};

} // namespace ember::ftf
