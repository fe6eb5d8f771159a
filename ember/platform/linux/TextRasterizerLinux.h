// Lays out and draws lines of text with one FreeType face into a
// premultiplied RGBA bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace ember::text_raster {

struct Colour
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

// Premultiplied RGBA, 4 bytes a pixel, top row first, rows packed.
struct Canvas
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

enum class LineAlignment
{
    LEFT,
    CENTER,
    RIGHT,
};

struct Line
{
    std::size_t begin = 0; // index of the first character
    std::size_t end = 0;   // one past the last
    long width = 0;        // 26.6 fixed point
};

struct TextLayout
{
    std::vector<Line> lines;
    int width = 0;      // whole pixels, rounded up
    int height = 0;     // whole pixels
    int lineHeight = 0;
    int ascender = 0;
};

class FontFace
{
public:
    // Null when the file cannot be opened as a font; *error says why.
    static std::unique_ptr<FontFace> open(const std::string& file, std::string* error);
    ~FontFace();

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool setPixelSize(int pixels);

    // Breaks lines at '\n' and, when `maxWidth` is above 0, between words
    // (inside a word only when it is wider than a line) so that no line is
    // wider than `maxWidth` pixels. The spaces at a break belong to neither
    // line.
    TextLayout layout(const std::u32string& text, int maxWidth);

    // Where each character of `text`, drawn as one line, starts (the pen
    // before it, 26.6), followed by where the line ends: the sums of the
    // advances and kerning, with no bitmap made.
    std::vector<long> penPositions(const std::u32string& text);

    // Draws a layout into `canvas` (clipped to it) with the top left of its
    // box at (x, y), each line aligned within `boxWidth` pixels. A
    // `strokeWidth` above 0 draws the outline of that width (centred on the
    // glyph edges) instead of the filled glyphs.
    void draw(const std::u32string& text, const TextLayout& layout, Canvas& canvas, int x, int y, int boxWidth,
              LineAlignment alignment, Colour colour, float strokeWidth);

private:
    struct Glyph
    {
        unsigned int index = 0;
        long advance = 0; // 26.6
        bool drawable = false;
    };

    FontFace(FT_LibraryRec_* library, FT_FaceRec_* face) : _library(library), _face(face) {}
    const Glyph& glyphFor(char32_t character);
    long kerning(unsigned int left, unsigned int right) const;

    FT_LibraryRec_* _library;
    FT_FaceRec_* _face;
    std::unordered_map<char32_t, Glyph> _glyphs; // at the current size
};

} // namespace ember::text_raster
