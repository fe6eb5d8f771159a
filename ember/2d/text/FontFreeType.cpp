/*
 * Renders characters of a font file through FreeType into gray bitmaps, optionally with a stroked
 * outline or as a distance field, and copies them into atlas pages. create makes the font, and
 * createFontObject maps the file, opens the face and sets the size; getGlyphBitmap then renders
 * one character and renderCharAt writes it to a page. Fonts whose head table announces the ftf
 * glyph format take their outlines from an FtfFace, though FreeType still supplies glyph index,
 * size and advance. The fonts share one library, a table of mapped files and a set of live fonts.
 */
#include "ember/2d/text/TextSupport.h"
#include "ember/2d/text/FontFreeType.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include "ember/2d/text/DistanceField.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/ftf/FtfFace.h"
#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/MappedFile.h"

namespace ember {

namespace {

// One library for the process, from the first font to the director's reset.
// A shutdown frees the faces and strokers of the fonts still alive, which
// then render nothing.
FT_Library s_library = nullptr;
bool s_libraryInitialised = false;
std::unordered_set<FontFreeType*>& liveFonts()
{
    // The set is never freed, so a font destroyed while statics are torn down at exit can still
    // remove itself.
    static auto* fonts = new std::unordered_set<FontFreeType*>();
    return *fonts;
}

// The bytes FreeType reads a face from, shared by the faces of one file:
// mapped, so a face touches only the tables and glyphs it reads.
struct FontData
{
    int references = 0;
    MappedFile bytes;
};
std::unordered_map<std::string, FontData>& fontDataCache()
{
    static auto* cache = new std::unordered_map<std::string, FontData>();
    return *cache;
}

// Can be called any number of times. A failure is not remembered, so the next font tries again,
// and after shutdownFreeType a new font starts a new library.
bool initFreeType()
{
    if (s_libraryInitialised) return true;
    if (FT_Init_FreeType(&s_library) != 0) {
        log("FontFreeType: FreeType could not be initialised");
        s_library = nullptr;
        return false;
    }
    s_libraryInitialised = true;
    return true;
}


const char kNeheGlyphs[] = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ ";
const char kAsciiGlyphs[] = "\"!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
                            "¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþ ";

// Copies a FreeType gray bitmap row by row: its pitch may differ from its
// width (and be negative for bottom-up bitmaps).
std::vector<std::uint8_t> copyBitmap(const FT_Bitmap& bitmap)
{
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * rows);
    if (!bitmap.buffer || width == 0) return pixels;
    const int pitch = bitmap.pitch;
    for (int y = 0; y < rows; ++y) {
        // The result runs top to bottom without padding. With 3 rows and a pitch of -8, output row
        // 0 is read from memory row 2, 16 bytes in.
        const int sourceRow = pitch >= 0 ? y : rows - 1 - y;
        const std::uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(sourceRow) * std::abs(pitch);
        std::copy(source, source + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return pixels;
}

// Renders an outline anti-aliased into a gray image of its grid-fitted box.
bool renderOutline(FT_Outline* outline, std::vector<std::uint8_t>& pixels, int& width, int& height, long box[4])
{
    FT_BBox bbox;
    FT_Outline_Get_CBox(outline, &bbox);
    // Coordinates are 26.6 fixed point, 64 units to a pixel; minima round down and maxima round up
    // to whole pixels. An xMin of -70 becomes -128 and an xMax of 100 becomes 128, which gives a
    // width of 4.
    bbox.xMin &= ~63;
    bbox.yMin &= ~63;
    bbox.xMax = (bbox.xMax + 63) & ~63;
    bbox.yMax = (bbox.yMax + 63) & ~63;
    const long w = (bbox.xMax - bbox.xMin) >> 6;
    const long h = (bbox.yMax - bbox.yMin) >> 6;
    // Stored before any return, because ftfGlyphBitmap reads the box even when rendering fails.
    box[0] = bbox.xMin;
    box[1] = bbox.yMin;
    box[2] = bbox.xMax;
    box[3] = bbox.yMax;
    // Glyphs beyond any atlas page are refused before memory is spent on them.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        width = height = 0;
        pixels.clear();
        // A box without area is a success of zero size; an oversized one is a failure.
        return w == 0 || h == 0;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    FT_Bitmap target{};
    target.width = static_cast<unsigned>(width);
    target.rows = static_cast<unsigned>(height);
    target.pitch = width;
    target.buffer = pixels.data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    // The rasteriser draws relative to the bitmap's lower left corner, so the outline is moved
    // there and then back. ftfGlyphBitmap strokes the same outline afterwards and needs it in its
    // original position.
    FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
    const bool ok = FT_Outline_Get_Bitmap(s_library, outline, &target) == 0;
    FT_Outline_Translate(outline, bbox.xMin, bbox.yMin);
    return ok;
}

// The outside border of an outline, stroked. Null on failure.
bool strokeOutline(FT_Stroker stroker, FT_Outline* source, FT_Outline* stroked)
{
    // After true the caller owns the stroked outline and must release it with FT_Outline_Done;
    // after false there is nothing to free.
    if (FT_Stroker_ParseOutline(stroker, source, false) != 0) return false;
    const FT_StrokerBorder border = FT_Outline_GetOutsideBorder(source);
    FT_UInt points = 0;
    FT_UInt contours = 0;
    if (FT_Stroker_GetBorderCounts(stroker, border, &points, &contours) != 0) return false;
    if (points > SHRT_MAX || contours > SHRT_MAX) return false;
    if (FT_Outline_New(s_library, points, static_cast<FT_Int>(contours), stroked) != 0) return false;
    // FT_Outline_New sets the counts to the full capacity, and FT_Stroker_ExportBorder appends
    // after the points already counted, so both must start from 0.
    stroked->n_points = 0;
    stroked->n_contours = 0;
    FT_Stroker_ExportBorder(stroker, border, stroked);
    return true;
}

// Builds a FreeType outline from a decoded "ftf" glyph.
bool makeOutline(const ftf::Outline& glyph, FT_Outline* outline)
{
    const size_t points = glyph.x.size();
    if (points > SHRT_MAX || glyph.contourEnds.size() > SHRT_MAX) return false;
    if (FT_Outline_New(s_library, static_cast<FT_UInt>(points), static_cast<FT_Int>(glyph.contourEnds.size()),
                       outline) != 0)
        return false;
    for (size_t i = 0; i < points; ++i) {
        outline->points[i].x = glyph.x[i];
        outline->points[i].y = glyph.y[i];
        // The two low bits tell a point on the curve from a conic or cubic control point; the
        // other flag bits are not passed on.
        outline->tags[i] = static_cast<char>(glyph.tags[i] & 3);
    }
    for (size_t c = 0; c < glyph.contourEnds.size(); ++c) outline->contours[c] = static_cast<short>(glyph.contourEnds[c]);
    // Refuses contour ends that do not rise or do not finish on the last point. The outline is
    // freed here, so the caller frees it only after true.
    if (FT_Outline_Check(outline) != 0) {
        FT_Outline_Done(s_library, outline);
        return false;
    }
    return true;
}

} // namespace

bool FontFreeType::isLibraryInitialised()
{
    return s_libraryInitialised;
}

const char* FontFreeType::collectionCharacters(GlyphCollection glyphs)
{
    switch (glyphs) {
    case GlyphCollection::NEHE: return kNeheGlyphs;
    case GlyphCollection::ASCII: return kAsciiGlyphs;
    // Collections without a fixed list give null. createFontAtlas takes custom text from the font
    // itself and skips this call for dynamic fonts.
    default: return nullptr;
    }
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled)
{
    liveFonts().insert(this);
    if (outline <= 0) return;
    _outlineSize = static_cast<float>(outline) * text::contentScaleFactor();
    if (!initFreeType()) return;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(s_library, &stroker) != 0) return;
    // The radius is in 26.6 units: an outline of 2 at content scale 2 is 4 pixels, passed as 256.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(_outlineSize * 64.0f), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    _stroker = stroker;
}

// The font comes back without autorelease. createFontAtlas does that on its first call, so a
// caller that never builds an atlas still owns the font.
FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const std::string& customGlyphs, bool distanceFieldEnabled, int outline)
{
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (!font) return nullptr;
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM) font->_customGlyphs = customGlyphs;
    if (!font->createFontObject(fontName, fontSize)) {
        // The destructor gives back the file reference that createFontObject took before it
        // failed.
        delete font;
        return nullptr;
    }
    return font;
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize)
{
    _fontName = fontName;
    // The use is counted before the first step that can fail, so the destructor has one to give
    // back on every path. The reference into the map stays valid while other entries are added or
    // removed.
    FontData& data = fontDataCache()[fontName];
    ++data.references;
    _fontDataHeld = true;
    if (data.bytes.empty()) data.bytes = FileUtils::getInstance()->mapFile(fontName);
    if (data.bytes.empty()) {
        log("FontFreeType: no font data in \"%s\"", fontName.c_str());
        return false;
    }
    if (!initFreeType()) return false;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face(s_library, data.bytes.bytes(), static_cast<FT_Long>(data.bytes.size()), 0, &face) != 0) {
        log("FontFreeType: \"%s\" is not a font FreeType can read", fontName.c_str());
        return false;
    }
    _face = face;

    // Unicode is preferred. Otherwise the first map with a known encoding is selected, and only
    // then is _encoding written.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_CharMap chosen = nullptr;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                chosen = face->charmaps[i];
                break;
            }
        }
        if (!chosen || FT_Select_Charmap(face, chosen->encoding) != 0) {
            log("FontFreeType: \"%s\" has no character map to use", fontName.c_str());
            return false;
        }
        _encoding = static_cast<std::uint32_t>(chosen->encoding);
    }

    // At 72 dots per inch a point is a pixel: size 24 at content scale 2 gives 3072, which is 48
    // pixels.
    const float pixels = 64.0f * fontSize * text::contentScaleFactor();
    // FreeType takes 26.6 sizes in a long: a size that is not a finite number
    // has no such value, and one above 4,096 pixels would ask for glyph
    // bitmaps of gigabytes. Below one pixel FreeType makes a one-pixel font,
    // for 0 and negative sizes too; those go in as 0, which no negative size
    // can overflow.
    if (!std::isfinite(fontSize) || !(pixels <= 64.0f * 4096.0f)) {
        log("FontFreeType: font size %g refused for \"%s\"", static_cast<double>(fontSize), fontName.c_str());
        return false;
    }
    const auto charSize = static_cast<FT_F26Dot6>(std::max(pixels, 0.0f));
    if (FT_Set_Char_Size(face, charSize, charSize, 72, 72) != 0) {
        log("FontFreeType: size %g not available in \"%s\"", static_cast<double>(fontSize), fontName.c_str());
        return false;
    }
    _lineHeight = static_cast<int>(face->size->metrics.height >> 6);

    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    if (head && head->Glyph_Data_Format == ftf::kGlyphDataFormat) {
        ftf::Error error = ftf::Error::None;
        _ftf = ftf::FtfFace::open(data.bytes.bytes(), data.bytes.size(), 0, &error);
        // There is no fallback to FreeType's own glyph loading: unusable tables fail the whole
        // font.
        if (!_ftf) {
            log("FontFreeType: \"%s\": unusable \"ftf\" glyph tables (%s)", fontName.c_str(), ftf::errorText(error));
            return false;
        }
    }
    return true;
}

// Called by both the destructor and shutdownFreeType, so the pointers are cleared to make a second
// call do nothing. The null face is also what faceUsable tests, which stops later rendering and
// measuring.
void FontFreeType::releaseFreeTypeObjects()
{
    if (_stroker) FT_Stroker_Done(static_cast<FT_Stroker>(_stroker));
    if (_face) FT_Done_Face(static_cast<FT_Face>(_face));
    _stroker = nullptr;
    _face = nullptr;
}

FontFreeType::~FontFreeType()
{
    liveFonts().erase(this);
    // The face reads from the mapped bytes, so it has to be closed before the cache entry can go.
    releaseFreeTypeObjects();
    if (_fontDataHeld) {
        auto& cache = fontDataCache();
        const auto found = cache.find(_fontName);
        if (found != cache.end() && --found->second.references <= 0) cache.erase(found);
    }
}

void FontFreeType::shutdownFreeType()
{
    if (!s_libraryInitialised) return;
    // The order matters: strokers and faces need the library that made them, and faces need the
    // mapped bytes. So these objects go first, then the library, then the mappings. The fonts stay
    // in the set because they are still alive.
    for (FontFreeType* font : liveFonts()) font->releaseFreeTypeObjects();
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    fontDataCache().clear();
    s_libraryInitialised = false;
}

bool FontFreeType::faceUsable() const
{
    return _face != nullptr;
}

FontAtlas* FontFreeType::createFontAtlas()
{
    // The atlas is made once. Running the rest again would autorelease the font a second time for
    // a single reference.
    if (_fontAtlas) return _fontAtlas;
    _fontAtlas = new (std::nothrow) FontAtlas(this);
    if (!_fontAtlas) return nullptr;
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        const char* characters
            = _usedGlyphs == GlyphCollection::CUSTOM ? _customGlyphs.c_str() : collectionCharacters(_usedGlyphs);
        std::u16string utf16;
        if (characters && StringUtils::UTF8ToUTF16(characters, utf16)) _fontAtlas->prepareLetterDefinitions(utf16);
    }
    // The atlas holds the font from here on.
    autorelease();
    return _fontAtlas;
}

std::vector<int> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text) const
{
    std::vector<int> kernings;
    // An unusable face gives an empty list, not a list of zeros, so callers cannot count on one
    // entry per character.
    if (!faceUsable() || text.empty()) return kernings;
    kernings.assign(text.size(), 0);
    auto* face = static_cast<FT_Face>(_face);
    if (!FT_HAS_KERNING(face) || text.size() < 2) return kernings;
    // Entry c is the adjustment between units c - 1 and c. Glyph 0 means the font lacks the
    // character, and such pairs keep 0.
    for (size_t c = 1; c < text.size(); ++c) {
        const FT_UInt first = FT_Get_Char_Index(face, text[c - 1]);
        const FT_UInt second = FT_Get_Char_Index(face, text[c]);
        if (!first || !second) continue;
        FT_Vector kerning;
        if (FT_Get_Kerning(face, first, second, FT_KERNING_DEFAULT, &kerning) == 0)
            kernings[c] = static_cast<int>(kerning.x >> 6);
    }
    return kernings;
}

int FontFreeType::getFontAscender() const
{
    if (!faceUsable()) return 0;
    return static_cast<int>(static_cast<FT_Face>(_face)->size->metrics.ascender >> 6);
}

bool FontFreeType::outlineBitmap(unsigned int charCode, std::vector<std::uint8_t>& pixels, int& width, int& height,
                                 long box[4])
{
    auto* face = static_cast<FT_Face>(_face);
    // This reloads the face's single glyph slot and replaces what getGlyphBitmap rendered there,
    // which is why the pixels are copied out first. Embedded bitmaps are turned off because they
    // have no outline to stroke.
    if (FT_Load_Char(face, charCode, FT_LOAD_NO_BITMAP) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline stroked;
    if (!strokeOutline(static_cast<FT_Stroker>(_stroker), &face->glyph->outline, &stroked)) return false;
    const bool ok = renderOutline(&stroked, pixels, width, height, box);
    FT_Outline_Done(s_library, &stroked);
    return ok && width > 0 && height > 0;
}

// Combines glyph coverage and outline coverage into one two-byte image.
namespace {
void combineWithOutline(FontFreeType::GlyphBitmap& out, const std::vector<std::uint8_t>& outline, int outlineWidth,
                               int outlineHeight, const long box[4], float outlineSize)
{
    // The work is done in pixels with y pointing up from the baseline, whereas rectY grows
    // downwards: a rectY of -10 and a height of 12 put the glyph's top at 10 and its bottom at -2.
    const int glyphX0 = out.rectX;
    const int glyphX1 = glyphX0 + out.width;
    const int glyphY0 = -out.height - out.rectY;
    const int glyphY1 = -out.rectY;
    const int outlineX0 = static_cast<int>(box[0] >> 6);
    const int outlineX1 = static_cast<int>(box[2] >> 6);
    const int outlineY0 = static_cast<int>(box[1] >> 6);
    const int outlineY1 = static_cast<int>(box[3] >> 6);
    // The image covers both boxes. For that glyph and an outline reaching from -3 to 11, the
    // height is 14 and the glyph starts 1 row down.
    const int x0 = std::min(outlineX0, glyphX0);
    const int y1 = std::max(outlineY1, glyphY1);
    const int width = std::max(outlineX1, glyphX1) - x0;
    const int height = y1 - std::min(outlineY0, glyphY0);

    std::vector<std::uint8_t> combined(static_cast<size_t>(width) * height * 2, 0);
    // Channel 0 takes the outline coverage and channel 1 the glyph's own.
    auto put = [&](int x, int y, int channel, std::uint8_t value) {
        if (x >= 0 && x < width && y >= 0 && y < height) combined[(static_cast<size_t>(y) * width + x) * 2 + channel] = value;
    };
    for (int y = 0; y < outlineHeight; ++y)
        for (int x = 0; x < outlineWidth; ++x)
            put(outlineX0 - x0 + x, y1 - outlineY1 + y, 0, outline[static_cast<size_t>(y) * outlineWidth + x]);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            put(glyphX0 - x0 + x, y1 - glyphY1 + y, 1, out.pixels[static_cast<size_t>(y) * out.width + x]);

    out.pixels = std::move(combined);
    out.bytesPerPixel = 2;
    out.rectX = x0;
    out.rectY = -y1 + static_cast<int>(outlineSize);
    out.rectWidth = out.width = width;
    out.rectHeight = out.height = height;
}
} // namespace

bool FontFreeType::ftfGlyphBitmap(unsigned int charCode, GlyphBitmap& out)
{
    auto* face = static_cast<FT_Face>(_face);
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, charCode);
    ftf::Outline glyph;
    ftf::Metrics metrics;
    metrics.pixelsX = face->size->metrics.x_ppem;
    metrics.pixelsY = face->size->metrics.y_ppem;
    metrics.ascender = face->size->metrics.ascender & ~63;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyphIndex, FT_LOAD_NO_SCALE, &advance) == 0) metrics.advanceWidth = advance;
    const ftf::Error error = _ftf->loadGlyph(glyphIndex, metrics, glyph);
    if (error != ftf::Error::None) {
        log("FontFreeType: \"ftf\" glyph %u of \"%s\": %s", glyphIndex, _fontName.c_str(), ftf::errorText(error));
        return false;
    }
    out.xAdvance = static_cast<int>(glyph.advanceX >> 6);
    // A blank glyph, such as a space, succeeds with nothing but its advance.
    if (glyph.x.empty()) return true;
    FT_Outline outline;
    if (!makeOutline(glyph, &outline)) {
        log("FontFreeType: \"ftf\" glyph %u of \"%s\" has an outline FreeType refuses", glyphIndex, _fontName.c_str());
        return false;
    }
    long box[4];
    bool ok = renderOutline(&outline, out.pixels, out.width, out.height, box);
    out.rectX = static_cast<int>(box[0] >> 6);
    out.rectY = -static_cast<int>(box[3] >> 6);
    out.rectWidth = out.width;
    out.rectHeight = out.height;
    if (ok && _outlineSize > 0.0f && out.width > 0 && out.height > 0) {
        FT_Outline stroked;
        std::vector<std::uint8_t> outlinePixels;
        int outlineWidth = 0;
        int outlineHeight = 0;
        long outlineBox[4];
        ok = strokeOutline(static_cast<FT_Stroker>(_stroker), &outline, &stroked);
        if (ok) {
            ok = renderOutline(&stroked, outlinePixels, outlineWidth, outlineHeight, outlineBox) && outlineWidth > 0;
            FT_Outline_Done(s_library, &stroked);
        }
        if (ok) combineWithOutline(out, outlinePixels, outlineWidth, outlineHeight, outlineBox, _outlineSize);
    }
    // Every path after makeOutline succeeds has to reach this line, so nothing in between may
    // return early.
    FT_Outline_Done(s_library, &outline);
    return ok;
}

bool FontFreeType::getGlyphBitmap(unsigned int charCode, GlyphBitmap& out)
{
    // Cleared here and again on failure, so the caller gets either a complete glyph or an empty
    // one.
    out = GlyphBitmap();
    if (!faceUsable()) return false;
    bool ok = false;
    if (_ftf) {
        ok = ftfGlyphBitmap(charCode, out);
    } else {
        auto* face = static_cast<FT_Face>(_face);
        FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
        if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
        // A character the font lacks is not a failure: FT_Load_Char then loads glyph 0.
        if (FT_Load_Char(face, charCode, flags) == 0) {
            const FT_Glyph_Metrics& metrics = face->glyph->metrics;
            out.rectX = static_cast<int>(metrics.horiBearingX >> 6);
            out.rectY = -static_cast<int>(metrics.horiBearingY >> 6);
            out.rectWidth = static_cast<int>(metrics.width >> 6);
            out.rectHeight = static_cast<int>(metrics.height >> 6);
            out.xAdvance = static_cast<int>(metrics.horiAdvance >> 6);
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // Blank glyphs pass whatever their pixel mode. Other modes are refused because
            // copyBitmap reads one byte per pixel.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) {
                out.width = static_cast<int>(bitmap.width);
                out.height = static_cast<int>(bitmap.rows);
                out.pixels = copyBitmap(bitmap);
                ok = true;
            } else {
                log("FontFreeType: glyph %u of \"%s\" is not a gray bitmap", charCode, _fontName.c_str());
            }
            if (ok && _outlineSize > 0.0f && out.width > 0 && out.height > 0) {
                std::vector<std::uint8_t> outline;
                int outlineWidth = 0;
                int outlineHeight = 0;
                long box[4];
                ok = outlineBitmap(charCode, outline, outlineWidth, outlineHeight, box);
                if (ok) combineWithOutline(out, outline, outlineWidth, outlineHeight, box, _outlineSize);
            }
        }
    }
    if (!ok) out = GlyphBitmap();
    return ok;
}

// The page must use as many bytes per pixel as the glyph, because page offsets are computed from
// the glyph's count. Pixels that fall outside the page are dropped; the others replace what was
// there without blending.
void FontFreeType::renderCharAt(std::uint8_t* page, int pageWidth, int pageHeight, int x, int y,
                                const GlyphBitmap& glyph) const
{
    auto copy = [&](const std::uint8_t* source, int width, int height, int bytesPerPixel) {
        for (int row = 0; row < height; ++row) {
            const int targetY = y + row;
            if (targetY < 0 || targetY >= pageHeight) continue;
            for (int column = 0; column < width; ++column) {
                const int targetX = x + column;
                if (targetX < 0 || targetX >= pageWidth) continue;
                const size_t from = (static_cast<size_t>(row) * width + column) * bytesPerPixel;
                const size_t to = (static_cast<size_t>(targetY) * pageWidth + targetX) * bytesPerPixel;
                for (int b = 0; b < bytesPerPixel; ++b) page[to + b] = source[from + b];
            }
        }
    };
    if (glyph.pixels.size() < static_cast<size_t>(glyph.width) * glyph.height * glyph.bytesPerPixel) return;
    // The distance map is kDistanceSpread pixels larger on each side, so x and y place the corner
    // of the padded image, not of the glyph itself. Outlined glyphs have two bytes per pixel and
    // are copied as they are, even with distance fields enabled.
    if (_distanceFieldEnabled && glyph.bytesPerPixel == 1) {
        const std::vector<std::uint8_t> map = makeDistanceMap(glyph.pixels.data(), glyph.width, glyph.height);
        copy(map.data(), glyph.width + 2 * kDistanceSpread, glyph.height + 2 * kDistanceSpread, 1);
    } else {
        copy(glyph.pixels.data(), glyph.width, glyph.height, glyph.bytesPerPixel);
    }
}

} // namespace ember
