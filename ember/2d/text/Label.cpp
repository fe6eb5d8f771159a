/*
 * Shows text either from a font atlas, as quads in one sprite batch per atlas page, or, when no
 * atlas is held, as a single sprite made with a system font. Most setters just store a value and
 * set _contentDirty; updateContent does the work later, for instance when the size, the line count
 * or a letter is asked for. For atlas text it refreshes the UTF-16 text and kernings, then
 * layoutLetters wraps, aligns, shrinks and colours. Each atlas comes from FontAtlasCache with one
 * reference, which the label gives back when it changes font, resets or dies.
 */
#include "ember/2d/text/Label.h"

#include <cmath>
#include <new>

#include "ember/2d/DrawNode.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/text/TextSupport.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/FontAtlasCache.h"
#include "ember/2d/text/FontFNT.h"
#include "ember/2d/text/LabelLetter.h"
#include "ember/2d/Director.h"
#include "ember/base/EventCustom.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/StringUtils.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {

namespace {

// A font size nearer to zero than this counts as zero, which setBMFontFilePath takes as a request
// for the font's own size.
constexpr float kEpsilon = 1.1920929e-07f;



// Last step of the create functions. It takes over a freshly made label: a good one goes to the
// autorelease pool, a failed one is deleted, and a null from the nothrow allocation passes through
// as null.
template <typename T>
T* finish(T* label, bool ok)
{
    if (label && ok) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

} // namespace

// --- creation -------------------------------------------------------------------------

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // reset() gives every layout field its default, including LEFT and TOP alignment, so the
    // alignments asked for can only be stored after it.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher) return;
    // The callbacks capture a bare this, so both listeners have to be removed before the label is
    // gone; the destructor does that.
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::EVENT_PURGE_TEXTURES, [this](EventCustom* event) {
        onPurgeFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    // Held by the label too: the director's reset may drop every listener
    // before the label goes.
    _purgeTextureListener->retain();
    dispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
    _resetTextureListener = EventListenerCustom::create(FontAtlas::EVENT_RESET_TEXTURES, [this](EventCustom* event) {
        onResetFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    _resetTextureListener->retain();
    dispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
}

Label* Label::create()
{
    return finish(new (std::nothrow) Label(), true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    return finish(label, label && label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment));
}

// The file is checked before the atlas is requested. The line width is accepted because a new
// label has a width of 0; setMaxLineWidth ignores the call once setDimensions has given one.
Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    auto* label = new (std::nothrow) Label(hAlignment);
    const bool ok = label && FileUtils::getInstance()->isFileExist(config.fontFilePath) && label->setTTFConfig(config);
    if (ok) {
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
    }
    return finish(label, ok);
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    auto* label = new (std::nothrow) Label(hAlignment);
    const bool ok = label && label->setBMFontFilePath(bmfontPath, imageOffset);
    if (ok) {
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
    }
    return finish(label, ok);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new (std::nothrow) Label();
    return finish(label, label && label->setCharMapFile(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new (std::nothrow) Label();
    return finish(label, label && label->setCharMapTexture(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    auto* label = new (std::nothrow) Label();
    return finish(label, label && label->setCharMapPlist(plistFile));
}

// No step here can fail the label. A font name or size equal to the defaults from reset() makes
// its setter return early, which does no harm: the label is already of type STRING_TEXTURE and
// holds no atlas.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label) {
        label->setSystemFontName(font);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setString(text);
    }
    return finish(label, label != nullptr);
}

// The alignments are unnamed because the constructor has already stored them. Only a missing font
// file makes this return false.
bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment, TextVAlignment)
{
    if (!FileUtils::getInstance()->isFileExist(fontFilePath)) return false;
    TTFConfig config;
    config.fontFilePath = fontFilePath;
    config.fontSize = fontSize;
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    // An atlas that cannot be made leaves an empty label, not a failure.
    return true;
}

Label::~Label()
{
    _horizontalKernings.clear();
    // Letter sprites point at the texture atlases of the batches, so the children go first, then
    // the batches, and the font atlas reference last.
    if (_fontAtlas) {
        Node::removeAllChildrenWithCleanup(true);
        safeRelease(_reusedLetter);
        _batchNodes.clear();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    // Without this the dispatcher could call back into a destroyed label. The label's own
    // references are dropped afterwards, so the listeners are still alive while they are being
    // removed.
    if (_eventDispatcher) {
        if (_purgeTextureListener) _eventDispatcher->removeEventListener(_purgeTextureListener);
        if (_resetTextureListener) _eventDispatcher->removeEventListener(_resetTextureListener);
    }
    safeRelease(_purgeTextureListener);
    safeRelease(_resetTextureListener);
    safeRelease(_textSprite);
    safeRelease(_shadowNode);
    // A label that changed to a system font has given up its atlas but can still hold the reused
    // letter, so the branch above did not release it.
    safeRelease(_reusedLetter);
}

// Returns the label to its state after construction. It also runs when a font cannot be had, and
// then the text, dimensions, alignment and effects are lost along with the font, so a caller has
// to set them again.
void Label::reset()
{
    safeRelease(_textSprite);
    safeRelease(_shadowNode);
    Node::removeAllChildrenWithCleanup(true);
    // The underline node went with the children.
    _underlineNode = nullptr;
    // The letter sprites were children and are already removed, so the map of pointers to them
    // must be emptied as well. Batches go before the atlas whose textures they draw.
    safeRelease(_reusedLetter);
    _letters.clear();
    _batchNodes.clear();
    _lettersInfo.clear();
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf16Text.clear();
    _utf8Text.clear();

    _fontConfig = TTFConfig();
    _outlineSize = 0.0f;
    _bmFontPath.clear();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;

    _horizontalKernings.clear();
    _lineHeight = 0.0f;
    _lineSpacing = 0.0f;
    _additionalKerning = 0.0f;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.0f;
    _labelHeight = 0.0f;
    _lineBreakWithoutSpaces = false;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColorF = Color4F::BLACK;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);

    _shadowDirty = false;
    _shadowEnabled = false;
    _shadowBlurRadius = 0.0f;
    _uniformEffectColor = -1;
    _uniformEffectType = -1;
    _uniformTextColor = -1;
    _useDistanceField = false;
    _useA8Shader = false;
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _isOpacityModifyRGB = false;
    _culling = {};
    _enableWrap = true;
    // Negative means that no bitmap font size is set. It must not be 0, because
    // updateLetterSpriteScale would then scale the letters of a TrueType label to nothing.
    _bmFontSize = -1.0f;
    _bmfontScale = 1.0f;
    _overflow = Overflow::NONE;
    _originalFontSize = 0.0f;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    setRotationSkewX(0.0f);
}

// --- fonts -----------------------------------------------------------------------------

bool Label::setTTFConfig(const TTFConfig& config)
{
    _originalFontSize = config.fontSize;
    return applyTTFConfig(config);
}

// Shared by setTTFConfig and the code that changes the size of the current font. If the atlas
// cannot be made the whole label is reset, not just its font.
bool Label::applyTTFConfig(const TTFConfig& config)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (!atlas) {
        reset();
        return false;
    }
    // Set before setFontAtlas, which picks the shader itself for other label types. For TTF that
    // waits until the outline below has settled the effect.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    // An outline takes precedence over a distance field: with both requested, the stored config
    // and the shader flags drop the distance field.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    // These flags only turn styles on. A false flag leaves a style from an earlier config as it
    // is.
    if (config.italics) enableItalics();
    if (config.bold) enableBold();
    if (config.underline) enableUnderline();
    if (config.strikethrough) enableStrikethrough();
    return true;
}

// A size of about zero selects the size stored in the font, divided by the content scale factor:
// 32 at a factor of 2 becomes 16. A positive size is used as given, and a negative one leaves
// _bmFontSize unchanged.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    if (std::fabs(fontSize) < kEpsilon) {
        if (auto* font = dynamic_cast<FontFNT*>(atlas->getFont()))
            _bmFontSize = static_cast<float>(font->getOriginalFontSize()) / text::contentScaleFactor();
    }
    if (fontSize > 0.0f) _bmFontSize = fontSize;
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas);
    return true;
}

// Common end of the three character map setters. A null atlas resets the label.
bool Label::useCharMapAtlas(FontAtlas* atlas)
{
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMapFile(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMapPlist(const std::string& plistFile)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile));
}

// Takes over the reference that came with the atlas from the cache. Callers set _currentLabelType
// first, because the shader is chosen at the end for types other than TTF.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    // Cancels a system font change that has not been carried out yet. It stands before the early
    // return because updateContent would otherwise release the very atlas that was just chosen
    // again.
    if (atlas) _systemFontDirty = false;
    if (atlas == _fontAtlas) {
        // The cache handed out one more reference for an atlas we hold.
        if (atlas) FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    // The batches draw pages of the old atlas. Emptying the list makes layoutLetters build new
    // ones from page 0.
    if (_fontAtlas) {
        _batchNodes.clear();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    }
    _fontAtlas = atlas;
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        }
    }
    if (_fontAtlas) {
        // The atlas's line height replaces a value set earlier through setLineHeight.
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// Only marks the change. The old atlas stays until updateContent sees _systemFontDirty, and until
// then getLetter returns null.
void Label::setSystemFontName(const std::string& systemFont)
{
    if (systemFont == _systemFont) return;
    _systemFont = systemFont;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (_systemFontSize == fontSize) return;
    _systemFontSize = fontSize;
    _originalFontSize = fontSize;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    _systemFont = textDefinition._fontName;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = textDefinition._alignment;
    _vAlignment = textDefinition._vertAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color3B& fill = textDefinition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition._fontAlpha));
    const FontStroke& stroke = textDefinition._stroke;
    // The stroke size loses its fraction, so 2.7 gives an outline of 2.
    if (stroke._strokeEnabled && stroke._strokeSize > 0.0f)
        enableOutline(Color4B(stroke._strokeColor.r, stroke._strokeColor.g, stroke._strokeColor.b, stroke._strokeAlpha),
                      static_cast<int>(stroke._strokeSize));
    const FontShadow& shadow = textDefinition._shadow;
    // The shadow is black, with the opacity turned into an alpha: 0.5 gives 127.5, cut to 127.
    if (shadow._shadowEnabled)
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(255 * shadow._shadowOpacity)), shadow._shadowOffset,
                     static_cast<int>(shadow._shadowBlur));
}

// The size the text is drawn at now, which after shrinking is below _originalFontSize. A character
// map has no font size, so its scaled line height stands in.
float Label::getRenderingFontSize() const
{
    switch (_currentLabelType) {
    case LabelType::TTF: return _fontConfig.fontSize;
    case LabelType::STRING_TEXTURE: return _systemFontSize;
    case LabelType::BMFONT: return _bmFontSize;
    case LabelType::CHARMAP: return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
    }
    return 0.0f;
}

// Changes the size and lays the text out again at once, unlike restoreFontSize, which leaves the
// layout to a later update. Character maps cannot change size.
void Label::scaleFontSize(float fontSize)
{
    switch (_currentLabelType) {
    case LabelType::TTF: {
        // Goes through applyTTFConfig and not setTTFConfig, so that _originalFontSize keeps the
        // size the user asked for.
        TTFConfig config = _fontConfig;
        config.fontSize = fontSize;
        applyTTFConfig(config);
        break;
    }
    case LabelType::BMFONT: {
        // Zero would select the font's own size in setBMFontFilePath, the opposite of tiny text,
        // so 0.1 is passed instead.
        if (std::fabs(fontSize) < kEpsilon) {
            setBMFontFilePath(_bmFontPath, Vec2::ZERO, 0.1f);
            _contentDirty = true;
            return;
        }
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        // The new size may well use the atlas already held, and setFontAtlas then returns before
        // it marks the content dirty, so it is marked here.
        _contentDirty = true;
        break;
    }
    case LabelType::STRING_TEXTURE: setSystemFontSize(fontSize); break;
    case LabelType::CHARMAP: return;
    }
    updateContent();
}

void Label::restoreFontSize()
{
    switch (_currentLabelType) {
    case LabelType::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = _originalFontSize;
        applyTTFConfig(config);
        break;
    }
    case LabelType::BMFONT:
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, _originalFontSize);
        _contentDirty = true;
        break;
    case LabelType::STRING_TEXTURE: setSystemFontSize(_originalFontSize); break;
    case LabelType::CHARMAP: break;
    }
}

// Undoes an earlier shrink, but only if at least one whole unit was lost: from 18 back to 24,
// while 23.5 stays as it is.
void Label::rescaleWithOriginalFontSize()
{
    if (_originalFontSize - getRenderingFontSize() >= 1.0f) scaleFontSize(_originalFontSize);
}

// --- text and layout parameters -----------------------------------------------------

void Label::setString(const std::string& text)
{
    if (text == _utf8Text) return;
    _utf8Text = text;
    _contentDirty = true;
    std::u16string utf16;
    // Invalid UTF-8 keeps the previous UTF-16 text.
    if (StringUtils::UTF8ToUTF16(_utf8Text, utf16)) _utf16Text = std::move(utf16);
}

// Counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts as 2.
int Label::getStringLength()
{
    _lengthOfString = static_cast<int>(_utf16Text.size());
    return _lengthOfString;
}

// The line count comes from the layout, so pending changes are laid out first.
int Label::getStringNumLines()
{
    if (_contentDirty) updateContent();
    return _numberOfLines;
}

// The width also becomes the maximum line width. With RESIZE_HEIGHT the height is forced to 0
// before the comparison, so a call that differs only in height changes nothing.
void Label::setDimensions(float width, float height)
{
    if (_overflow == Overflow::RESIZE_HEIGHT) height = 0.0f;
    if (width == _labelWidth && height == _labelHeight) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    _maxLineWidth = width;
    _contentDirty = true;
    // Goes back to the full size so that shrinking starts afresh; otherwise text shrunk for a
    // small box would stay small in a larger one.
    if (_overflow == Overflow::SHRINK && _originalFontSize > 0.0f) restoreFontSize();
}

// Ignored while the label has a width of its own: after setDimensions(200, 0) a value of 150 has
// no effect and lines still wrap at 200.
void Label::setMaxLineWidth(float maxLineWidth)
{
    if (_labelWidth == 0.0f && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setLineHeight(float height)
{
    if (_lineHeight == height) return;
    _lineHeight = height;
    _contentDirty = true;
}

float Label::getLineHeight() const
{
    return _textSprite ? 0.0f : _lineHeight;
}

void Label::setAdditionalKerning(float space)
{
    // System font text is one sprite, with no separate letters to move apart.
    if (_currentLabelType == LabelType::STRING_TEXTURE || _additionalKerning == space) return;
    _additionalKerning = space;
    _contentDirty = true;
}

void Label::setOverflow(Overflow overflow)
{
    if (_overflow == overflow) return;
    // Shrinking works by changing the font size, which scaleFontSize does not do for a character
    // map.
    if (_currentLabelType == LabelType::CHARMAP && overflow == Overflow::SHRINK) return;
    // Wrapping must be turned on before _overflow is stored, because enableWrap ignores calls once
    // the mode is RESIZE_HEIGHT.
    if (overflow == Overflow::RESIZE_HEIGHT) {
        setDimensions(_labelDimensions.width, 0.0f);
        enableWrap(true);
    }
    _overflow = overflow;
    rescaleWithOriginalFontSize();
    _contentDirty = true;
}

void Label::enableWrap(bool enable)
{
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT) return;
    _enableWrap = enable;
    rescaleWithOriginalFontSize();
    _contentDirty = true;
}

void Label::setTextColor(const Color4B& color)
{
    // System font text has to be made anew for another colour; for atlas text storing the colour
    // is enough here.
    if (_currentLabelType == LabelType::STRING_TEXTURE && !(_textColor == color)) _contentDirty = true;
    _textColor = color;
    _textColorF = text::toColor4F(color);
}

// --- the update cycle ----------------------------------------------------------------

void Label::updateContent()
{
    if (_systemFontDirty) {
        if (_fontAtlas) {
            _batchNodes.clear();
            FontAtlasCache::releaseFontAtlas(_fontAtlas);
            _fontAtlas = nullptr;
        }
        _systemFontDirty = false;
    }
    safeRelease(_textSprite);
    safeRelease(_shadowNode);

    bool finished = true;
    if (!_fontAtlas) {
        const FontDefinition definition = buildFontDefinition();
        createSpriteForSystemFont(definition);
        if (_shadowEnabled) createShadowSpriteForSystemFont(definition);
    } else {
        // Kernings belong to one exact text, so they are fetched after the UTF-16 text is
        // refreshed and before the layout runs.
        std::u16string utf16;
        if (StringUtils::UTF8ToUTF16(_utf8Text, utf16)) _utf16Text = std::move(utf16);
        _horizontalKernings.clear();
        if (_fontAtlas->getFont()) _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(_utf16Text);
        finished = layoutLetters();
    }
    updateUnderlineLines();
    // An unfinished layout leaves the flag set, so the next request lays the text out again.
    if (finished) _contentDirty = false;
}

// Lays out atlas text. Returns false when the horizontal fit made the font shrink and another pass
// is needed, true when there is nothing more to do.
bool Label::layoutLetters()
{
    if (!_fontAtlas || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }
    // Preparing the letters may add pages to the atlas, so the page count is read afterwards. The
    // loop keeps existing batches and makes them just for new pages: with 1 batch and 3 pages it
    // starts at page 1.
    _fontAtlas->prepareLetterDefinitions(_utf16Text);

    const int pages = _fontAtlas->getPageCount();
    for (int page = static_cast<int>(_batchNodes.size()); page < pages; ++page) {
        Texture2D* texture = _fontAtlas->getTexture(page);
        if (!texture) break;
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, SpriteBatchNode::DEFAULT_CAPACITY);
        if (!batch) continue;
        // Opacity handling and blending follow the page's texture, so premultiplied pages get
        // premultiplied colours in updateColor.
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batch);
    }
    if (_batchNodes.empty()) return true;
    // With a single page every quad lands in this batch, so room for the whole text is reserved
    // once. With several pages the share of each is not known here.
    if (_batchNodes.size() == 1) _batchNodes.at(0)->reserveCapacity(static_cast<ssize_t>(_utf16Text.size()));
    if (_reusedLetter) _reusedLetter->setBatchNode(_batchNodes.at(0));

    _lengthOfString = 0;
    _textDesiredHeight = 0.0f;
    _linesWidth.clear();
    wrapTextForLayout();
    computeAlignmentOffset();

    // Height is dealt with before the quads are built; width is checked by updateQuads below.
    if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0.0f && isVerticalClamp())
        shrinkToFit(&Label::isVerticalClamp);

    if (!updateQuads()) {
        if (shrinkToFit(&Label::isHorizontalClamp)) return false;
        // No smaller font can be made: what still sticks out is hidden, and
        // the layout is done. Asking again at every visit would leave every
        // letter after the first that sticks out undrawn and the colour
        // never applied.
        updateQuads(false);
    }
    // Both steps work from the finished quads: letter sprites take over their atlas indices, and
    // updateColor writes a colour into each quad.
    updateLetterSprites();
    updateColor();
    return true;
}

// Bitmap fonts with a size are drawn scaled. Otherwise the scale is 1, unless _bmFontSize is
// practically zero, which hides the letter; the default of -1 therefore gives 1.
void Label::updateLetterSpriteScale(Sprite* sprite) const
{
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0.0f) sprite->setScale(_bmfontScale);
    else sprite->setScale(std::fabs(_bmFontSize) < kEpsilon ? 0.0f : 1.0f);
}

// The stored position is the glyph's left and top edge, while the sprite is placed by its centre.
// With x 10, width 20 and line offset 5 the centre is at 25; with y 100, height 30 and letter
// offset 4 it is at 89. A line index outside the offsets counts as offset 0.
void Label::placeLetterSprite(Sprite* sprite, const LetterInfo& info, const FontLetterDefinition& definition)
{
    const float lineOffsetX
        = info.lineIndex >= 0 && static_cast<size_t>(info.lineIndex) < _linesOffsetX.size() ? _linesOffsetX[info.lineIndex] : 0.0f;
    sprite->setPosition(Vec2(info.positionX + definition.width / 2.0f + lineOffsetX,
                             info.positionY - definition.height / 2.0f + _letterOffsetY));
    updateLetterSpriteScale(sprite);
}

// Brings the sprites handed out by getLetter in line with a new layout. Sprites whose index lies
// past the end of the text are removed, the others get the glyph now at their index.
void Label::updateLetterSprites()
{
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* sprite = it->second;
        if (index >= _lengthOfString || static_cast<size_t>(index) >= _lettersInfo.size()) {
            // Node's version is called on purpose: Label::removeChild would erase the map entry
            // itself and leave the iterator invalid.
            Node::removeChild(sprite, true);
            it = _letters.erase(it);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
        const FontLetterDefinition* definition = _fontAtlas->findLetterDefinition(info.utf16Char);
        if (definition && definition->textureID >= 0 && static_cast<size_t>(definition->textureID) < _batchNodes.size()) {
            SpriteBatchNode* batch = _batchNodes.at(static_cast<size_t>(definition->textureID));
            sprite->setTextureAtlas(batch->getTextureAtlas());
            sprite->setTexture(_fontAtlas->getTexture(definition->textureID));
            // A glyph without area has nothing to draw, so its sprite is detached from the texture
            // atlas and gets no rectangle or quad index.
            if (definition->width <= 0.0f || definition->height <= 0.0f) {
                sprite->setTextureAtlas(nullptr);
            } else {
                sprite->setTextureRect(Rect(definition->U, definition->V, definition->width, definition->height), false,
                                       Size(definition->width, definition->height));
                sprite->setTextureAtlas(batch->getTextureAtlas());
                sprite->setAtlasIndex(info.atlasIndex);
            }
            placeLetterSprite(sprite, info, *definition);
        }
        ++it;
    }
}

// Letters get a sprite of their own only when asked for, and the same sprite is returned next
// time. Returns null for system font text, an index out of range, an invalid letter or a glyph
// that has no page.
Sprite* Label::getLetter(int index)
{
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
    if (_contentDirty) updateContent();
    if (_textSprite || !_fontAtlas || index < 0 || index >= _lengthOfString ||
        static_cast<size_t>(index) >= _lettersInfo.size())
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
    if (!info.valid) return nullptr;
    const auto found = _letters.find(index);
    if (found != _letters.end() && found->second) return found->second;

    const FontLetterDefinition* definition = _fontAtlas->findLetterDefinition(info.utf16Char);
    if (!definition || definition->textureID < 0 || static_cast<size_t>(definition->textureID) >= _batchNodes.size())
        return nullptr;
    LabelLetter* letter = nullptr;
    if (definition->width <= 0.0f || definition->height <= 0.0f) {
        letter = LabelLetter::create();
    } else {
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(definition->textureID),
                                                Rect(definition->U, definition->V, definition->width, definition->height));
        if (letter) {
            letter->setTextureAtlas(_batchNodes.at(static_cast<size_t>(definition->textureID))->getTextureAtlas());
            // The sprite shares the letter's quad in the batch instead of adding another, so the
            // index must be that of the current layout.
            letter->setAtlasIndex(info.atlasIndex);
        }
    }
    if (!letter) return nullptr;
    placeLetterSprite(letter, info, *definition);
    letter->setOpacity(_realOpacity);
    addChild(letter);
    // The map holds a plain pointer and the child list keeps the sprite alive, so removing a child
    // has to clear its entry too.
    _letters[index] = letter;
    return letter;
}

// --- colour, opacity and the other overrides -------------------------------------------

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) _textSprite->updateDisplayedColor(_displayedColor);
    if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
    // The underline is not recoloured here; the dirty flag makes updateContent run
    // updateUnderlineLines again.
    if (_underlineNode) _contentDirty = true;
    for (auto& entry : _letters) entry.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& entry : _letters) entry.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = isOpacityModifyRGB;
    updateColor();
}

// Writes one colour to the four corners of every quad. With premultiplied textures the channels
// are scaled by the opacity first: 200 at opacity 128 becomes 100. The alpha stays unscaled.
void Label::updateColor()
{
    if (_batchNodes.empty()) return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
    }
}

// Reading the size can run a whole layout, which is why const is cast away: the stored size is out
// of date while a change is pending.
const Size& Label::getContentSize() const
{
    if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const
{
    const Size& size = getContentSize();
    return RectApplyAffineTransform(Rect(0.0f, 0.0f, size.width, size.height), getNodeToParentAffineTransform());
}

// The text sprite and shadow are held by the label's own references and released by hand, not
// removed with the children, so node settings like this one are passed on to them explicitly.
void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) _textSprite->setGlobalZOrder(globalZOrder);
    if (_shadowNode) _shadowNode->setGlobalZOrder(globalZOrder);
}

void Label::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite) _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode) _shadowNode->setCameraMask(mask, applyChildren);
}

// Atlas text only gets the value and the dirty flag here, while system font sprites are changed at
// once.
void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
    _underlineNode = nullptr;
}

// The label's own pointers to the child are forgotten before the base class removes it, since that
// may destroy the child.
void Label::removeChild(Node* child, bool cleanup)
{
    if (child == _underlineNode) _underlineNode = nullptr;
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

std::string Label::getDescription() const
{
    return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

// --- font atlas events ------------------------------------------------------------

void Label::onPurgeFontAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas) return;
    for (auto& entry : _letters) entry.second->setTexture(nullptr);
    _batchNodes.clear();
    // The reference is kept until the reset event: the pointer never
    // outlives the atlas.
}

void Label::onResetFontAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas) return;
    // The member is cleared so that setFontAtlas neither releases the purged atlas nor takes an
    // identical pointer for no change, which would skip marking the content dirty. The old
    // reference is given back once the new atlas is held.
    FontAtlas* purged = _fontAtlas;
    _fontAtlas = nullptr;
    _batchNodes.clear();
    setTTFConfig(_fontConfig);
    FontAtlasCache::releaseFontAtlas(purged);
    // The indices are copied first because getLetter can run a layout, which may erase entries
    // from _letters. If the font could not be made again, reset() has emptied the map and nothing
    // is left to do.
    std::vector<int> indices;
    for (auto& entry : _letters) indices.push_back(entry.first);
    for (int index : indices) getLetter(index);
}

} // namespace ember
