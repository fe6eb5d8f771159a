#include "ember/2d/text/FontCharMap.h"

#include <new>

#include "ember/2d/text/FontAtlas.h"
#include "ember/base/Director.h"
#include "ember/base/Log.h"
#include "ember/base/Value.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

namespace {

Texture2D* loadImage(const std::string& path)
{
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(path) : nullptr;
    if (!texture) log("FontCharMap: the image \"%s\" cannot be loaded", path.c_str());
    return texture;
}

int intValue(const ValueMap& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second.asInt();
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? path + "/" : path.substr(0, slash + 1);
    const ValueMap map = FileUtils::getInstance()->getValueMapFromFile(path);
    const auto name = map.find("textureFilename");
    if (name == map.end()) {
        log("FontCharMap: \"%s\" names no texture", plistFile.c_str());
        return nullptr;
    }
    Texture2D* texture = loadImage(folder + name->second.asString());
    if (!texture) return nullptr;
    return create(texture, intValue(map, "itemWidth"), intValue(map, "itemHeight"), intValue(map, "firstChar"));
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = loadImage(charMapFile);
    return texture ? create(texture, itemWidth, itemHeight, startCharMap) : nullptr;
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture) return nullptr;
    // Cell counts divide by the cell size.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("FontCharMap: cell size %d x %d is not positive", itemWidth, itemHeight);
        return nullptr;
    }
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (!atlas) return nullptr;

    const Size size = _texture->getContentSizeInPixels();
    const int itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    FontLetterDefinition letter;
    letter.textureID = 0;
    letter.validDefinition = true;
    letter.width = static_cast<float>(_itemWidth) / scale;
    letter.height = static_cast<float>(_itemHeight) / scale;
    letter.xAdvance = _itemWidth;

    // Codes are 16 bits: cells past 65536 of them would only overwrite.
    int charCode = _mapStartChar;
    long cells = 0;
    for (int row = 0; row < itemsPerColumn && cells < 65536; ++row) {
        for (int column = 0; column < itemsPerRow && cells < 65536; ++column, ++cells) {
            letter.U = static_cast<float>(_itemWidth * column) / scale;
            letter.V = static_cast<float>(_itemHeight * row) / scale;
            atlas->addLetterDefinition(static_cast<char16_t>(charCode + column), letter);
        }
        charCode += itemsPerRow;
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace ember
