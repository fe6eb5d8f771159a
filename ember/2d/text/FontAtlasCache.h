// Shares font atlases between labels by font configuration. Every request
// hands the caller one reference (a new atlas is born with it); the label
// gives it back through releaseFontAtlas. The cache keeps no reference of
// its own, so an atlas lives exactly as long as some label uses it.
#pragma once

#include <string>
#include <unordered_map>

#include "ember/2d/text/TTFConfig.h"
#include "ember/math/Vec2.h"

namespace ember {

class FontAtlas;
class Texture2D;

class FontAtlasCache
{
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // Gives back one reference; the entry goes with the last one. False for
    // null.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // Drops every FreeType atlas's glyphs (labels rebuild from fresh atlases)
    // and empties the map.
    static void purgeCachedData();

    // The key of a configuration (for tests and tools).
    static std::string keyForTTF(const TTFConfig& config);
    static size_t size();

private:
    static std::unordered_map<std::string, FontAtlas*>& atlasMap();
};

} // namespace ember
