// The three font kinds (FreeType, bitmap font, character map) behind one
// face: each turns itself into a font atlas and answers kerning.
#pragma once

#include <string>
#include <vector>

#include "ember/base/Ref.h"

namespace ember {

class FontAtlas;

class Font : public Ref
{
public:
    // The atlas of this font (made on the first call), or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // One entry per UTF-16 unit: entry c is the kerning between units c - 1
    // and c, in pixels (entry 0 is 0). Empty when the font has no kerning.
    virtual std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string& text) const = 0;
    virtual int getFontMaxHeight() const { return 0; }
};

} // namespace ember
