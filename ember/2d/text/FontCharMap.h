// The character-map kind: one image cut into a grid of equal cells, one
// character a cell in code order from a first character.
#pragma once

#include <string>

#include "ember/2d/text/Font.h"

namespace ember {

class Texture2D;

class FontCharMap : public Font
{
public:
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
