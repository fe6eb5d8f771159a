// The bitmap-font kind: a parsed description and the offset of its glyphs
// on the page image, turned into an atlas whose one page is that image.
#pragma once

#include <string>

#include "ember/2d/text/Font.h"
#include "ember/math/Vec2.h"

namespace ember {

class BMFontConfiguration;

class FontFNT : public Font
{
public:
    // Autoreleased; null when the description or its page image cannot be
    // loaded.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Drops the shared descriptions (the director's reset).
    static void purgeCachedData();

    ~FontFNT() override;

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string& text) const override;

    int getOriginalFontSize() const;
    int getHorizontalKerningForChars(char16_t first, char16_t second) const;
    void setFontSize(float fontSize) { _fontSize = fontSize; }
    BMFontConfiguration* getConfiguration() const { return _configuration; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    BMFontConfiguration* _configuration = nullptr;
    Vec2 _imageOffset;
    float _fontSize = 0.0f;
};

} // namespace ember
