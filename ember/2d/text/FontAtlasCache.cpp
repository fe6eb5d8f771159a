/*
 * Hands out font atlases by a text key built from the font's settings, so that equal requests get
 * the same object. Each getter builds its key and passes it, with a function that makes the font,
 * to one lookup, which runs that function only on a miss. All kinds of font share a single map.
 * The map holds plain pointers without a reference, so releaseFontAtlas must remove an entry
 * before the last reference goes.
 */
#include "ember/2d/text/FontAtlasCache.h"

#include <vector>

#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/FontCharMap.h"
#include "ember/2d/text/FontFNT.h"
#include "ember/2d/text/FontFreeType.h"
#include "ember/base/StringUtils.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

namespace {

// An outline of 1 or more switches the distance field off. Key and font creation both ask here, so
// they cannot disagree.
bool useDistanceField(const TTFConfig& config)
{
    return config.distanceFieldEnabled && config.outlineSize < 1;
}

// The shared shape of every lookup: a hit hands out one more reference; a
// miss makes the font and its atlas and files the atlas under the key.
template <typename MakeFont>
FontAtlas* lookup(std::unordered_map<std::string, FontAtlas*>& map, const std::string& key, MakeFont makeFont)
{
    const auto found = map.find(key);
    if (found != map.end()) {
        found->second->retain();
        return found->second;
    }
    Font* font = makeFont();
    // A failure files nothing under the key, so the next request tries again.
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) {
        // An unowned FreeType font would be lost: fonts without an atlas
        // are not autoreleased yet.
        if (font->getReferenceCount() == 1 && dynamic_cast<FontFreeType*>(font)) font->release();
        return nullptr;
    }
    // Filed without a retain: the reference the atlas was born with goes to the caller.
    map[key] = atlas;
    return atlas;
}

} // namespace

// The map is allocated once and never destroyed, so it can still be used while other static
// objects are torn down at exit.
std::unordered_map<std::string, FontAtlas*>& FontAtlasCache::atlasMap()
{
    static auto* map = new std::unordered_map<std::string, FontAtlas*>();
    return *map;
}

size_t FontAtlasCache::size()
{
    return atlasMap().size();
}

// The size is rounded to two decimals and the file name is the one FileUtils maps it to. Size 24
// without an outline gives "24.00 0 " and the name, with "df " in front for a distance field.
std::string FontAtlasCache::keyForTTF(const TTFConfig& config)
{
    const std::string realName = FileUtils::getInstance()->getNewFilename(config.fontFilePath);
    return StringUtils::format(useDistanceField(config) ? "df %.2f %d %s" : "%.2f %d %s",
                               static_cast<double>(config.fontSize), config.outlineSize, realName.c_str());
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    const std::string realName = FileUtils::getInstance()->getNewFilename(config.fontFilePath);
    return lookup(atlasMap(), keyForTTF(config), [&]() -> Font* {
        return FontFreeType::create(realName, config.fontSize, config.glyphs, config.customGlyphs,
                                    useDistanceField(config), config.outlineSize);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    const std::string realName = FileUtils::getInstance()->getNewFilename(fontFileName);
    const std::string key = StringUtils::format("%.2f %.2f %s", static_cast<double>(imageOffset.x),
                                                static_cast<double>(imageOffset.y), realName.c_str());
    return lookup(atlasMap(), key, [&]() -> Font* { return FontFNT::create(realName, imageOffset); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    return lookup(atlasMap(), plistFile, [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture) return nullptr;
    // A texture has no file name to go by, so its numeric name identifies it together with the
    // cell size and first character.
    const std::string key
        = StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    return lookup(atlasMap(), key,
                  [&]() -> Font* { return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    const std::string key = StringUtils::format("%d %d %d %s", itemWidth, itemHeight, startCharMap, charMapFile.c_str());
    return lookup(atlasMap(), key,
                  [&]() -> Font* { return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap); });
}

// Searches by pointer because the caller has no key.
bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (!atlas) return false;
    auto& map = atlasMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second != atlas) continue;
        // A count of 1 means the release below frees the atlas, and an entry left behind would
        // point at freed memory. The erase invalidates the iterator, so the loop has to end right
        // after it.
        if (atlas->getReferenceCount() == 1) map.erase(it);
        break;
    }
    // The caller's reference goes back even when a purge already took the
    // atlas out of the map: otherwise it could never be freed.
    atlas->release();
    return true;
}

void FontAtlasCache::purgeCachedData()
{
    // Emptied first: labels that rebuild while they are told get fresh
    // atlases, not the purged ones.
    std::unordered_map<std::string, FontAtlas*> purged;
    purged.swap(atlasMap());
    std::vector<FontAtlas*> atlases;
    for (auto& entry : purged) {
        // Held through the whole loop, since a label told about one purge may give back the last
        // reference to an atlas still waiting its turn.
        entry.second->retain();
        atlases.push_back(entry.second);
    }
    for (FontAtlas* atlas : atlases) {
        // Does nothing for atlases of other font kinds: they leave the map but keep their glyphs
        // for the labels that use them.
        atlas->purgeTexturesAtlas();
        atlas->release();
    }
}

} // namespace ember
