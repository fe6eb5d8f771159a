// The configuration of a TrueType or OpenType label font; it is also what
// the atlas cache keys the font's atlas by.
#pragma once

#include <cstdint>
#include <string>

namespace ember {

// Which characters a FreeType atlas prepares when it is made.
enum class GlyphCollection : std::int32_t
{
    DYNAMIC = 0, // as texts need them
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3,
};

struct TTFConfig
{
    std::string fontFilePath;
    float fontSize = 12.0f;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    // UTF-8, used with CUSTOM only.
    std::string customGlyphs;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    TTFConfig() = default;
    TTFConfig(const std::string& filePath, float size = 12.0f, GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* customGlyphCollection = nullptr, bool useDistanceField = false, int outline = 0,
              bool useItalics = false, bool useBold = false, bool useUnderline = false, bool useStrikethrough = false)
        : fontFilePath(filePath)
        , fontSize(size)
        , glyphs(glyphCollection)
        , customGlyphs(customGlyphCollection ? customGlyphCollection : "")
        , distanceFieldEnabled(useDistanceField)
        , outlineSize(outline)
        , italics(useItalics)
        , bold(useBold)
        , underline(useUnderline)
        , strikethrough(useStrikethrough)
    {
    }
};

} // namespace ember
