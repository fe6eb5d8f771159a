// TrueType and OpenType fonts through FreeType: a face made from the file's
// bytes (shared between faces of one file), glyph bitmaps (plain, with an
// outline from FreeType's stroker, or as a distance field) and kerning.
// Faces in the "ftf" glyph format get their outlines from our own decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ember/2d/text/Font.h"
#include "ember/2d/text/TTFConfig.h"

namespace ember {

namespace ftf {
class FtfFace;
}

class FontFreeType : public Font
{
public:
    // Encoding tags of the faces a font may select (FreeType's).
    static constexpr std::uint32_t ENCODING_UNICODE = 0x756E6963;  // 'unic'
    static constexpr std::uint32_t ENCODING_GB2312 = 0x67622020;   // 'gb  '

    // One rendered glyph: one byte a pixel, or two (outline coverage, then
    // glyph coverage) for a font with an outline. The rectangle is in
    // pixels: x from the pen, y from the baseline (down is positive).
    struct GlyphBitmap
    {
        std::vector<std::uint8_t> pixels;
        int width = 0;
        int height = 0;
        int bytesPerPixel = 1;
        int rectX = 0;
        int rectY = 0;
        int rectWidth = 0;
        int rectHeight = 0;
        int xAdvance = 0;
    };

    // A new font (the caller owns it), or null with a log line.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const std::string& customGlyphs, bool distanceFieldEnabled, int outline);
    // Frees the library and the shared font bytes (the director's reset).
    static void shutdownFreeType();
    static bool isLibraryInitialised();
    // The characters a fixed collection prepares (UTF-8).
    static const char* collectionCharacters(GlyphCollection glyphs);

    ~FontFreeType() override;

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string& text) const override;
    int getFontMaxHeight() const override { return _lineHeight; }

    // False (an empty rectangle, advance 0) when the glyph cannot be had.
    bool getGlyphBitmap(unsigned int charCode, GlyphBitmap& out);
    // Copies the glyph into a page of `pageWidth` x `pageHeight` pixels of
    // the font's pixel size at (x, y); what falls outside is cut.
    void renderCharAt(std::uint8_t* page, int pageWidth, int pageHeight, int x, int y, const GlyphBitmap& glyph) const;

    int getFontAscender() const;
    std::uint32_t getEncoding() const { return _encoding; }
    float getOutlineSize() const { return _outlineSize; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    const std::string& getFontName() const { return _fontName; }
    bool isFtfFace() const { return _ftf != nullptr; }

private:
    FontFreeType(bool distanceFieldEnabled, int outline);
    bool createFontObject(const std::string& fontName, float fontSize);
    bool faceUsable() const;
    void releaseFreeTypeObjects();
    bool outlineBitmap(unsigned int charCode, std::vector<std::uint8_t>& pixels, int& width, int& height,
                       long box[4]);
    bool ftfGlyphBitmap(unsigned int charCode, GlyphBitmap& out);

    void* _face = nullptr;      // FT_Face
    void* _stroker = nullptr;   // FT_Stroker
    std::uint32_t _encoding = ENCODING_UNICODE;
    std::string _fontName;
    bool _fontDataHeld = false;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    std::unique_ptr<ftf::FtfFace> _ftf;
};

} // namespace ember
