// The glyphs of one font at one size and style: a letter definition per
// UTF-16 character and the texture pages they live on. FreeType fonts render
// glyphs on demand into 512 x 512 pages, starting a new page when one fills;
// bitmap fonts and character maps fill the atlas once from their own image.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ember/2d/text/GB2312Codes.h"
#include "ember/base/Ref.h"

namespace ember {

class Font;
class FontFreeType;
class Texture2D;

// One glyph. Page coordinates and box sizes are in points, offsets in pixels.
struct FontLetterDefinition
{
    float U = 0.0f;
    float V = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int textureID = 0;
    // Can be laid out: it has ink or an advance.
    bool validDefinition = false;
    int xAdvance = 0;
};

class FontAtlas : public Ref
{
public:
    static constexpr int kPageWidth = 512;
    static constexpr int kPageHeight = 512;
    // Labels listen for these; the user data is the atlas.
    static const char* const EVENT_PURGE_TEXTURES;
    static const char* const EVENT_RESET_TEXTURES;

    using LetterDefinitions = std::unordered_map<char16_t, FontLetterDefinition>;

    explicit FontAtlas(Font* font);
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    void addLetterDefinition(char16_t letter, const FontLetterDefinition& definition);
    // True when the letter is known and valid.
    bool getLetterDefinitionForChar(char16_t letter, FontLetterDefinition& definition) const;
    // The letter's definition whether valid or not; null when unknown.
    const FontLetterDefinition* findLetterDefinition(char16_t letter) const;
    const LetterDefinitions& getLetterDefinitions() const { return _letterDefinitions; }
    void setLetterDefinitions(const LetterDefinitions& definitions) { _letterDefinitions = definitions; }

    // Retains the texture; a page already there is replaced (and released).
    void addTexture(Texture2D* texture, int pageIndex);
    Texture2D* getTexture(int pageIndex) const;
    int getPageCount() const { return static_cast<int>(_atlasTextures.size()); }

    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float lineHeight) { _lineHeight = lineHeight; }
    Font* getFont() const { return _font; }

    // Renders the characters of the text not yet in the atlas (FreeType
    // fonts only). False when there was nothing to render.
    bool prepareLetterDefinitions(const std::u16string& utf16Text);
    // Scales box sizes, offsets and advances (page coordinates stay).
    void scaleFontLetterDefinition(float scale);

    // FreeType fonts: drops every glyph and page and tells the labels.
    void purgeTexturesAtlas();
    // Drops every glyph and page and starts again with one empty page.
    void reset();

    void setAntiAliasTexParameters();
    void setAliasTexParameters();

private:
    void initTextureWithZeros(Texture2D* texture);
    void setupPageSet();
    void releaseTextures();
    // Char code per new character, by the face's encoding.
    std::unordered_map<char16_t, unsigned int> findNewCharacters(const std::u16string& text);
    void uploadRows(int startRow, int rows);
    bool startNewPage();

    std::unordered_map<int, Texture2D*> _atlasTextures;
    LetterDefinitions _letterDefinitions;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    GB2312Codes _gb2312;
    int _currentPage = 0;
    std::vector<std::uint8_t> _currentPageData;
    int _bytesPerPixel = 1;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    int _letterPadding = 0;
    int _letterEdgeExtend = 2;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
};

} // namespace ember
