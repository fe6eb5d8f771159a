/*
 * Builds a font atlas from a parsed bitmap-font description whose glyphs already lie on one page
 * image. create gets the description from the loader and checks that the page loads; the font then
 * retains the description for its own lifetime, so kerning lookups and createFontAtlas can still
 * read it after purgeCachedData. A changed font size affects the line height alone, while glyph
 * boxes are converted by the content scale.
 */
#include "ember/2d/text/TextSupport.h"
#include "ember/2d/text/FontFNT.h"

#include <cmath>
#include <new>

#include "ember/2d/text/BMFontConfiguration.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/base/Log.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

namespace {

constexpr float kEpsilon = 1.1920929e-07f;



} // namespace

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = FNTConfigLoadFile(fntFilePath);
    if (!configuration) return nullptr;
    // Loading the page here makes a missing image fail at creation. The texture is not kept;
    // createFontAtlas asks for it again by name.
    if (!text::loadCachedTexture(configuration->atlasName, "FontFNT")) return nullptr;
    auto* font = new (std::nothrow) FontFNT(configuration, imageOffset);
    if (!font) return nullptr;
    font->setFontSize(static_cast<float>(configuration->fontSize));
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData()
{
    FNTConfigRemoveCache();
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration)
    , _imageOffset(imageOffset / text::contentScaleFactor())
{
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

int FontFNT::getOriginalFontSize() const
{
    return _configuration->fontSize;
}

int FontFNT::getHorizontalKerningForChars(char16_t first, char16_t second) const
{
    const auto found = _configuration->kerningDictionary.find(BMFontConfiguration::kerningKey(first, second));
    return found == _configuration->kerningDictionary.end() ? 0 : found->second;
}

std::vector<int> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text) const
{
    std::vector<int> kernings;
    if (text.empty()) return kernings;
    kernings.assign(text.size(), 0);
    // Entry c is the adjustment between characters c - 1 and c, so entry 0 stays 0.
    for (size_t c = 1; c < text.size(); ++c) kernings[c] = getHorizontalKerningForChars(text[c - 1], text[c]);
    return kernings;
}

FontAtlas* FontFNT::createFontAtlas()
{
    if (_configuration->fontDefDictionary.empty() || _configuration->characterSet.empty() ||
        _configuration->commonHeight == 0)
        return nullptr;

    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (!atlas) return nullptr;
    const float configurationSize = static_cast<float>(_configuration->fontSize);
    // With a described size of 24, a font size of 36 gives 1.5, and a common height of 30 becomes
    // 45. A described size of 0 cannot be divided by, so the factor is then 1.
    const float factor
        = std::fabs(_fontSize - configurationSize) < kEpsilon || configurationSize == 0.0f ? 1.0f : _fontSize / configurationSize;
    atlas->setLineHeight(static_cast<float>(_configuration->commonHeight) * factor);

    const float scale = text::contentScaleFactor();
    for (const auto& [id, def] : _configuration->fontDefDictionary) {
        // The cast to 16 bits would wrap a larger id onto another character: 65601 would become
        // 65, the letter A.
        if (id > 65535) continue;
        FontLetterDefinition letter;
        letter.U = def.rect.origin.x / scale + _imageOffset.x;
        letter.V = def.rect.origin.y / scale + _imageOffset.y;
        letter.width = def.rect.size.width / scale;
        letter.height = def.rect.size.height / scale;
        letter.offsetX = def.xOffset;
        letter.offsetY = def.yOffset;
        letter.textureID = 0;
        letter.validDefinition = true;
        letter.xAdvance = def.xAdvance;
        atlas->addLetterDefinition(static_cast<char16_t>(id), letter);
    }

    Texture2D* page = text::loadCachedTexture(_configuration->atlasName, "FontFNT");
    if (!page) {
        // The new atlas has not been handed to a caller yet, so this path has to give it up
        // itself.
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(page, 0);
    return atlas;
}

} // namespace ember
