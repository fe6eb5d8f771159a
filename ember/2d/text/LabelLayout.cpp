// Label text layout: line breaking by words (a CJK character, Hangul
// syllables included, is a word of its own) or by characters, line widths
// and content size, alignment offsets, the vertical clip band, quads with
// horizontal and vertical clamping, and the shrinking of the font until the
// text fits.
#include <algorithm>
#include <cmath>

#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/text/TextSupport.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/FontFNT.h"
#include "ember/2d/text/Label.h"
#include "ember/base/StringUtils.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {

namespace {

bool isSpace(char16_t c)
{
    return StringUtils::isUnicodeSpace(c);
}

} // namespace

// Turns the requested bitmap font size into a factor for the atlas metrics: size 24 at content
// scale 2 with a description made at 32 gives 24 * 2 / 32 = 1.5. Other label types keep 1.
void Label::updateBMFontScale()
{
    _bmfontScale = 1.0f;
    if (_currentLabelType != LabelType::BMFONT || !_fontAtlas) return;
    auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
    // A description without a size scales nothing.
    if (font && font->getOriginalFontSize() != 0)
        _bmfontScale = _bmFontSize * text::contentScaleFactor() / static_cast<float>(font->getOriginalFontSize());
}

// Keeps a slot for a character that is not drawn, such as a line break, so that letter indices
// match string indices. With valid false, isHorizontalClamp and updateQuads skip the slot and
// never read its stale position.
void Label::recordPlaceholder(int letterIndex, char16_t utf16Char)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.utf16Char = utf16Char;
    info.valid = false;
}

void Label::recordLetter(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.lineIndex = lineIndex;
    info.utf16Char = utf16Char;
    const FontLetterDefinition* definition = _fontAtlas->findLetterDefinition(utf16Char);
    info.valid = definition && definition->validDefinition;
    info.positionX = point.x;
    info.positionY = point.y;
    info.atlasIndex = -1;
}

// Fits the tokenLength parameter of wrapText. The result is at least 1, which keeps wrapText
// moving forward. A word ends before a space, line break, CJK character or character without a
// definition: "ab cd" from 0 gives 2.
int Label::wordLength(const std::u16string& text, int startIndex, int textLength) const
{
    const char16_t first = text[static_cast<size_t>(startIndex)];
    if (StringUtils::isCJKUnicode(first) || first == u'\n' || isSpace(first)) return 1;

    const float scale = text::contentScaleFactor();
    int length = 1;
    int x = 0;
    for (int index = startIndex + 1; index < textLength; ++index) {
        const char16_t c = text[static_cast<size_t>(index)];
        FontLetterDefinition definition;
        if (!_fontAtlas->getLetterDefinitionForChar(c, definition)) break;
        if (_maxLineWidth > 0.0f && !isSpace(c)) {
            const float right = (static_cast<float>(x) + definition.offsetX * _bmfontScale) / scale +
                                definition.width * _bmfontScale;
            // Cut the word before the letter that crosses the width (a word
            // keeps at least one letter).
            if (right > _maxLineWidth && length >= 2) return length - 1;
        }
        if (c == u'\n' || isSpace(c) || StringUtils::isCJKUnicode(c)) break;
        x = static_cast<int>(static_cast<float>(x) + static_cast<float>(definition.xAdvance) * _bmfontScale +
                             _additionalKerning);
        ++length;
    }
    return length;
}

// Places tokens one after another. The pen (nextTokenX, nextTokenY) runs in pixels, with y going
// down from 0, while recorded positions and line widths are divided by the content scale.
// _linesWidth is only appended to, so it must be empty on entry. Empty text still yields one line
// of width 0.
bool Label::wrapText(TokenLength tokenLength)
{
    const int textLength = getStringLength();
    const float scale = text::contentScaleFactor();
    const float lineSpacingInPixels = _lineSpacing * scale;
    updateBMFontScale();

    int index = 0;
    int lineIndex = 0;
    float nextTokenX = 0.0f;
    float nextTokenY = 0.0f;
    float longestLine = 0.0f;
    float letterRight = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    // Cleared by '\b' for one letter, which then gets no wrap check, kerning or advance, so the
    // letter after it starts at the same pen position.
    bool nextChangeSize = true;
    const float lineAdvance = _lineHeight * _bmfontScale + lineSpacingInPixels;
    FontLetterDefinition definition;

    while (index < textLength) {
        const char16_t character = _utf16Text[static_cast<size_t>(index)];
        if (character == u'\n') {
            _linesWidth.push_back(letterRight);
            letterRight = 0.0f;
            ++lineIndex;
            nextTokenX = 0.0f;
            nextTokenY -= lineAdvance;
            recordPlaceholder(index, character);
            ++index;
            continue;
        }

        const int tokenLen = (this->*tokenLength)(_utf16Text, index, textLength);
        // The token's extents and pen stay in local copies until the whole token is placed. If it
        // has to move down a line they are dropped, and the finished line keeps its own width.
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        float tokenRight = letterRight;
        float nextLetterX = nextTokenX;
        bool newLine = false;
        for (int tmp = 0; tmp < tokenLen; ++tmp) {
            const int letterIndex = index + tmp;
            const char16_t c = _utf16Text[static_cast<size_t>(letterIndex)];
            if (c == u'\b') {
                recordPlaceholder(letterIndex, c);
                nextChangeSize = false;
                continue;
            }
            if (c == u'\r' || !_fontAtlas->getLetterDefinitionForChar(c, definition)) {
                recordPlaceholder(letterIndex, c);
                continue;
            }

            const float letterX = (nextLetterX + definition.offsetX * _bmfontScale) / scale;
            // With a limit of 100, a letter at 95 with width 8 reaches 103 and sends its whole
            // token down. The first token of a line (nextTokenX of 0) stays even when too wide, or
            // it would move down forever. Spaces may hang over the limit.
            if (_enableWrap && _maxLineWidth > 0.0f && nextTokenX > 0.0f &&
                letterX + definition.width * _bmfontScale > _maxLineWidth && !isSpace(c) && nextChangeSize) {
                _linesWidth.push_back(letterRight);
                letterRight = 0.0f;
                ++lineIndex;
                nextTokenX = 0.0f;
                nextTokenY -= lineAdvance;
                newLine = true;
                break;
            }
            const float letterY = (nextTokenY - definition.offsetY * _bmfontScale) / scale;
            recordLetter(Vec2(letterX, letterY), c, letterIndex, lineIndex);

            if (nextChangeSize) {
                float advance = 0.0f;
                // The advance of a letter takes the kerning entry of the letter after it, so the
                // last letter has none to add.
                if (!_horizontalKernings.empty() && letterIndex < textLength - 1 &&
                    static_cast<size_t>(letterIndex + 1) < _horizontalKernings.size())
                    advance = static_cast<float>(_horizontalKernings[static_cast<size_t>(letterIndex + 1)]);
                advance += static_cast<float>(definition.xAdvance) * _bmfontScale + _additionalKerning;
                nextLetterX += advance;
                tokenRight = nextLetterX / scale;
            }
            nextChangeSize = true;
            tokenHighestY = std::max(tokenHighestY, letterY);
            tokenLowestY = std::min(tokenLowestY, letterY - definition.height * _bmfontScale);
        }
        // index has not moved, so the same token is laid out again on the new line and overwrites
        // the letters already recorded for it.
        if (newLine) continue;

        nextTokenX = nextLetterX;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += tokenLen;
    }

    _linesWidth.push_back(letterRight);
    _numberOfLines = lineIndex + 1;
    // Spacing lies only between lines: three lines of height 40 at content scale 2, bitmap scale 1
    // and spacing 5 take 3 * 40 / 2 + 2 * 5 = 70.
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * _bmfontScale / scale;
    if (_numberOfLines > 1) _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;

    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0.0f) contentSize.width = longestLine;
    if (_labelHeight <= 0.0f) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // The clip band grows where glyphs reach beyond their lines. With content and text both 70
    // high, a highest point of 3 raises the top to 73, and a lowest point of -75 lowers the bottom
    // to -5.
    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0.0f;
    if (highestY > 0.0f) _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight) _tailoredBottomY = _textDesiredHeight + lowestY;
    return true;
}

void Label::wrapTextForLayout()
{
    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces) wrapByWord();
    else wrapByChar();
}

// Must run after wrapText, whose line widths, line count, text height and content size it reads. A
// line wider than the content gets a negative offset: 120 in 100 gives -10 centered and -20
// right-aligned.
void Label::computeAlignmentOffset()
{
    _linesOffsetX.clear();
    switch (_hAlignment) {
    case TextHAlignment::LEFT: _linesOffsetX.assign(static_cast<size_t>(_numberOfLines), 0.0f); break;
    case TextHAlignment::CENTER:
        for (float width : _linesWidth) _linesOffsetX.push_back((_contentSize.width - width) * 0.5f);
        break;
    case TextHAlignment::RIGHT:
        for (float width : _linesWidth) _linesOffsetX.push_back(_contentSize.width - width);
        break;
    }
    // Letter positions run down from 0, so this offset is the top of the text block. Content 100
    // high with text 40 high gives 100, 70 or 40 for top, center and bottom.
    switch (_vAlignment) {
    case TextVAlignment::TOP: _letterOffsetY = _contentSize.height; break;
    case TextVAlignment::CENTER: _letterOffsetY = (_contentSize.height + _textDesiredHeight) * 0.5f; break;
    case TextVAlignment::BOTTOM: _letterOffsetY = _textDesiredHeight; break;
    }
}

// Judges a letter by its middle, so part of it may stick out: in a width of 100, a letter at 95
// with width 8 has its middle at 99 and stays. With wrapping on, the line itself must also be
// wider than the content.
bool Label::isLetterHorizontallyClamped(float letterPositionX, float letterWidth, int lineIndex) const
{
    const float lineOffsetX = static_cast<size_t>(lineIndex) < _linesOffsetX.size() ? _linesOffsetX[static_cast<size_t>(lineIndex)] : 0.0f;
    const float x = letterPositionX + lineOffsetX + letterWidth / 2.0f * _bmfontScale;
    const bool outside = x < 0.0f || x > _contentSize.width;
    if (!_enableWrap) return outside;
    const float lineWidth = static_cast<size_t>(lineIndex) < _linesWidth.size() ? _linesWidth[static_cast<size_t>(lineIndex)] : 0.0f;
    return outside && lineWidth > _contentSize.width;
}

// Has the form shrinkToFit takes: true while the text is too wide. It reads positions without line
// offsets, so it tests the right edge only and does not depend on computeAlignmentOffset.
bool Label::isHorizontalClamp() const
{
    if (_labelWidth <= 0.0f) return false;
    for (int i = 0; i < _lengthOfString && static_cast<size_t>(i) < _lettersInfo.size(); ++i) {
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(i)];
        if (!info.valid) continue;
        const FontLetterDefinition* definition = _fontAtlas->findLetterDefinition(info.utf16Char);
        if (!definition) continue;
        const float px = info.positionX + definition->width / 2.0f * _bmfontScale;
        const float lineWidth = static_cast<size_t>(info.lineIndex) < _linesWidth.size() ? _linesWidth[static_cast<size_t>(info.lineIndex)] : 0.0f;
        if (!_enableWrap) {
            if (px > _contentSize.width) return true;
        } else if (lineWidth > _contentSize.width && px > _contentSize.width) {
            return true;
        }
    }
    return false;
}

// Rebuilds the quads of every batch from the recorded letters, so wrapping and alignment must come
// first. False means that a letter is clamped in SHRINK mode and a smaller font is wanted; the
// atlases then hold only the quads added before that letter. With mayAskToShrink false such a
// letter is dropped instead.
bool Label::updateQuads(bool mayAskToShrink)
{
    for (SpriteBatchNode* batch : _batchNodes) batch->getTextureAtlas()->removeAllQuads();
    if (!_reusedLetter) return true;

    for (int index = 0; index < _lengthOfString && static_cast<size_t>(index) < _lettersInfo.size(); ++index) {
        LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
        if (!info.valid) continue;
        const FontLetterDefinition* definition = _fontAtlas->findLetterDefinition(info.utf16Char);
        if (!definition || definition->textureID < 0 || static_cast<size_t>(definition->textureID) >= _batchNodes.size())
            continue;

        _reusedRect = Rect(definition->U, definition->V, definition->width, definition->height);
        float py = info.positionY + _letterOffsetY;
        if (_labelHeight > 0.0f) {
            // py is the letter's top edge with y going up, so cutting the top also moves the
            // texture origin. At bitmap scale 1, a top at 55 under a limit of 50 skips 5 in the
            // texture, loses 5 in height and lands at 50.
            if (py > _tailoredTopY) {
                const float clipTop = py - _tailoredTopY;
                _reusedRect.origin.y += clipTop;
                _reusedRect.size.height -= clipTop;
                py -= clipTop;
            }
            // A cut at the bottom leaves the origin alone: at bitmap scale 1, a letter 20 high
            // with its top at 12 and the limit at 0 keeps 12.
            if (py - definition->height * _bmfontScale < _tailoredBottomY)
                _reusedRect.size.height = py < _tailoredBottomY ? 0.0f : py - _tailoredBottomY;
        }
        if (_labelWidth > 0.0f && isLetterHorizontallyClamped(info.positionX, definition->width, info.lineIndex)) {
            if (_overflow == Overflow::CLAMP) {
                _reusedRect.size.width = 0.0f;
            } else if (_overflow == Overflow::SHRINK) {
                if (mayAskToShrink && _contentSize.width > definition->width) return false;
                _reusedRect.size.width = 0.0f;
            }
        }
        if (_reusedRect.size.width <= 0.0f || _reusedRect.size.height <= 0.0f) continue;

        SpriteBatchNode* batch = _batchNodes.at(static_cast<size_t>(definition->textureID));
        const float lineOffsetX = static_cast<size_t>(info.lineIndex) < _linesOffsetX.size() ? _linesOffsetX[static_cast<size_t>(info.lineIndex)] : 0.0f;
        _reusedLetter->setBatchNode(batch);
        _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
        _reusedLetter->setPosition(Vec2(info.positionX + lineOffsetX, py));
        // The quad count is the next free slot, so the shared sprite's quad is appended and the
        // letter remembers where it went.
        const ssize_t atlasIndex = batch->getTextureAtlas()->getTotalQuads();
        info.atlasIndex = static_cast<int>(atlasIndex);
        updateLetterSpriteScale(_reusedLetter);
        batch->insertQuadFromSprite(_reusedLetter, atlasIndex);
    }
    return true;
}

// Lays the text out at sizes one unit smaller each time until the predicate turns false, then
// passes the size found to scaleFontSize. The trials change the atlas definitions and _lineHeight
// in place, so both are restored first. Returns false when the text fitted from the start.
bool Label::shrinkToFit(bool (Label::*fits)() const)
{
    const float fontSize = getRenderingFontSize();
    const FontAtlas::LetterDefinitions original = _fontAtlas->getLetterDefinitions();
    const float lineHeight = _lineHeight;
    int i = 0;
    // "fits" is the predicate that stays true while the text does not fit.
    while ((this->*fits)()) {
        ++i;
        const float newSize = fontSize - static_cast<float>(i);
        if (newSize <= 0.0f) break;
        const float scale = newSize / fontSize;
        // Each trial starts from the original definitions, or the factors would multiply: from
        // size 20 the second trial needs 18 / 20 = 0.9, not 0.95 * 0.9 = 0.855.
        _fontAtlas->setLetterDefinitions(original);
        _fontAtlas->scaleFontLetterDefinition(scale);
        _lineHeight = lineHeight * scale;
        _lengthOfString = 0;
        _textDesiredHeight = 0.0f;
        // wrapText appends its line widths, so those of the previous trial have to go.
        _linesWidth.clear();
        wrapTextForLayout();
        computeAlignmentOffset();
    }
    _lineHeight = lineHeight;
    _fontAtlas->setLetterDefinitions(original);
    if (i == 0 || fontSize - static_cast<float>(i) < 0.0f) return false;
    scaleFontSize(fontSize - static_cast<float>(i));
    return true;
}

} // namespace ember
