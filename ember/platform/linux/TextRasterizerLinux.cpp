/*
 * Measures, wraps and draws text with one FreeType face. setPixelSize comes first, layout then
 * splits the text into index ranges with widths, and draw walks those ranges and blends each glyph
 * bitmap into the canvas. All of them take advances from the same glyph cache, which holds metrics
 * for the current size only, so a layout must be drawn with the same text and size it was made
 * for. Positions are kept in 26.6 fixed point, 64 units to a pixel, until a bitmap is placed.
 */
#include "ember/platform/linux/TextRasterizerLinux.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "ember/base/StringUtils.h"

namespace ember::text_raster {

namespace {

// Rounds 26.6 up to whole pixels: 64 gives 1, 65 gives (65 + 63) >> 6 = 2.
long ceilToPixels(long value26)
{
    return (value26 + 63) >> 6;
}

// A newline is left out because layout ends the line on it separately.
bool isBreakSpace(char32_t c)
{
    return c != U'\n' && StringUtils::isUnicodeSpace(c);
}

// Source-over of one coverage value in `colour` onto a premultiplied pixel.
void blendPixel(unsigned char* pixel, unsigned int coverage, const Colour& colour)
{
    // Adding 127 before dividing by 255 rounds to nearest. Coverage 128 with an opaque colour
    // gives alpha 128 and keep 127; white over opaque white is then 128 + 127 = 255. No source
    // channel exceeds alpha, so the sum fits a byte.
    const unsigned int alpha = (coverage * colour.a + 127) / 255;
    if (alpha == 0) return;
    const unsigned int keep = 255 - alpha;
    const unsigned int source[4] = {(colour.r * alpha + 127) / 255, (colour.g * alpha + 127) / 255,
                                    (colour.b * alpha + 127) / 255, alpha};
    for (int channel = 0; channel < 4; ++channel)
        pixel[channel] = static_cast<unsigned char>(source[channel] + (pixel[channel] * keep + 127) / 255);
}

void blendBitmap(Canvas& canvas, const FT_Bitmap& bitmap, int left, int top, const Colour& colour)
{
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0 || bitmap.buffer == nullptr) return;
    const int rows = static_cast<int>(bitmap.rows);
    const int columns = static_cast<int>(bitmap.width);
    // The bitmap's highest grey level, used to scale coverage to 0..255; with 256 greys the value
    // is unchanged.
    const unsigned int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 1;
    // Clips by moving the start: with top = -3 the first three rows are skipped and row 3 lands on
    // canvas row 0. Columns work the same way.
    for (int row = std::max(0, -top); row < rows && top + row < canvas.height; ++row)
    {
        const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        unsigned char* target = canvas.pixels + (static_cast<long>(top + row) * canvas.width) * 4;
        for (int column = std::max(0, -left); column < columns && left + column < canvas.width; ++column)
        {
            const unsigned int coverage = source[column] * 255u / levels;
            blendPixel(target + static_cast<long>(left + column) * 4, coverage, colour);
        }
    }
}

} // namespace

std::unique_ptr<FontFace> FontFace::open(const std::string& file, std::string* error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        if (error) *error = "FreeType could not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
    {
        if (error) *error = "not a readable font file";
        FT_Done_FreeType(library);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face))
    {
        if (error) *error = "not a scalable font";
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::unique_ptr<FontFace>(new FontFace(library, face));
}

FontFace::~FontFace()
{
    // The face belongs to the library, so it goes first.
    FT_Done_Face(_face);
    FT_Done_FreeType(_library);
}

bool FontFace::setPixelSize(int pixels)
{
    // Cached advances hold for one size only. Clearing also ends the life of any reference
    // glyphFor has returned.
    _glyphs.clear();
    return pixels > 0 && FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(pixels)) == 0;
}

// Looks up index and advance once per character and size. A failed load is cached too, as a glyph
// with no advance that is not drawn. The reference survives later insertions, since unordered_map
// does not move its elements.
const FontFace::Glyph& FontFace::glyphFor(char32_t character)
{
    const auto known = _glyphs.find(character);
    if (known != _glyphs.end()) return known->second;

    Glyph glyph;
    // Control characters take no room and draw nothing.
    if (character >= 0x20 && character != 0x7F)
    {
        glyph.index = FT_Get_Char_Index(_face, character);
        if (FT_Load_Glyph(_face, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
        {
            glyph.advance = _face->glyph->advance.x;
            glyph.drawable = !isBreakSpace(character);
        }
    }
    return _glyphs.emplace(character, glyph).first->second;
}

long FontFace::kerning(unsigned int left, unsigned int right) const
{
    if (left == 0 || right == 0 || !FT_HAS_KERNING(_face)) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(_face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return delta.x;
}

// Walks each line until a newline, the end of the text or an overflow. With 10-pixel advances, no
// kerning and maxWidth 35, "ab cd" has limit 2240; at 'c' the pen is 1920 and 1920 + 640 exceeds
// it, so the line is [0, 2) with width 1280 and the next starts at 3. Empty text yields no lines
// but still the line height and ascender.
TextLayout FontFace::layout(const std::u32string& text, int maxWidth)
{
    TextLayout result;
    if (_face->size == nullptr) return result;
    const FT_Size_Metrics& metrics = _face->size->metrics;
    result.lineHeight = static_cast<int>(ceilToPixels(metrics.height));
    result.ascender = static_cast<int>(ceilToPixels(metrics.ascender));
    if (text.empty()) return result;

    const long limit = maxWidth > 0 ? static_cast<long>(maxWidth) * 64 : 0;
    long widest = 0;
    auto addLine = [&](std::size_t begin, std::size_t end, long width) {
        result.lines.push_back({begin, end, width});
        widest = std::max(widest, width);
    };

    std::size_t lineStart = 0;
    while (true)
    {
        std::size_t i = lineStart;
        long pen = 0;
        unsigned int previous = 0;
        // The last break opportunity: where a run of spaces after some word
        // starts, and the pen there.
        std::size_t breakAt = std::string::npos;
        long penAtBreak = 0;
        bool broke = false;

        for (; i < text.size() && text[i] != U'\n'; ++i)
        {
            const Glyph& glyph = glyphFor(text[i]);
            const long step = glyph.advance + kerning(previous, glyph.index);
            const bool space = isBreakSpace(text[i]);
            // Only the first space of a run counts, so the recorded width leaves out the whole
            // run.
            if (space && i > lineStart && !isBreakSpace(text[i - 1]))
            {
                breakAt = i;
                penAtBreak = pen;
            }
            // Spaces never cause a break, and `i > lineStart` puts at least one character on each
            // line; without that, a glyph wider than the limit would loop forever.
            if (limit > 0 && !space && i > lineStart && pen + step > limit)
            {
                std::size_t next = i;
                if (breakAt != std::string::npos)
                {
                    addLine(lineStart, breakAt, penAtBreak);
                    // Resumes at the word that did not fit, so its characters before `i` are
                    // measured again on the new line.
                    next = breakAt;
                    while (next < text.size() && isBreakSpace(text[next])) ++next;
                }
                else
                {
                    addLine(lineStart, i, pen);
                }
                lineStart = next;
                broke = true;
                break;
            }
            pen += step;
            previous = glyph.index;
        }
        if (broke) continue;

        addLine(lineStart, i, pen);
        if (i >= text.size()) break;
        // After a final newline this equals text.size(), and the next pass adds one empty line:
        // "a\n" has two.
        lineStart = i + 1; // past the '\n'
    }

    result.width = static_cast<int>(ceilToPixels(widest));
    result.height = result.lineHeight * static_cast<int>(result.lines.size());
    return result;
}

// Returns text.size() + 1 values. The kerning of a pair is added after the second character's
// position is stored: advances of 640 and kerning of -64 give 0, 640, 1216.
std::vector<long> FontFace::penPositions(const std::u32string& text)
{
    std::vector<long> positions;
    positions.reserve(text.size() + 1);
    long pen = 0;
    unsigned int previous = 0;
    for (char32_t character : text)
    {
        positions.push_back(pen);
        const Glyph& glyph = glyphFor(character);
        pen += glyph.advance + kerning(previous, glyph.index);
        previous = glyph.index;
    }
    positions.push_back(pen);
    return positions;
}

void FontFace::draw(const std::u32string& text, const TextLayout& layout, Canvas& canvas, int x, int y, int boxWidth,
                    LineAlignment alignment, Colour colour, float strokeWidth)
{
    FT_Stroker stroker = nullptr;
    if (strokeWidth > 0.0f)
    {
        if (FT_Stroker_New(_library, &stroker) != 0) return;
        // FreeType takes a radius in 26.6, so half the width times 64: a width of 2 gives 64, one
        // pixel to either side of the edge.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(strokeWidth * 32.0f)), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }

    for (std::size_t lineIndex = 0; lineIndex < layout.lines.size(); ++lineIndex)
    {
        const Line& line = layout.lines[lineIndex];
        const long room = static_cast<long>(boxWidth) * 64 - line.width;
        long offset = 0;
        if (alignment == LineAlignment::RIGHT) offset = room;
        else if (alignment == LineAlignment::CENTER) offset = room / 2;
        // The mask rounds the alignment offset down to a whole pixel: a centred line with 200
        // units of room has offset 100, which becomes 64. Lines thus start on the pixel grid.
        long pen = static_cast<long>(x) * 64 + (offset & ~63L);
        const int baseline = y + layout.ascender + static_cast<int>(lineIndex) * layout.lineHeight;

        unsigned int previous = 0;
        for (std::size_t i = line.begin; i < line.end; ++i)
        {
            const Glyph& glyph = glyphFor(text[i]);
            pen += kerning(previous, glyph.index);
            previous = glyph.index;
            // Loaded again despite the cache, which keeps metrics only; the face's slot holds just
            // the glyph loaded last.
            if (glyph.drawable && FT_Load_Glyph(_face, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
            {
                FT_Glyph image = nullptr;
                if (FT_Get_Glyph(_face->glyph, &image) == 0)
                {
                    bool ok = true;
                    // On success the stroker and the bitmap conversion each free the old image and
                    // put the new one in `image`; on failure they leave it. Either way the one
                    // FT_Done_Glyph below frees what remains.
                    if (stroker != nullptr) ok = FT_Glyph_Stroke(&image, stroker, 1) == 0;
                    // Splits the pen into a fraction, rendered into the bitmap, and whole pixels,
                    // used to place it: pen 100 is pixel 1 plus 36/64.
                    FT_Vector origin{pen & 63, 0};
                    if (ok && FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, &origin, 1) == 0)
                    {
                        const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(image);
                        blendBitmap(canvas, bitmap->bitmap, static_cast<int>(pen >> 6) + bitmap->left,
                                    baseline - bitmap->top, colour);
                    }
                    FT_Done_Glyph(image);
                }
            }
            pen += glyph.advance;
        }
    }
    if (stroker != nullptr) FT_Stroker_Done(stroker);
}

} // namespace ember::text_raster
