// The character-map kind: one image cut into a grid of equal cells, one
// character a cell in code order from a first character.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ember/2d/text/Font.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/base/Value.h"
#include "ember/math/Geometry.h"

namespace ember {

class Texture2D;

class FontCharMap : public Font
{
public:
    // What a character-map property list says.
    struct Description
    {
        std::string textureFilename;
        int itemWidth = 0;
        int itemHeight = 0;
        int firstChar = 0;
    };
    // False (with a log line) when the list names no texture or a cell
    // size is not positive.
    static bool describe(const ValueMap& plist, Description& out);
    // One definition per cell of a texture of `texturePixels`, in code order
    // from `startChar` (codes taken as 16 bits; at most 65536 cells).
    static std::vector<std::pair<char16_t, FontLetterDefinition>>
    cellDefinitions(const Size& texturePixels, int itemWidth, int itemHeight, int startChar, float contentScale);

    // Autoreleased; null (with a log line) when the image cannot be loaded
    // or a cell size is not positive.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    FontAtlas* createFontAtlas() override;
    // Character maps have no kerning.
    std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string&) const override { return {}; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture)
        , _mapStartChar(startCharMap)
        , _itemWidth(itemWidth)
        , _itemHeight(itemHeight)
    {
    }

    Texture2D* _texture; // held by the texture cache
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace ember
