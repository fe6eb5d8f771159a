/*
 * Keeps the glyph definitions and texture pages of one font and, for FreeType fonts, packs new
 * glyphs into pages row by row. Glyphs are drawn into one memory buffer that mirrors the page
 * being filled, and the changed rows are then uploaded to that page's texture. The pen position,
 * the height of the current row and the page index persist between calls, so later text continues
 * where earlier text stopped. A full page must be uploaded before the next is started, because the
 * buffer is reused.
 */
#include "ember/2d/text/TextSupport.h"
#include "ember/2d/text/FontAtlas.h"

#include <algorithm>
#include <cstring>

#include "ember/2d/text/Font.h"
#include "ember/2d/text/FontFreeType.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/Log.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

const char* const FontAtlas::EVENT_PURGE_TEXTURES = "__em_PURGE_FONTATLAS";
const char* const FontAtlas::EVENT_RESET_TEXTURES = "__em_RESET_FONTATLAS";

FontAtlas::FontAtlas(Font* font)
    : _font(font)
{
    _letterDefinitions.max_load_factor(1.0f);
    _atlasTextures.max_load_factor(1.0f);
    if (_font) _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(font);
    // Other fonts stop here, without a page or a buffer; their content comes in through addTexture
    // and addLetterDefinition.
    if (!_fontFreeType) return;

    _lineHeight = static_cast<float>(_fontFreeType->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    // Two extra pixels per box, one on each side of the glyph.
    _letterEdgeExtend = 2;
    // A distance map reaches 3 pixels beyond the glyph on every side.
    _letterPadding = _fontFreeType->isDistanceFieldEnabled() ? 6 : 0;
    setupPageSet();
}

FontAtlas::~FontAtlas()
{
    releaseTextures();
    if (_font) _font->release();
}

void FontAtlas::releaseTextures()
{
    for (auto& page : _atlasTextures) page.second->release();
    _atlasTextures.clear();
}

// Needs _lineHeight to hold the plain font height on entry, as an outline enlarges it in place:
// height 20 with outline 2 becomes 24. An outlined font also takes two bytes per pixel instead of
// one.
void FontAtlas::setupPageSet()
{
    _bytesPerPixel = 1;
    if (_fontFreeType && _fontFreeType->getOutlineSize() > 0.0f) {
        _lineHeight += 2.0f * _fontFreeType->getOutlineSize();
        _bytesPerPixel = 2;
    }
    _currentPageData.assign(static_cast<size_t>(kPageWidth) * kPageHeight * _bytesPerPixel, 0);

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return;
    initTextureWithZeros(texture);
    addTexture(texture, 0);
    // The page map holds its own reference from addTexture, so the one from construction is given
    // back.
    texture->release();
}

// Uploads whatever the page buffer holds, so callers clear it first. The pixel format has to agree
// with _bytesPerPixel, which also sized the buffer.
void FontAtlas::initTextureWithZeros(Texture2D* texture)
{
    const PixelFormat format = _bytesPerPixel == 2 ? PixelFormat::AI88 : PixelFormat::A8;
    texture->initWithData(_currentPageData.data(), static_cast<ssize_t>(_currentPageData.size()), format, kPageWidth,
                          kPageHeight, Size(kPageWidth, kPageHeight));
}

// Puts the pen back at the top left of page 0. Without a FreeType font the atlas stays empty
// afterwards, as there is nothing to render it again from.
void FontAtlas::reset()
{
    releaseTextures();
    _currLineHeight = 0;
    _currentPage = 0;
    _currentPageOrigX = 0.0f;
    _currentPageOrigY = 0.0f;
    _letterDefinitions.clear();
    if (_fontFreeType) {
        // The outline's growth of the line height is applied once per page set.
        _lineHeight = static_cast<float>(_fontFreeType->getFontMaxHeight());
        setupPageSet();
    }
}

// The atlas is already empty when listeners are told, so letters they prepare during the events go
// into the new page set. The purge event is sent before the reset event.
void FontAtlas::purgeTexturesAtlas()
{
    if (!_fontFreeType) return;
    reset();
    // Listeners may drop their references: stay alive until both are told.
    retain();
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (dispatcher) {
        dispatcher->dispatchCustomEvent(EVENT_PURGE_TEXTURES, this);
        dispatcher->dispatchCustomEvent(EVENT_RESET_TEXTURES, this);
    }
    release();
}

void FontAtlas::addLetterDefinition(char16_t letter, const FontLetterDefinition& definition)
{
    _letterDefinitions[letter] = definition;
}

// A known but invalid letter is still copied to the output although the result is false; only an
// unknown letter leaves it untouched.
bool FontAtlas::getLetterDefinitionForChar(char16_t letter, FontLetterDefinition& definition) const
{
    const auto found = _letterDefinitions.find(letter);
    if (found == _letterDefinitions.end()) return false;
    definition = found->second;
    return definition.validDefinition;
}

// The pointer stays good while further letters are added, since the map does not move its
// elements, but not after a reset.
const FontLetterDefinition* FontAtlas::findLetterDefinition(char16_t letter) const
{
    const auto found = _letterDefinitions.find(letter);
    return found == _letterDefinitions.end() ? nullptr : &found->second;
}

void FontAtlas::addTexture(Texture2D* texture, int pageIndex)
{
    if (!texture) return;
    // Retained before the old page is released, so putting the same texture into its own slot
    // again cannot destroy it.
    texture->retain();
    Texture2D*& slot = _atlasTextures[pageIndex];
    if (slot) slot->release();
    slot = texture;
}

Texture2D* FontAtlas::getTexture(int pageIndex) const
{
    const auto found = _atlasTextures.find(pageIndex);
    return found == _atlasTextures.end() ? nullptr : found->second;
}

void FontAtlas::scaleFontLetterDefinition(float scale)
{
    for (auto& entry : _letterDefinitions) {
        FontLetterDefinition& d = entry.second;
        d.width *= scale;
        d.height *= scale;
        d.offsetX *= scale;
        d.offsetY *= scale;
        // The advance is an integer and loses its fraction: 7 scaled by 1.5 becomes 10.
        d.xAdvance = static_cast<int>(static_cast<float>(d.xAdvance) * scale);
    }
}

// The flag is remembered because startNewPage applies it to pages made later.
void FontAtlas::setAntiAliasTexParameters()
{
    if (_antialiasEnabled) return;
    _antialiasEnabled = true;
    for (auto& page : _atlasTextures) page.second->setAntiAliasTexParameters();
}

void FontAtlas::setAliasTexParameters()
{
    if (!_antialiasEnabled) return;
    _antialiasEnabled = false;
    for (auto& page : _atlasTextures) page.second->setAliasTexParameters();
}

// --- rendering new glyphs -----------------------------------------------------------

std::unordered_map<char16_t, unsigned int> FontAtlas::findNewCharacters(const std::u16string& text)
{
    std::unordered_map<char16_t, unsigned int> codes;
    if (!_fontFreeType) return codes;
    const std::uint32_t encoding = _fontFreeType->getEncoding();
    for (char16_t letter : text) {
        // Letters with an invalid definition count as known too, and a letter repeated in the text
        // is listed once.
        if (_letterDefinitions.count(letter) || codes.count(letter)) continue;
        if (encoding == FontFreeType::ENCODING_UNICODE) codes.emplace(letter, letter);
        else if (encoding == FontFreeType::ENCODING_GB2312) codes.emplace(letter, _gb2312.code(letter));
        // Faces of other encodings get no codes: nothing is rendered.
    }
    return codes;
}

// Sends only a band of full-width rows. The range is clamped to the page, and an empty range
// uploads nothing.
void FontAtlas::uploadRows(int startRow, int rows)
{
    Texture2D* page = getTexture(_currentPage);
    if (!page) {
        log("FontAtlas: the page being filled has no texture");
        return;
    }
    startRow = std::clamp(startRow, 0, kPageHeight);
    rows = std::clamp(rows, 0, kPageHeight - startRow);
    if (rows == 0) return;
    const size_t rowBytes = static_cast<size_t>(kPageWidth) * _bytesPerPixel;
    page->updateWithData(_currentPageData.data() + rowBytes * startRow, 0, startRow, kPageWidth, rows);
}

// Clears the shared buffer, so the finished page must have been uploaded. The page index advances
// only once the new texture exists.
bool FontAtlas::startNewPage()
{
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return false;
    initTextureWithZeros(texture);
    if (_antialiasEnabled) texture->setAntiAliasTexParameters();
    else texture->setAliasTexParameters();
    ++_currentPage;
    addTexture(texture, _currentPage);
    texture->release();
    return true;
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16Text)
{
    if (!_fontFreeType) return false;
    const auto newCharacters = findNewCharacters(utf16Text);
    if (newCharacters.empty()) return false;

    const int halfPadding = _letterPadding / 2;
    const int halfExtend = _letterEdgeExtend / 2;
    const float scale = text::contentScaleFactor();
    // Total growth of a glyph box: 6 + 2 = 8 pixels with a distance field, otherwise 2. A
    // distance-field glyph 20 pixels wide gets a box of 28, and its offsets move back by 3 + 1 = 4
    // to make up for it.
    const int spacing = _letterPadding + _letterEdgeExtend;
    // Rows above the current one were uploaded by earlier calls, so the upload starts at this row.
    int startRow = static_cast<int>(_currentPageOrigY);

    FontFreeType::GlyphBitmap glyph;
    // The map's iteration order decides the packing, so glyphs do not sit on the page in text
    // order.
    for (const auto& [letter, code] : newCharacters) {
        FontLetterDefinition definition;
        const bool rendered = _fontFreeType->getGlyphBitmap(code, glyph) && glyph.width > 0 && glyph.height > 0;
        const int boxWidth = glyph.rectWidth + spacing;
        const int boxHeight = glyph.rectHeight + spacing;
        const bool fits = boxWidth <= kPageWidth && boxHeight <= kPageHeight;
        if (rendered && !fits)
            log("FontAtlas: glyph U+%04X is %d x %d pixels, larger than a %d x %d page; it is left out",
                static_cast<unsigned>(letter), boxWidth, boxHeight, kPageWidth, kPageHeight);
        if (rendered && fits) {
            definition.validDefinition = true;
            definition.width = static_cast<float>(boxWidth);
            definition.height = static_cast<float>(boxHeight);
            definition.offsetX = static_cast<float>(glyph.rectX - halfPadding - halfExtend);
            definition.offsetY = static_cast<float>(_fontAscender + glyph.rectY - halfPadding - halfExtend);

            // The box would cross the right edge, so a new row begins below the tallest box of
            // this one. With the pen at 490, a box of 28 would end at 518 and wraps.
            if (_currentPageOrigX + boxWidth > kPageWidth) {
                _currentPageOrigY += static_cast<float>(_currLineHeight);
                _currLineHeight = 0;
                _currentPageOrigX = 0.0f;
                // A glyph taller than the line height must fit too.
                const float rowHeight = std::max(_lineHeight + static_cast<float>(spacing), static_cast<float>(boxHeight));
                if (_currentPageOrigY + rowHeight >= kPageHeight) {
                    uploadRows(startRow, kPageHeight - startRow);
                    _currentPageOrigY = 0.0f;
                    if (!startNewPage()) return false;
                    startRow = 0;
                }
            }
            // Catches a tall glyph in the middle of a row, where the check above did not run: at
            // row 460 a box of 60 would end at 520.
            if (_currentPageOrigY + boxHeight > kPageHeight) {
                uploadRows(startRow, kPageHeight - startRow);
                _currentPageOrigX = 0.0f;
                _currentPageOrigY = 0.0f;
                _currLineHeight = 0;
                if (!startNewPage()) return false;
                startRow = 0;
            }
            _currLineHeight = std::max(_currLineHeight, glyph.height + spacing);
            // Drawing begins one pixel in from the box corner, which keeps a blank border inside
            // the box.
            _fontFreeType->renderCharAt(_currentPageData.data(), kPageWidth, kPageHeight,
                                        static_cast<int>(_currentPageOrigX) + halfExtend,
                                        static_cast<int>(_currentPageOrigY) + halfExtend, glyph);

            // Taken after any change of row or page, so position and page index belong together.
            // Position and box size are then divided by the content scale to become points, while
            // the offsets stay in pixels.
            definition.U = _currentPageOrigX;
            definition.V = _currentPageOrigY;
            definition.textureID = _currentPage;
            _currentPageOrigX += static_cast<float>(boxWidth + 1);
            definition.width /= scale;
            definition.height /= scale;
            definition.U /= scale;
            definition.V /= scale;
        } else {
            // A space advances without ink; a control character is invalid.
            definition.validDefinition = glyph.xAdvance != 0;
            definition.textureID = 0;
            _currentPageOrigX += 1.0f;
        }
        definition.xAdvance = glyph.xAdvance;
        // Stored even when invalid, so the same letter is not tried again on the next call.
        _letterDefinitions[letter] = definition;
    }

    if (getTexture(_currentPage)) {
        // Covers everything from the first touched row to the bottom of the current one. Starting
        // at row 40 and ending in a row at 62 that is 20 high, it sends 42 rows.
        uploadRows(startRow, static_cast<int>(_currentPageOrigY) - startRow + _currLineHeight);
    } else {
        log("Abnomal situation: _atlasTextures is empty!");
    }
    return true;
}

} // namespace ember
