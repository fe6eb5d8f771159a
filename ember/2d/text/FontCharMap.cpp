/*
 * Turns an image of equal cells into a font atlas with one character per cell. The ways to create
 * a font from a property list or an image path load the texture through the shared cache and end
 * in the overload that takes a texture, which checks the cell size before a font exists. The grid
 * is worked out later, in createFontAtlas: it passes the stored cell size and first code to
 * cellDefinitions and registers the result with the texture as page 0.
 */
#include "ember/2d/text/FontCharMap.h"

#include <algorithm>
#include <new>

#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/TextSupport.h"
#include "ember/base/Log.h"
#include "ember/base/Value.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

namespace {


// An absent key reads as 0, which describe refuses for a cell size but accepts for the first
// character.
int intValue(const ValueMap& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second.asInt();
}

} // namespace

bool FontCharMap::describe(const ValueMap& plist, Description& out)
{
    const auto name = plist.find("textureFilename");
    if (name == plist.end() || name->second.asString().empty()) {
        log("FontCharMap: the property list names no texture");
        return false;
    }
    out.textureFilename = name->second.asString();
    out.itemWidth = intValue(plist, "itemWidth");
    out.itemHeight = intValue(plist, "itemHeight");
    out.firstChar = intValue(plist, "firstChar");
    if (out.itemWidth <= 0 || out.itemHeight <= 0) {
        log("FontCharMap: cell size %d x %d is not positive", out.itemWidth, out.itemHeight);
        return false;
    }
    return true;
}

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
    // The texture name is relative to the folder of the list: fonts/digits.plist naming digits.png
    // loads fonts/digits.png.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? path + "/" : path.substr(0, slash + 1);
    Description description;
    if (!describe(FileUtils::getInstance()->getValueMapFromFile(path), description)) return nullptr;
    Texture2D* texture = text::loadCachedTexture(folder + description.textureFilename, "FontCharMap");
    if (!texture) return nullptr;
    return create(texture, description.itemWidth, description.itemHeight, description.firstChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = text::loadCachedTexture(charMapFile, "FontCharMap");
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

std::vector<std::pair<char16_t, FontLetterDefinition>>
FontCharMap::cellDefinitions(const Size& texturePixels, int itemWidth, int itemHeight, int startChar, float contentScale)
{
    std::vector<std::pair<char16_t, FontLetterDefinition>> cells;
    // The negated comparison refuses a NaN scale along with zero and negative ones.
    if (itemWidth <= 0 || itemHeight <= 0 || !(contentScale > 0.0f)) return cells;
    const float columns = texturePixels.width / static_cast<float>(itemWidth);
    const float rows = texturePixels.height / static_cast<float>(itemHeight);
    if (!(columns >= 1.0f) || !(rows >= 1.0f)) return cells;
    // Codes are 16 bits: cells past 65536 of them would only overwrite.
    constexpr long kMaxCells = 65536;
    // Capped before the cast, since converting a float beyond the range of long is undefined. The
    // cast drops partial cells: a 100-pixel row of 32-pixel cells has 3.125 columns and yields 3.
    const long itemsPerRow = static_cast<long>(std::min(columns, static_cast<float>(kMaxCells)));
    const long itemsPerColumn = static_cast<long>(std::min(rows, static_cast<float>(kMaxCells)));

    FontLetterDefinition letter;
    letter.textureID = 0;
    letter.validDefinition = true;
    letter.width = static_cast<float>(itemWidth) / contentScale;
    letter.height = static_cast<float>(itemHeight) / contentScale;
    letter.xAdvance = itemWidth;
    // Holds the code of the row's first cell. A 128 x 64 texture of 32 x 32 cells starting at 48
    // has 4 columns and 2 rows; at scale 2, row 1, column 2 gets code 48 + 4 + 2 = 54, U = 32 and
    // V = 16.
    long code = startChar;
    for (long row = 0; row < itemsPerColumn && static_cast<long>(cells.size()) < kMaxCells; ++row) {
        for (long column = 0; column < itemsPerRow && static_cast<long>(cells.size()) < kMaxCells; ++column) {
            letter.U = static_cast<float>(itemWidth) * static_cast<float>(column) / contentScale;
            letter.V = static_cast<float>(itemHeight) * static_cast<float>(row) / contentScale;
            // The mask makes the code after 65535 wrap round to 0.
            cells.emplace_back(static_cast<char16_t>(static_cast<unsigned long>(code + column) & 0xFFFF), letter);
        }
        code += itemsPerRow;
    }
    return cells;
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (!atlas) return nullptr;
    atlas->setLineHeight(static_cast<float>(_itemHeight));
    const float scale = text::contentScaleFactor();
    for (const auto& [code, letter] :
         cellDefinitions(_texture->getContentSizeInPixels(), _itemWidth, _itemHeight, _mapStartChar, scale))
        atlas->addLetterDefinition(code, letter);
    // The definitions carry textureID 0, so the texture has to go in as page 0.
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace ember
